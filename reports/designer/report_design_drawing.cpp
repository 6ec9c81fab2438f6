/*
 * Draws the designer canvas in report units through HiMetricPainter: the sheet, each band's label
 * and outline, and each cell. DrawDesignBand draws its band, then passes each cell to
 * DrawDesignCell. That function fills the cell, draws its borders through drawBorder and then
 * hands DrawCellContent a copy of the cell recast as a text cell that holds DesignCellText.
 * QueryCellWantsValue tells the caller which query cells still lack a value, and DesignCellText
 * shows that value once the cell holds it. The colour constants are colour references converted by
 * platform::colorFromColorRef.
 */
#include "reports/designer/report_design_drawing.h"

#include "core/date_text.h"
#include "platform/color_ref.h"
#include "platform/font_faces.h"
#include "reports/model/report_page.h"
#include "reports/output/draw_report_cell.h"
#include "reports/output/himetric_painter.h"

#include <QDateTime>
#include <QPainter>

#include <algorithm>

namespace {

constexpr quint32 kShadowGrey = 0x404040;
constexpr quint32 kMarginGrey = 0x787878;
constexpr quint32 kLabelGrey = 0xDCDCDC;
constexpr quint32 kGuideGrey = 0xDCDCDC;
constexpr quint32 kRed = 0x0000FF;
constexpr quint32 kOrange = 0x00C8FF;
constexpr int kMarkArm = 1000;    // 10 mm
constexpr int kShadowOffset = 200; // 2 mm
constexpr int kLabelX = 500;       // 5 mm
constexpr int kLabelHeight = -469;
constexpr int kThickPen = 5;       // 0.05 mm, one device pixel at the least
constexpr int kTextInset = 50;     // 0.5 mm left and right

QPen cosmeticPen(quint32 colorRef, Qt::PenStyle style = Qt::SolidLine)
{
    QPen pen(platform::colorFromColorRef(colorRef));
    // Width 0 makes a Qt cosmetic pen, one device pixel wide whatever the scale.
    pen.setWidth(0);
    pen.setStyle(style);
    return pen;
}

QPen thickPen(const HiMetricPainter &painter, quint32 colorRef)
{
    QPen pen(platform::colorFromColorRef(colorRef));
    // kThickPen report units scaled to the device, but never below one pixel: ScaleX 0.1 gives
    // 0.5, drawn as 1, while 0.4 gives 2.
    pen.setWidthF(std::max(1.0, kThickPen * painter.ScaleX()));
    return pen;
}

enum class Side { Right, Top, Left, Bottom };

// One border of a cell at its absolute rectangle, run only inside the band and
// left out when it lies on the band's own edge.
void drawBorder(HiMetricPainter &painter, Side side, const ReportRect &cell, const ReportRect &band)
{
    // The band is normalised first; edges are then compared strictly, so a cell border lying on or
    // beyond a band edge is skipped. With a band from 2000 to 19500, a cell whose left edge is at
    // 2000 gets no left border.
    const qint32 bandTop = std::max(band.top, band.bottom), bandBottom = std::min(band.top, band.bottom);
    const qint32 bandLeft = std::min(band.left, band.right), bandRight = std::max(band.left, band.right);
    if (side == Side::Left || side == Side::Right) {
        const qint32 x = side == Side::Left ? cell.left : cell.right;
        if (x <= bandLeft || x >= bandRight)
            return;
        // The span is clipped to the band; from > to means the cell lies wholly above or below it.
        const qint32 from = std::max(std::min(cell.top, cell.bottom), bandBottom);
        const qint32 to = std::min(std::max(cell.top, cell.bottom), bandTop);
        if (from > to)
            return;
        // Drawn as the borders of a filled cell run: the right one upward, the left one downward.
        if (side == Side::Right)
            painter.Painter().drawLine(painter.Map(x, from), painter.Map(x, to));
        else
            painter.Painter().drawLine(painter.Map(x, to), painter.Map(x, from));
        return;
    }
    const qint32 y = side == Side::Top ? cell.top : cell.bottom;
    if (y >= bandTop || y <= bandBottom)
        return;
    const qint32 from = std::max(std::min(cell.left, cell.right), bandLeft);
    const qint32 to = std::min(std::max(cell.left, cell.right), bandRight);
    if (from > to)
        return;
    // The top runs right to left and the bottom left to right, continuing the same round as the
    // right and left borders.
    if (side == Side::Top)
        painter.Painter().drawLine(painter.Map(to, y), painter.Map(from, y));
    else
        painter.Painter().drawLine(painter.Map(from, y), painter.Map(to, y));
}

} // namespace

QString DesignCellText(const CReportCell &cell)
{
    switch (cell.CellKind) {
    case ReportCellKind::Text:
        return cell.CellText;
    case ReportCellKind::Field:
        return cell.FieldName;
    case ReportCellKind::Line:
    case ReportCellKind::Image:
        return QString();
    case ReportCellKind::Date:
        return FormatDateTime(QDateTime::currentDateTime(), DateOnlyFormat());
    case ReportCellKind::DateTime:
        return FormatDateTime(QDateTime::currentDateTime(), DateTimeFormat());
    case ReportCellKind::Time:
        return FormatDateTime(QDateTime::currentDateTime(), TimeOnlyFormat());
    case ReportCellKind::PageNumber:
        return QStringLiteral("第1页");
    case ReportCellKind::PageCount:
        return QStringLiteral("共1页");
    case ReportCellKind::Query:
        // A cell with no query shows nothing even if ValueText is set, matching
        // QueryCellWantsValue below.
        return cell.Query.isEmpty() ? QString() : cell.ValueText;
    default:
        // A cell with no field name but a reference column shows the column number: RefColumn 3
        // gives "3", while -1 with no name gives an empty text.
        if (cell.FieldName.isEmpty() && cell.RefColumn >= 0)
            return QString::number(cell.RefColumn);
        return cell.FieldName;
    }
}

bool QueryCellWantsValue(const CReportCell &cell)
{
    return cell.CellKind == ReportCellKind::Query && !cell.Query.isEmpty() && cell.ValueText.isEmpty();
}

void DrawDesignSheet(HiMetricPainter &painter, const CReportPage &page)
{
    QPainter &p = painter.Painter();
    p.save();
    // The shadow is drawn 2 mm right and down before the white page, so only its right and bottom
    // strips stay visible.
    const qint32 width = page.PageWidth * 100, height = page.PageHeight * 100;
    p.setPen(cosmeticPen(0));
    p.setBrush(platform::colorFromColorRef(kShadowGrey));
    p.drawRect(painter.Map(ReportRect{kShadowOffset, -kShadowOffset, width + kShadowOffset, -height - kShadowOffset}));
    p.setBrush(Qt::white);
    p.drawRect(painter.Map(ReportRect{0, 0, width, -height}));

    if (page.LeftMargin || page.RightMargin || page.TopMargin || page.BottomMargin) {
        p.setPen(cosmeticPen(kMarginGrey, Qt::DotLine));
        const qint32 left = page.LeftMargin * 100, right = (page.PageWidth - page.RightMargin) * 100;
        const qint32 top = -page.TopMargin * 100, bottom = -(page.PageHeight - page.BottomMargin) * 100;
        // Each arm runs outward along its margin line.
        const auto mark = [&](qint32 x, qint32 y, int outX, int outY) {
            p.drawLine(painter.Map(x, y), painter.Map(x + outX * kMarkArm, y));
            p.drawLine(painter.Map(x, y), painter.Map(x, y + outY * kMarkArm));
        };
        // Each corner's arms point away from the printable area: the top left corner gets one arm
        // to the left and one upward.
        mark(left, top, -1, 1);
        mark(right, top, 1, 1);
        mark(right, bottom, 1, -1);
        mark(left, bottom, -1, -1);
    }
    p.restore();
}

void DrawDesignBand(HiMetricPainter &painter, const CReportBand &band, const CReportCell *current)
{
    QPainter &p = painter.Painter();
    p.save();
    const ReportRect &r = band.Rect;
    const QString label = ReportBandKindLabel(band.BandKind);
    if (!label.isEmpty()) {
        platform::LogicalFontRequest font;
        font.face = QStringLiteral("仿宋");
        // The mapped height is kept at -1 or below, so zooming far out never yields a zero or
        // positive font height.
        font.height = std::min(-1, int(painter.MapHeight(kLabelHeight)));
        p.setFont(platform::fontForLogicalFont(font));
        p.setPen(platform::colorFromColorRef(kLabelGrey));
        p.setBackgroundMode(Qt::TransparentMode);
        const QPointF at = painter.Map(kLabelX, r.top);
        // The huge rectangle only anchors the text at its top left; the text is neither clipped
        // nor wrapped.
        p.drawText(QRectF(at, QSizeF(1e6, 1e6)), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                   label + QStringLiteral("->"));
    }
    p.setPen(cosmeticPen(kRed, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF{painter.Map(r.left, r.top), painter.Map(r.right, r.top), painter.Map(r.right, r.bottom),
                             painter.Map(r.left, r.bottom), painter.Map(r.left, r.top)});
    // Restored before the cells so each cell starts from the painter's prior state; DrawDesignCell
    // saves its own.
    p.restore();
    for (qsizetype i = 0; i < band.CellCount(); ++i) {
        if (const CReportCell *cell = band.Cell(i))
            DrawDesignCell(painter, *cell, r, cell == current);
    }
}

void DrawDesignCell(HiMetricPainter &painter, const CReportCell &cell, const ReportRect &bandRect, bool current)
{
    QPainter &p = painter.Painter();
    p.save();
    // Cell rectangles are relative to the band's left and top: band 2000, -2500 and cell 100, -300
    // give 2100, -2800.
    const ReportRect absolute{cell.Rect.left + bandRect.left, cell.Rect.top + bandRect.top,
                              cell.Rect.right + bandRect.left, cell.Rect.bottom + bandRect.top};
    // A white background is not filled, since the sheet is already white.
    if (quint32(cell.BackColor) != 0xFFFFFF)
        p.fillRect(painter.Map(absolute), platform::colorFromColorRef(quint32(cell.BackColor)));

    const bool selected = cell.RuntimeFlag != 0;
    const std::pair<Side, qint32> borders[] = {{Side::Right, cell.RightBorder},
                                               {Side::Top, cell.TopBorder},
                                               {Side::Left, cell.LeftBorder},
                                               {Side::Bottom, cell.BottomBorder}};
    // Set borders are drawn first, then unset ones as guides; a selected cell draws its unset
    // borders in red whether or not it is the current one.
    p.setPen(!selected ? cosmeticPen(quint32(cell.BorderColor)) : thickPen(painter, current ? kRed : kOrange));
    for (const auto &[side, flag] : borders)
        if (flag)
            drawBorder(painter, side, absolute, bandRect);
    p.setPen(selected ? thickPen(painter, kRed) : cosmeticPen(kGuideGrey));
    for (const auto &[side, flag] : borders)
        if (!flag)
            drawBorder(painter, side, absolute, bandRect);
    p.restore();

    // The content as filled cells draw theirs, in the rectangle narrowed by
    // 0.5 mm left and right, with the whole of the cell's font.
    CReportCell shown;
    shown = cell;
    shown.Font.SetLogFont(cell.Font.LogFont);
    shown.Font.TextColor = cell.Font.TextColor;
    shown.Rect = absolute;
    // The 0.5 mm inset is applied only to a rectangle that is not reversed.
    if (absolute.right >= absolute.left) {
        shown.Rect.left += kTextInset;
        shown.Rect.right -= kTextInset;
    }
    // Picture cells keep their kind; all other kinds become text cells carrying the designer text,
    // and a cell whose text is empty draws no content at all.
    if (cell.CellKind != ReportCellKind::Image) {
        shown.CellKind = ReportCellKind::Text;
        shown.ValueText = DesignCellText(cell);
        if (shown.ValueText.isEmpty())
            return;
    }
    DrawCellContent(shown, painter, true);
}
