/*
 * A list of check items, each carrying a colour reference in Qt::UserRole, with 0 meaning none.
 * The delegate draws the style's check box and then the text over the item's colour. A left press
 * selects the pressed item; once the release has toggled its check, a ticked item asks the user
 * for a colour and an unticked one drops it.
 */
#include "controls/color_list_box.h"

#include "platform/color_dialog.h"
#include "platform/color_ref.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

const QColor kGrayText(128, 128, 128);

// The check box as the style draws it; the text part in the item's colour.
class ColorItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget *list = opt.widget;
        QStyle *style = list ? list->style() : QApplication::style();

        const QRect checkRect = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, list);
        QStyleOptionViewItem check = opt;
        check.rect = checkRect;
        // The focus frame is left out of the check box, and its on or off state is set from the
        // item's check state.
        check.state = check.state & ~QStyle::State_HasFocus;
        check.state |= opt.checkState == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, list);

        const bool listEnabled = list && list->isEnabled();
        const bool itemEnabled = listEnabled && (index.flags() & Qt::ItemIsEnabled);
        const quint32 colour = index.data(Qt::UserRole).toUInt();
        // A disabled list or item writes its text in gray; an item with no colour (0) stands on
        // the base colour.
        QColor text = itemEnabled ? opt.palette.color(QPalette::Active, QPalette::WindowText) : kGrayText;
        QColor back = colour != 0 ? platform::colorFromColorRef(colour) : opt.palette.color(QPalette::Base);
        if (itemEnabled && (opt.state & QStyle::State_Selected)) {
            // A selected item shows the highlight text on its own colour.
            text = opt.palette.color(QPalette::Active, QPalette::HighlightedText);
            back = platform::colorFromColorRef(colour);
        }
        QRect textRect = opt.rect;
        textRect.setLeft(checkRect.right() + 1);
        painter->save();
        painter->fillRect(textRect, back);
        painter->setPen(text);
        painter->setFont(opt.font);
        const int textHeight = painter->fontMetrics().height();
        // The text line is centred in the row: a 16-pixel line in a 20-pixel row starts 2 pixels
        // down, and a line taller than the row starts at the top.
        const int top = textHeight > textRect.height() ? textRect.top()
                                                       : textRect.top() + (textRect.height() - textHeight) / 2;
        painter->drawText(QRect(textRect.left(), top, textRect.width(), textHeight), Qt::AlignLeft | Qt::AlignTop,
                          opt.text);
        painter->restore();
    }
};

} // namespace

CColorListBox::CColorListBox(QWidget *parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new ColorItemDelegate(this));
}

int CColorListBox::AddString(const QString &text)
{
    auto *item = new QListWidgetItem(text, this);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    item->setData(Qt::UserRole, 0u);
    // The index of the new item, which is the last row.
    return row(item);
}

QString CColorListBox::GetText(int index) const
{
    // An index out of range gives an empty text, an unchecked state and colour 0, and the setters
    // then do nothing.
    const QListWidgetItem *entry = item(index);
    return entry ? entry->text() : QString();
}

bool CColorListBox::GetCheck(int index) const
{
    const QListWidgetItem *entry = item(index);
    return entry && entry->checkState() == Qt::Checked;
}

void CColorListBox::SetCheck(int index, bool checked)
{
    if (QListWidgetItem *entry = item(index))
        entry->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

quint32 CColorListBox::GetItemData(int index) const
{
    const QListWidgetItem *entry = item(index);
    return entry ? entry->data(Qt::UserRole).toUInt() : 0;
}

void CColorListBox::SetItemData(int index, quint32 colour)
{
    if (QListWidgetItem *entry = item(index))
        entry->setData(Qt::UserRole, colour);
}

void CColorListBox::mousePressEvent(QMouseEvent *event)
{
    QListWidget::mousePressEvent(event);
    // The view leaves the selection alone when the press hits a check box.
    QListWidgetItem *pressed = itemAt(event->position().toPoint());
    // Only a left press on an unselected item changes the selection, and it clears any other.
    if (event->button() == Qt::LeftButton && pressed && !pressed->isSelected())
        setCurrentItem(pressed, QItemSelectionModel::ClearAndSelect);
}

void CColorListBox::mouseReleaseEvent(QMouseEvent *event)
{
    // The check box toggles as the button comes up; the colour follows its state.
    QListWidget::mouseReleaseEvent(event);
    // OnLButtonDown runs here, after the base release handling, so it sees the toggled check
    // state.
    if (event->button() == Qt::LeftButton)
        OnLButtonDown();
}

void CColorListBox::OnLButtonDown()
{
    const int selected = currentRow();
    // Works only on the current row while it is selected; with no current row, nothing changes.
    if (selected < 0 || !item(selected) || !item(selected)->isSelected())
        return;
    if (GetCheck(selected)) {
        quint32 colour = 0;
        // When the chooser returns false, the item stays ticked with the colour it had.
        if (platform::chooseColor(nullptr, 0, &colour))
            SetItemData(selected, colour);
    } else {
        SetItemData(selected, 0);
    }
    // The viewport repaint shows the new colour.
    viewport()->update();
}
