/*
 * A table widget that keeps a text colour per cell in rowColours_ and paints through
 * ColourTextDelegate, which asks CellColour for every cell and falls back to the palette's text
 * colour on -1. SetCellColour grows the per-row arrays as rows are coloured and repaints the
 * viewport. A left click on a row recolours the first four columns of every row before the table's
 * own handling runs.
 */
#include "shell/color_list_ctrl.h"

#include "platform/color_ref.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

constexpr quint32 kClickedRow = 0x0000FF; // red
constexpr quint32 kOtherRows = 0x00C800;  // green

// Draws a cell's text alone, in the cell's colour.
class ColourTextDelegate : public QStyledItemDelegate {
public:
    explicit ColourTextDelegate(CColorListCtrl *list) : QStyledItemDelegate(list), list_(list) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // CellColour answers -1 for uncoloured cells, which selects the palette's Text colour; any
        // other value is converted from 0x00BBGGRR.
        const qint64 colour = list_->CellColour(index.row(), index.column());
        painter->save();
        painter->setFont(option.font);
        painter->setPen(colour >= 0 ? platform::colorFromColorRef(quint32(colour))
                                    : option.palette.color(QPalette::Text));
        Qt::Alignment align = Qt::AlignLeft;
        // Only right or centred alignment is taken from the heading, with vertical bits masked
        // off; anything else, or a column without a heading item, stays left aligned.
        if (const QTableWidgetItem *heading = list_->horizontalHeaderItem(index.column())) {
            const auto headingAlign = Qt::Alignment(heading->textAlignment()) & Qt::AlignHorizontal_Mask;
            if (headingAlign & (Qt::AlignRight | Qt::AlignHCenter))
                align = headingAlign;
        }
        const QRect cell = option.rect;
        // Text is elided at the right to the cell width. No background or selection is painted, so
        // selected rows look like the others.
        const QString text = option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, cell.width());
        painter->drawText(cell, int(align | Qt::AlignVCenter | Qt::TextSingleLine), text);
        painter->restore();
    }

private:
    CColorListCtrl *list_;
};

} // namespace

CColorListCtrl::CColorListCtrl(QWidget *parent) : QTableWidget(parent)
{
    setItemDelegate(new ColourTextDelegate(this));
    // Clicks select whole rows. There is no grid and no row header.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setShowGrid(false);
    verticalHeader()->hide();
}

qint64 CColorListCtrl::SetCellColour(int row, int column, quint32 colour)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return -1;
    // Colouring row 3 of an uncoloured list makes four arrays, rows 0 to 3, each as wide as the
    // column count at that moment.
    while (int(rowColours_.size()) <= row)
        rowColours_.emplace_back(size_t(columnCount()), 0u);
    std::vector<quint32> &colours = rowColours_[size_t(row)];
    if (size_t(column) >= colours.size())
        return -1; // the row's array was made when there were fewer columns
    // Returned as qint64 so that every quint32 colour, 0xFFFFFFFF included, stays distinct from
    // -1.
    const quint32 previous = colours[size_t(column)];
    colours[size_t(column)] = colour;
    viewport()->update();
    return previous;
}

qint64 CColorListCtrl::CellColour(int row, int column) const
{
    // Only the colour arrays are checked here, not the table's current row count.
    if (row < 0 || size_t(row) >= rowColours_.size() || column < 0)
        return -1;
    const std::vector<quint32> &colours = rowColours_[size_t(row)];
    return size_t(column) < colours.size() ? qint64(colours[size_t(column)]) : -1;
}

void CColorListCtrl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // rowAt gives -1 below the last row, and then nothing is recoloured.
        const int clicked = rowAt(event->position().toPoint().y());
        if (clicked >= 0) {
            // SetCellColour answers -1 for columns at or beyond the column count, so a table with
            // fewer than four columns just skips the rest.
            for (int row = 0; row < rowCount(); ++row)
                for (int column = 0; column < 4; ++column)
                    SetCellColour(row, column, row == clicked ? kClickedRow : kOtherRows);
            viewport()->update();
        }
    }
    // The base handler still runs, so selection and the current cell follow the click.
    QTableWidget::mousePressEvent(event);
}
