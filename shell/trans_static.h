#pragma once

#include <QLine>
#include <QList>
#include <QWidget>

// The see-through layer that draws the diagram's connector lines; the buttons
// below it stay visible and take the mouse.
class CTransStatic : public QWidget {
public:
    explicit CTransStatic(QWidget *parent = nullptr);

    bool Create(const QRect &rect, QWidget *parent);

    // In the layer's own client coordinates, drawn in order.
    QList<QLine> Segments;

protected:
    void paintEvent(QPaintEvent *event) override;
};
