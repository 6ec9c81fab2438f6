#pragma once

#include <QLabel>

class CLogFont;

// A caption that sizes itself to its text: it keeps its left and right edges,
// stands on its parent's bottom edge and grows upward, one line high when the
// text fits its width, else as many lines as the text needs, wrapped at words.
class CStaText : public QLabel {
public:
    explicit CStaText(QWidget *parent = nullptr);

    // The owner's font and text colour, used while set; not owned.
    CLogFont *Font = nullptr;

    // The rectangle (in the parent) the label takes for its text: the same left
    // and right, the bottom on the parent's bottom, the height of its lines.
    QRect FittedRect() const;
    // How many lines the text takes at the label's width.
    int LineCount() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont ShownFont() const;
};
