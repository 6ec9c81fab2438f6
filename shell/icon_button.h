#pragma once

#include "core/log_font.h"

#include <QAbstractButton>
#include <QIcon>
#include <QPointer>

class QMenu;

// The icon button of panels and navigation pages: an icon beside or above its
// caption, flat (a border only under the mouse) or raised, with a page number.
// A click tells the parent which page it stands for, then opens its menu or its
// address when it has one.
class CIconButton : public QAbstractButton {
public:
    enum Align { IconLeft = 0, IconAbove = 1, IconRight = 2 };

    explicit CIconButton(QWidget *parent = nullptr);

    // Caption, rectangle, parent and control id, as the button window is made.
    bool Create(const QString &caption, const QRect &rect, QWidget *parent, int id);

    void SetIcon(const QIcon &normal, const QIcon &hover = QIcon());
    void SetTooltipText(const QString &text, bool activate = true);
    void SetFontAndColor(const CLogFont &font, quint32 color);
    // A menu tracked below the button on a click; its chosen action goes to `target`.
    void SetMenu(QMenu *menu, QObject *target);
    void SetAddress(const QString &address) { Address = address; }

    void OnClicked();

    int Flat = 1;
    int IconAlign = IconLeft;
    int PageIndex = 0;
    QString Tooltip;
    QString Address;
    CLogFont Font;

    QSize sizeHint() const override { return QSize(80, 30); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QIcon icon_;
    QIcon hoverIcon_;
    bool hover_ = false;
    QPointer<QMenu> menu_;
    QPointer<QObject> menuTarget_;
};
