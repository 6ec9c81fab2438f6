// The tab control's look: the frame round the page area, the tabs with their icons
// and cut captions, the background, and the slide of a newly selected page.
#include "controls/cool_tab_ctrl.h"

#include "platform/color_ref.h"
#include "platform/system_colors.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

QColor SysColor(int index)
{
    return platform::colorFromColorRef(GetSysColor(index));
}

// A frame in two colours, as Windows draws a three-dimensional rectangle: top and
// left in the first colour, right and bottom in the second, all inside `rect`.
void Draw3dRect(QPainter &painter, const QRect &rect, const QColor &topLeft, const QColor &bottomRight)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    painter.fillRect(rect.left(), rect.top(), rect.width() - 1, 1, topLeft);
    painter.fillRect(rect.left(), rect.top(), 1, rect.height() - 1, topLeft);
    painter.fillRect(rect.right(), rect.top(), 1, rect.height(), bottomRight);
    painter.fillRect(rect.left(), rect.bottom(), rect.width(), 1, bottomRight);
}

// A line from `from` up to, not including, `to`, as Windows' LineTo draws it.
void LineTo(QPainter &painter, QPoint &from, const QPoint &to, const QColor &colour)
{
    painter.setPen(QPen(colour, 1));
    if (from != to) {
        // The last point is left out; one step short of it ends the line.
        const QPoint step((to.x() > from.x()) - (to.x() < from.x()), (to.y() > from.y()) - (to.y() < from.y()));
        painter.drawLine(from, to - step);
    }
    from = to;
}

} // namespace

QString CCoolTabCtrl::CutCaption(const QString &caption, int width) const
{
    const QFontMetrics metrics(font());
    QString text = caption;
    int cuts = 0;
    while (cuts < 10 && metrics.horizontalAdvance(text) > width) {
        text.chop(2);
        ++cuts;
    }
    if (cuts > 0) {
        text.chop(2);
        text += QStringLiteral("...");
    }
    return text;
}

void CCoolTabCtrl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The background, unless a resize or a slide is under way.
    if (EraseBackground)
        painter.fillRect(rect(), SysColor(COLOR_BTNFACE));
    if (border_) {
        painter.setPen(Qt::black);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    if (tabs_.isEmpty())
        return;
    painter.setFont(font());

    const QRect area = PageArea();
    if (BorderStyle == 1 || BorderStyle == 2)
        Draw3dRect(painter, area, Qt::white, Qt::black);
    if (BorderStyle == 2)
        Draw3dRect(painter, area.adjusted(1, 1, -1, -1), SysColor(COLOR_BTNFACE), SysColor(COLOR_BTNSHADOW));

    for (int i = 0; i < tabs_.size(); ++i) {
        const TabItem &tab = tabs_[i];
        if (tab.Visible)
            DrawTab(painter, tab, i == active_);
        else if (tab.Page)
            tab.Page->hide();
    }
}

void CCoolTabCtrl::DrawTab(QPainter &painter, const TabItem &tab, bool selected) const
{
    // Edges as Windows keeps them: the right edge lies outside the tab's rectangle,
    // and the lines on it are the tab's own.
    int left = tab.Rect.left();
    int top = tab.Rect.top();
    int right = tab.Rect.left() + tab.Rect.width();
    int bottom = tab.Rect.top() + tab.Rect.height();
    const QColor face = SysColor(COLOR_BTNFACE);
    const QColor shadow = SysColor(COLOR_BTNSHADOW);

    if (LayoutFlags & TabsOnTop) {
        if (selected)
            bottom += 1;
        else
            top += 2;
        painter.fillRect(QRect(left, top, right - left, bottom - top), face);
        QPoint pen(left, bottom);
        LineTo(painter, pen, QPoint(left, top + 2), Qt::white);
        LineTo(painter, pen, QPoint(left + 2, top), Qt::white);
        LineTo(painter, pen, QPoint(right, top), Qt::white);
        pen = QPoint(right - 1, top + 1);
        LineTo(painter, pen, QPoint(right - 1, bottom), shadow);
        pen = QPoint(right, top + 1);
        LineTo(painter, pen, QPoint(right, bottom), Qt::black);
    } else {
        if (selected)
            top -= 2;
        else
            bottom -= 2;
        painter.fillRect(QRect(left, top, right - left, bottom - top), face);
        QPoint pen(left, top);
        LineTo(painter, pen, QPoint(left, bottom - 2), Qt::white);
        pen = QPoint(left + 1, bottom - 2);
        LineTo(painter, pen, QPoint(left + 2, bottom - 1), shadow);
        LineTo(painter, pen, QPoint(right - 2, bottom - 1), shadow);
        LineTo(painter, pen, QPoint(right - 1, bottom - 2), shadow);
        LineTo(painter, pen, QPoint(right - 1, top - 1), shadow);
        pen = QPoint(left + 2, bottom);
        LineTo(painter, pen, QPoint(right - 2, bottom), Qt::black);
        LineTo(painter, pen, QPoint(right, bottom - 2), Qt::black);
        LineTo(painter, pen, QPoint(right, top - 1), Qt::black);
    }

    // The content: the icon, then the caption on one line, cut to the space.
    right -= 2;
    left += 5;
    if (right - left > 16 && !tab.Icon.isNull()) {
        tab.Icon.paint(&painter, QRect(left, top + 3, 16, 16));
        left += 18;
    }
    const int space = right - left;
    painter.setPen(Qt::black);
    painter.drawText(QRect(left, top + 5, qMax(0, space), qMax(0, bottom - top - 5)),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, CutCaption(tab.Caption, space));
}

void CCoolTabCtrl::OnTimer(int id)
{
    if (id == SlideTimerId)
        SlideStep();
}

void CCoolTabCtrl::SlideStep()
{
    QWidget *page = GetPageWindow(active_);
    if (!page) {
        KillTimer(SlideTimerId);
        slideCounter_ = 10;
        EraseBackground = 1;
        return;
    }
    const QRect r = PageRect();
    const int w = r.width();
    if (slideCounter_ == 10) {
        slideStep_ = w / 10;
        EraseBackground = 0;
        slideCounter_ = 9;
        // Its right edge 10 pixels into the control.
        page->setGeometry(11 - w, r.top(), w, r.height());
        page->show();
    } else if (slideCounter_ > 0) {
        const int rightEdge = w - slideCounter_ * slideStep_;
        page->setGeometry(rightEdge - w + 1, r.top(), w, r.height());
        --slideCounter_;
    } else {
        slideCounter_ = 10;
        KillTimer(SlideTimerId);
        page->setGeometry(r);
        EraseBackground = 1;
        update();
    }
}
