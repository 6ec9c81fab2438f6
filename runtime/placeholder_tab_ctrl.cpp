#include "runtime/placeholder_tab_ctrl.h"

#include "runtime/control_type_code.h"
#include "runtime/design_slots.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// Every caption has this width whatever its text, so caption i spans x from i*90 to i*90+89;
// captions past the control's width are cut off.
constexpr int kCaptionWidth = 90;

} // namespace

PlaceholderTabCtrl::PlaceholderTabCtrl(const CDlgFile &record, QWidget *parent)
    : PlaceholderControl(record, parent, CONTROL_TABCTRL)
{
}

PlaceholderControl *PlaceholderTabCtrl::AddPage(const CDlgFile &pageRecord)
{
    if (!parentWidget())
        return nullptr;
    auto *page = new PlaceholderControl(pageRecord, this, CONTROL_TABPAGE);
    page->setGeometry(PageRect());
    page->hide();
    pages_.append(page);
    return page;
}

QList<PlaceholderControl *> PlaceholderTabCtrl::Pages() const
{
    QList<PlaceholderControl *> pages;
    for (const auto &page : pages_)
        if (page)
            pages.append(page);
    return pages;
}

QRect PlaceholderTabCtrl::PageRect() const
{
    // For a control 200 wide and 100 high, pages get QRect(0, 22, 200, 78); a control shorter than
    // the strip gives pages a height of 0, never a negative one.
    return QRect(0, StripHeight, width(), qMax(0, height() - StripHeight));
}

QRect PlaceholderTabCtrl::CaptionRect(int index) const
{
    return QRect(index * kCaptionWidth, 0, kCaptionWidth, StripHeight);
}

void PlaceholderTabCtrl::RecalcLayout()
{
    for (const auto &page : pages_)
        if (page)
            page->setGeometry(PageRect());
    update();
}

void PlaceholderTabCtrl::SetActivePage(int index)
{
    if (index < 0)
        index = 0;
    // An index past the last page changes nothing, the active page included; with no pages even
    // index 0 is ignored.
    if (index >= pages_.size())
        return;
    active_ = index;
    for (int i = 0; i < pages_.size(); ++i)
        if (pages_[i])
            pages_[i]->setVisible(i == index);
    update();
}

void PlaceholderTabCtrl::resizeEvent(QResizeEvent *event)
{
    PlaceholderControl::resizeEvent(event);
    RecalcLayout();
}

void PlaceholderTabCtrl::mousePressEvent(QMouseEvent *event)
{
    for (int i = 0; i < pages_.size(); ++i) {
        if (CaptionRect(i).contains(event->position().toPoint())) {
            SetActivePage(i);
            return;
        }
    }
    PlaceholderControl::mousePressEvent(event);
}

void PlaceholderTabCtrl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xE8, 0xEC, 0xF2));
    painter.setPen(QColor(0x7F, 0x91, 0xA8));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setFont(font());
    for (int i = 0; i < pages_.size(); ++i) {
        const QRect caption = CaptionRect(i).adjusted(0, 0, -1, 0);
        if (i == active_)
            painter.fillRect(caption, QColor(0xF2, 0xF5, 0xF9));
        painter.drawRect(caption.adjusted(0, 0, 0, -1));
        const QString text = pages_[i] ? DesignS(pages_[i]->DesignRecord(), 0) : QString(); // S0 the caption, S1 the tag
        painter.drawText(caption.adjusted(3, 0, -3, 0), Qt::AlignCenter | Qt::TextSingleLine,
                         painter.fontMetrics().elidedText(text, Qt::ElideRight, caption.width() - 6));
    }
    // The control's own name right of the captions.
    const QRect rest(pages_.size() * kCaptionWidth + 4, 0, qMax(0, width() - pages_.size() * kCaptionWidth - 8),
                     StripHeight);
    painter.drawText(rest, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(Label(), Qt::ElideRight, rest.width()));
}
