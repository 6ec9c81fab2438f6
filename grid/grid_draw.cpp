// Painting the grid: the background, the fixed cells with their raised or sunken
// look and the operation images of column 0, the normal cells in their states,
// the grid lines, and the busy picture; text measuring and automatic sizing.
#include "grid/grid_ctrl.h"

#include "grid/busy_picture.h"
#include "grid/draw_text_format.h"
#include "platform/system_colors.h"

#include "core/number_text.h"
#include "platform/color_ref.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cstdint>

namespace {

// A rectangle as the drawing rules give it: left and top inside, right and bottom
// outside, so that a cell's own inclusive rectangle fills one pixel short of its
// right and bottom edges, where its grid lines go.
struct EdgeRect {
    int left;
    int top;
    int right;
    int bottom;

    static EdgeRect Of(const QRect &cell) { return {cell.left(), cell.top(), cell.right(), cell.bottom()}; }
    // Width is right - left. Example: a cell spanning 10..59 by 20..39 inclusive, passed through
    // Of, gives a 49 by 19 area ending at 58 and 38, one pixel short of the cell's last column and
    // row.
    QRect Area() const { return QRect(left, top, right - left, bottom - top); }
    void Deflate(int dx, int dy)
    {
        left += dx;
        right -= dx;
        top += dy;
        bottom -= dy;
    }
};

QColor Colour(quint32 colorRef)
{
    return platform::colorFromColorRef(colorRef);
}

QColor SystemColour(int index)
{
    return Colour(GetSysColor(index));
}

bool IsPrinting(const QPainter &painter)
{
    const QPaintDevice *device = painter.device();
    // A painter without a device counts as not printing.
    return device && device->devType() == QInternal::Printer;
}

void Fill(QPainter &painter, const QRect &area, const QRect &clip, const QColor &colour)
{
    // Only the part inside the clip is filled, so an area lying wholly outside it draws nothing.
    const QRect part = area.intersected(clip);
    if (!part.isEmpty())
        painter.fillRect(part, colour);
}

// The one-pixel outline that a hollow rectangle of the drawing rules leaves.
void Frame(QPainter &painter, const EdgeRect &rect, const QColor &colour)
{
    // Rectangles less than one pixel wide or high have no outline. QPainter strokes a w-wide
    // rectangle over w + 1 pixels, hence the - 1: left 10 and right 60 outline columns 10 to 59,
    // the last inside pixel.
    if (rect.right - rect.left < 1 || rect.bottom - rect.top < 1)
        return;
    painter.setPen(colour);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(rect.left, rect.top, rect.right - rect.left - 1, rect.bottom - rect.top - 1));
}

// A sunken inner edge around the rectangle: dark above and left, light below and right.
void SunkenEdge(QPainter &painter, const EdgeRect &rect)
{
    // r and b are the last pixels inside the rectangle. The dark lines stop one pixel short, so
    // they never overwrite the light corner pixels at the top right and bottom left.
    const int r = rect.right - 1;
    const int b = rect.bottom - 1;
    painter.setPen(SystemColour(COLOR_3DLIGHT));
    painter.drawLine(rect.left, b, r, b);
    painter.drawLine(r, rect.top, r, b);
    painter.setPen(SystemColour(COLOR_3DDKSHADOW));
    painter.drawLine(rect.left, rect.top, r - 1, rect.top);
    painter.drawLine(rect.left, rect.top, rect.left, b - 1);
}

// A raised look: light from the top right to the top left and down to the bottom
// left, dark from the top right down to the bottom right and across to the bottom left.
void RaisedLines(QPainter &painter, const EdgeRect &rect)
{
    // Unlike SunkenEdge, right and bottom are drawn on directly, so on a rectangle from
    // EdgeRect::Of the lines fall on the cell's own last column and row. The guards skip lines
    // that would run backwards on a rectangle one pixel high or wide.
    const int l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
    painter.setPen(SystemColour(COLOR_BTNHIGHLIGHT));
    painter.drawLine(r, t, l, t);
    if (b - 1 >= t)
        painter.drawLine(l, t, l, b - 1);
    painter.setPen(SystemColour(COLOR_3DDKSHADOW));
    if (b - 1 >= t)
        painter.drawLine(r, t, r, b - 1);
    if (r >= l + 1)
        painter.drawLine(r, b, l + 1, b);
}

// The image number of an operation as the C library reads a number; -1 when it is not one.
int ImageNumber(const QString &text)
{
    std::int64_t value = 0;
    if (!LeadingInteger(text, &value))
        return -1;
    // Anything outside 0 to 8 is refused like text that is not a number, so callers only have to
    // compare the result with the image list's size.
    return value < 0 || value > 8 ? -1 : int(value);
}

} // namespace

void CGridCtrl::paintEvent(QPaintEvent *event)
{
    // While the busy picture holds an image it paints the viewport itself.
    QPainter painter(viewport());
    // The tracking line is painted after the cells so that it stays on top of them.
    OnDraw(painter, event->rect());
    DrawTrackingLine(painter);
}

void CGridCtrl::OnDraw(QPainter &painter, const QRect &clip)
{
    // A set Busy flag is consumed on the first paint. If the busy image loads, it is set to fill
    // with BackColor 0, centred and erased, and nothing else is painted this time. If loading
    // fails, painting goes on as usual.
    if (Busy) {
        Busy = 0;
        if (m_pBusyPicture->LoadFromResource(QStringLiteral("GIF"), 370)) {
            CPicEx &busy = m_pBusyPicture->Picture();
            busy.BackMode = CPicEx::BackFill;
            busy.BackColor = 0;
            busy.HorzAlign = CPicEx::AlignCentre;
            busy.VertAlign = CPicEx::AlignCentre;
            busy.Erase = 1;
            busy.Redraw();
            return;
        }
    }
    // Reaching this point means the busy image is not shown, so it is stopped before the cells are
    // painted over it.
    m_pBusyPicture->Stop();
    if (clip.isEmpty() || !AllowDraw)
        return;

    QRect covered;
    // covered receives the pixel rectangle the visible cells occupy. The fills below use its right
    // and bottom edges to separate the cell area from the empty space beyond the last row and
    // column.
    const GridCellRange visible = GetVisibleNonFixedCellRange(&covered);
    const int fixedWidth = GetFixedColumnWidth();
    const int fixedHeight = GetFixedRowHeight();

    // Background.
    const QColor fixedBack = Colour(FixedBkColor);
    Fill(painter, QRect(0, 0, fixedWidth, covered.bottom() + 1), clip, fixedBack);
    Fill(painter, QRect(QPoint(fixedWidth - 1, 0), QPoint(covered.right(), fixedHeight - 1)), clip, fixedBack);
    Fill(painter, QRect(QPoint(fixedWidth, fixedHeight), QPoint(covered.right(), covered.bottom())), clip,
         Colour(TextBkColor));
    const QColor beyond = Colour(BkColor);
    // Right of the last column the space is filled over the clip's whole height. Below the last
    // row it is filled only as far as covered.right(), so the two fills do not overlap.
    Fill(painter, QRect(QPoint(covered.right() + 1, clip.top()), QPoint(clip.right(), clip.bottom())), clip, beyond);
    Fill(painter, QRect(QPoint(clip.left(), covered.bottom() + 1), QPoint(covered.right(), clip.bottom())), clip,
         beyond);

    // The corner of fixed rows and fixed columns, always.
    int top = 0;
    // There is no clip test here: every corner cell is redrawn whatever part of the viewport was
    // damaged.
    for (int row = 0; row < m_nFixedRows; ++row) {
        const int height = GetRowHeight(row);
        int left = 0;
        for (int col = 0; col < m_nFixedCols; ++col) {
            const int width = GetColumnWidth(col);
            DrawFixedCell(painter, row, col, QRect(left, top, width, height));
            left += width;
        }
        top += height;
    }

    // The fixed columns of the visible rows.
    top = fixedHeight;
    // Rows are stacked from fixedHeight down, starting at the first visible row. The loop stops
    // once a row starts below the clip. A row that ends above the clip is skipped but still
    // advances top, so the rows after it land in the right place.
    for (int row = visible.minRow; row <= visible.maxRow && top <= clip.bottom(); ++row) {
        const int height = GetRowHeight(row);
        if (top + height - 1 >= clip.top()) {
            int left = 0;
            for (int col = 0; col < m_nFixedCols && left <= clip.right(); ++col) {
                const int width = GetColumnWidth(col);
                const QRect rect(left, top, width, height);
                if (rect.intersects(clip))
                    DrawFixedCell(painter, row, col, rect);
                left += width;
            }
        }
        top += height;
    }

    // The fixed rows of the visible columns.
    int left = fixedWidth;
    // The same clip walk as for the rows, across the visible columns starting at fixedWidth.
    for (int col = visible.minCol; col <= visible.maxCol && left <= clip.right(); ++col) {
        const int width = GetColumnWidth(col);
        if (left + width - 1 >= clip.left()) {
            top = 0;
            for (int row = 0; row < m_nFixedRows && top <= clip.bottom(); ++row) {
                const int height = GetRowHeight(row);
                const QRect rect(left, top, width, height);
                if (rect.intersects(clip))
                    DrawFixedCell(painter, row, col, rect);
                top += height;
            }
        }
        left += width;
    }

    // The normal cells.
    top = fixedHeight;
    // Both clip walks combined: rows from fixedHeight, columns from fixedWidth.
    for (int row = visible.minRow; row <= visible.maxRow && top <= clip.bottom(); ++row) {
        const int height = GetRowHeight(row);
        if (top + height - 1 >= clip.top()) {
            left = fixedWidth;
            for (int col = visible.minCol; col <= visible.maxCol && left <= clip.right(); ++col) {
                const int width = GetColumnWidth(col);
                const QRect rect(left, top, width, height);
                if (rect.intersects(clip))
                    DrawCell(painter, row, col, rect);
                left += width;
            }
        }
        top += height;
    }

    // Grid lines, at the right and bottom edges of the visible non-fixed cells.
    painter.setPen(QPen(Colour(GridLineColor), 0, Qt::SolidLine));
    // GridLines 1 draws horizontal lines only, 2 vertical only, 3 both, and any other value none.
    if (GridLines == 2 || GridLines == 3) {
        // Starting at fixedWidth - 1 makes each added width land on that column's last pixel. With
        // fixedWidth 40 and two columns 50 wide, the lines fall at x 89 and 139.
        int x = fixedWidth - 1;
        for (int col = visible.minCol; col <= visible.maxCol; ++col) {
            x += GetColumnWidth(col);
            if (covered.bottom() >= fixedHeight)
                painter.drawLine(x, fixedHeight, x, covered.bottom());
        }
    }
    if (GridLines == 1 || GridLines == 3) {
        int y = fixedHeight - 1;
        for (int row = visible.minRow; row <= visible.maxRow; ++row) {
            y += GetRowHeight(row);
            if (covered.right() >= fixedWidth)
                painter.drawLine(fixedWidth, y, covered.right(), y);
        }
    }
}

bool CGridCtrl::DrawFixedCell(QPainter &painter, int row, int col, QRect cellRect, bool)
{
    if (!AllowDraw)
        return false;
    GridItemRecord item;
    item.row = row;
    item.col = col;
    item.mask = GridItemRecord::Text | GridItemRecord::Image | GridItemRecord::BackColor
                | GridItemRecord::TextColor | GridItemRecord::Format;
    // A cell GetItem cannot supply is not drawn, and false tells the caller so.
    if (!GetItem(&item))
        return false;
    const bool printing = IsPrinting(painter);
    EdgeRect rect = EdgeRect::Of(cellRect);
    // On a printer the background is left unpainted. GridDefaultColor in the item means the grid's
    // fixed background colour applies.
    if (!printing)
        painter.fillRect(rect.Area(), Colour(item.backColor == GridDefaultColor ? FixedBkColor : item.backColor));

    const GridCellID focus = m_idCurrentCell;
    // A fixed cell in the focused cell's row or column is drawn sunken and passes true to
    // CellFont; every other fixed cell is drawn raised.
    const bool focusLine = focus.IsValid() && (row == focus.row || col == focus.col);
    if (focusLine)
        SunkenEdge(painter, EdgeRect{rect.left, rect.top, rect.right + 1, rect.bottom + 1});
    else
        RaisedLines(painter, rect);
    // The text stays one pixel inside the edge lines, and m_nMargin further in horizontally.
    rect.Deflate(1, 1);
    rect.left += m_nMargin;
    rect.right -= m_nMargin;

    // Operation images are drawn only in column 0, from row 1 on, and only when both images and
    // operations exist.
    if (col == 0 && row > 0 && !m_ImageList.isEmpty() && !Operations.isEmpty()) {
        // Each image in the band a click on it is looked for; the text follows them.
        for (int index = 0; index < Operations.size(); ++index) {
            const int image = ImageNumber(Operations[index].IMAGENUM);
            if (image < 0 || image >= m_ImageList.size())
                continue;
            // The band is relative to the cell, so it is shifted to the cell's x. Each image is
            // centred across its band, and its top sits on the text's top.
            const QRect band = OperationBand(index, rect.top, 1).translated(cellRect.left(), 0);
            painter.drawImage(band.left() + (band.width() - m_ImageList[image].width()) / 2, rect.top,
                              m_ImageList[image]);
        }
        // The text starts after the last operation's band plus the margin, or stays where it was
        // if that is further right. The last band is reserved even when its image was skipped.
        rect.left = std::max(rect.left, cellRect.left() + OperationBand(Operations.size() - 1, 0, 1).right() + 1
                                            + m_nMargin);
    }

    painter.setPen(Colour(item.textColor == GridDefaultColor ? FixedTextColor : item.textColor));
    painter.setFont(CellFont(*GetCell(row, col), focusLine));
    DrawFormattedText(painter, rect.Area(), item.text, item.format);
    return true;
}

bool CGridCtrl::DrawCell(QPainter &painter, int row, int col, QRect cellRect, bool)
{
    // A cell with any negative edge is not drawn at all.
    if (cellRect.left() < 0 || cellRect.top() < 0 || cellRect.right() < 0 || cellRect.bottom() < 0 || !AllowDraw)
        return false;
    GridItemRecord item;
    item.row = row;
    item.col = col;
    item.mask = GridItemRecord::Text | GridItemRecord::Image | GridItemRecord::State | GridItemRecord::BackColor
                | GridItemRecord::TextColor | GridItemRecord::Format;
    if (!GetItem(&item))
        return false;
    const QColor back = Colour(item.backColor == GridDefaultColor ? TextBkColor : item.backColor);
    QColor text = Colour(item.textColor == GridDefaultColor ? TextColor : item.textColor);
    EdgeRect rect = EdgeRect::Of(cellRect);
    if (!IsPrinting(painter)) {
        // Focus wins over selection. A focused cell keeps its own background, filled over its
        // grid-line pixels as well, gets a frame inside that, and its content moves in one pixel.
        if (item.state & GridCellState::Focused) {
            painter.fillRect(EdgeRect{rect.left, rect.top, rect.right + 1, rect.bottom + 1}.Area(), back);
            Frame(painter, rect, Qt::black);
            rect.Deflate(1, 1);
        } else if (item.state & GridCellState::Selected) {
            // A selected cell takes the system highlight colours for both background and text.
            painter.fillRect(rect.Area(), SystemColour(COLOR_HIGHLIGHT));
            text = SystemColour(COLOR_HIGHLIGHTTEXT);
        } else {
            painter.fillRect(rect.Area(), back);
        }
        // Applies in all three states. For a focused cell the frame lands one pixel inside the
        // focus frame, because rect was already deflated.
        if (item.state & GridCellState::DropHighlighted)
            Frame(painter, rect, Qt::black);
    }
    painter.setPen(text);
    painter.setFont(CellFont(*GetCell(row, col), false));
    rect.left += m_nMargin;
    rect.right -= m_nMargin;
    // Only a valid image index draws an image. The text then starts after the image's width, one
    // pixel and a second margin.
    if (item.image >= 0 && item.image < m_ImageList.size()) {
        painter.drawImage(rect.left, rect.top, m_ImageList[item.image]);
        rect.left += m_nMargin + m_ImageList[item.image].width() + 1;
    }
    DrawFormattedText(painter, rect.Area(), item.text, FittedFormat(painter, rect.Area(), item.text, item.format));
    return true;
}

quint32 CGridCtrl::FittedFormat(const QPainter &painter, const QRect &area, const QString &text, quint32 format)
{
    using namespace DrawTextFormat;
    // Only multi-line, word-wrapping formats with text can be changed; any other format comes back
    // as given.
    if (!(format & WordBreak) || (format & SingleLine) || text.isEmpty())
        return format;
    const QFontMetrics metrics = painter.fontMetrics();
    // Text that fits on one line, or whose wrapped height fits the cell, keeps its format.
    // Example: in an area 80 wide and 18 high, a text 200 wide that wraps to a height of 45 fails
    // both tests.
    if (metrics.horizontalAdvance(text) <= area.width()
        || metrics.boundingRect(area, Qt::TextWordWrap, text).height() <= area.height())
        return format;
    // Wrapped lines the row is too low for would show cut in half: the text keeps
    // to one line in the middle of its cell and ends with "…".
    return (format & ~(WordBreak | Bottom)) | SingleLine | VCenter | EndEllipsis;
}

bool CGridCtrl::RedrawCell(int row, int col, QPainter *painter)
{
    // Only visible cells are redrawn. Without a painter, the cell's rectangle is queued for the
    // next paint instead of being drawn now.
    if (!AllowDraw || !IsCellVisible(row, col))
        return false;
    QRect rect;
    if (!GetCellRect(row, col, &rect))
        return false;
    if (!painter) {
        viewport()->update(rect);
        return true;
    }
    // Fixed cells draw their own edges. A normal cell gets its right and bottom grid lines drawn
    // again here, as OnDraw would draw them after the cells.
    if (row < m_nFixedRows || col < m_nFixedCols)
        return DrawFixedCell(*painter, row, col, rect);
    const bool drawn = DrawCell(*painter, row, col, rect);
    painter->setPen(QPen(Colour(GridLineColor), 0, Qt::SolidLine));
    if (GridLines == 1 || GridLines == 3)
        painter->drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
    if (GridLines == 2 || GridLines == 3)
        painter->drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
    return drawn;
}

bool CGridCtrl::RedrawRow(int row)
{
    if (!AllowDraw || row < 0 || row >= m_nRows)
        return false;
    const GridCellRange visible = GetVisibleNonFixedCellRange();
    // Fixed columns are redrawn whatever the scroll position; other columns only within the
    // visible range.
    for (int col = 0; col < m_nFixedCols; ++col)
        RedrawCell(row, col);
    for (int col = visible.minCol; col <= visible.maxCol; ++col)
        RedrawCell(row, col);
    return true;
}

bool CGridCtrl::RedrawColumn(int col)
{
    if (!AllowDraw || col < 0 || col >= m_nCols)
        return false;
    const GridCellRange visible = GetVisibleNonFixedCellRange();
    for (int row = 0; row < m_nFixedRows; ++row)
        RedrawCell(row, col);
    for (int row = visible.minRow; row <= visible.maxRow; ++row)
        RedrawCell(row, col);
    return true;
}

QSize CGridCtrl::GetTextExtent(const QString &text, bool heading) const
{
    // Heading text is measured in the bold font, and a margin is added on each side of both width
    // and height.
    const QFontMetrics metrics(heading ? m_BoldFont : m_Font);
    return QSize(metrics.horizontalAdvance(text) + 2 * m_nMargin, metrics.height() + 2 * m_nMargin);
}

QSize CGridCtrl::GetCellExtent(int row, int col) const
{
    const CGridCellItem *cell = GetCell(row, col);
    if (!cell)
        return QSize();
    const bool fixed = row < m_nFixedRows || col < m_nFixedCols;
    const QFontMetrics metrics(CellFont(*cell, fixed));
    // The width adds four margins, against two in GetTextExtent: a text 60 wide with m_nMargin 2
    // gives 68. An image adds its width and can only raise the height.
    QSize size(metrics.horizontalAdvance(GetItemText(row, col)) + 4 * m_nMargin, metrics.height() + 2 * m_nMargin);
    if (cell->Image >= 0 && cell->Image < m_ImageList.size()) {
        const QImage &image = m_ImageList[cell->Image];
        size.setWidth(size.width() + image.width());
        size.setHeight(std::max(size.height(), image.height()));
    }
    return size;
}

bool CGridCtrl::AutoSizeColumn(int col)
{
    return AutoSizeColumnToRows(col, m_nRows - 1);
}

bool CGridCtrl::AutoSizeColumnToRows(int col, int lastRow)
{
    if (col < 0 || col >= m_nCols)
        return false;
    // The last row is clamped, so a lastRow past the end does no harm. A grid with no rows sets
    // width 0, and Relayout then applies the new width.
    m_arColWidths.Set(col, WidestCellOf(col, 0, std::min(lastRow, m_nRows - 1), 0));
    Relayout();
    return true;
}

int CGridCtrl::WidestCellOf(int col, int firstRow, int lastRow, int width) const
{
    constexpr int widest = 150;
    // Measuring a text means shaping it: a text met again in the column's own
    // font (a value many rows share) is measured once. No row can widen the
    // column past the widest.
    QHash<QString, int> measured;
    const QFontMetrics metrics(m_Font);
    // The loop also ends as soon as the width reaches the cap, since no later row can change it.
    for (int row = firstRow; row <= lastRow && width < widest; ++row) {
        const CGridCellItem *cell = GetCell(row, col);
        // A plain cell is non-fixed, uses the default font and has no valid image; only plain
        // cells are measured directly in the grid font. A missing cell goes through
        // GetCellExtent's empty size, width -1, which never widens the column.
        const bool plain = cell && !cell->Font() && !(cell->Image >= 0 && cell->Image < m_ImageList.size())
                           && row >= m_nFixedRows && col >= m_nFixedCols;
        int extent = 0;
        if (!plain) {
            extent = GetCellExtent(row, col).width();
        } else if (const auto known = measured.constFind(cell->Text); known != measured.cend()) {
            extent = *known;
        } else {
            // GetCellExtent's width of a cell in the grid's font without an image.
            extent = metrics.horizontalAdvance(cell->Text) + 4 * m_nMargin;
            measured.insert(cell->Text, extent);
        }
        // Example: extents 40, 220 and 90 give 40, then 150 after capping, and the loop stops
        // there.
        width = std::max(width, std::min(widest, extent));
    }
    return width;
}

bool CGridCtrl::AutoSizeRow(int row)
{
    if (row < 0 || row >= m_nRows)
        return false;
    // Every column is measured, fixed and off-screen ones alike. A row whose cells are all missing
    // gets height 0, because an empty size has height -1.
    int height = 0;
    for (int col = 0; col < m_nCols; ++col)
        height = std::max(height, GetCellExtent(row, col).height());
    m_arRowHeights.Set(row, height);
    Relayout();
    return true;
}
