/*
 * Implements the designer canvas, a scroll area that paints the page's sheet, bands and cells
 * through a HiMetricPainter. That painter maps report units to viewport pixels at the screen's own
 * resolution and scroll offset. Toolbar ids are dispatched to command handlers, and page values
 * are copied into and out of the report and band property dialogs. The scroll range is stored in
 * report units and converted to pixels whenever the bars are updated. Painting only schedules the
 * values of query cells through a zero-delay timer, and queried_ records the query text last run
 * for each cell.
 */
#include "reports/designer/report_view.h"

#include "core/get_data.h"
#include "core/request_command.h"
#include "core/result_rows.h"
#include "core/send_data.h"
#include "reports/designer/band_property_dlg.h"
#include "reports/designer/report_band_layout.h"
#include "reports/designer/report_design_drawing.h"
#include "reports/designer/report_designer_commands.h"
#include "reports/designer/report_property_dlg.h"
#include "reports/output/himetric_painter.h"
#include "shell/shell_requests.h"

#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// This is the grey desk filled behind the sheet.
const QColor kDesk(0xC8, 0xC8, 0xC8);

// Every cell of the page with its band, in band and cell order.
template <class Visit>
void forEachCell(const CReportPage &page, Visit visit)
{
    // Null bands and null cells are skipped, so a visitor always receives valid references.
    for (qsizetype b = 0; b < page.BandCount(); ++b) {
        CReportBand *band = page.Band(b);
        if (!band)
            continue;
        for (qsizetype c = 0; c < band->CellCount(); ++c)
            if (CReportCell *cell = band->Cell(c))
                visit(*band, *cell);
    }
}

} // namespace

CReportView::CReportView(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    // Strong focus is needed so the canvas receives key events by both tab and click.
    setFocusPolicy(Qt::StrongFocus);
    // The cursor shows the resize strips of the current cell while no button is held.
    viewport()->setMouseTracking(true);
    // The scroll bars start from the initial scroll size of 22000 by 30700 units held in
    // scrollSize_.
    UpdateScrollBars();
}

CReportView::~CReportView() = default;

void CReportView::OnInitialUpdate()
{
    SetScrollSizes(InitialScrollWidth, InitialScrollHeight);
}

std::unique_ptr<CReportPage> CReportView::DefaultDesign()
{
    // The bands are listed top to bottom: report header 16 mm, group header 8 mm, detail 8 mm and
    // page footer 8 mm.
    auto page = std::make_unique<CReportPage>();
    const QList<std::pair<qint32, qint32>> bands{{ReportBandKind::ReportHeader, 16},
                                                 {ReportBandKind::GroupHeader, 8},
                                                 {ReportBandKind::Detail, 8},
                                                 {ReportBandKind::PageFooter, 8}};
    QList<qint32> order;
    for (const auto &[kind, height] : bands) {
        page->AddBand(NewDesignBand(*page, kind, height));
        order << kind;
    }
    // StackBands places the bands in the collected kind order, so the list above decides their
    // vertical order.
    StackBands(*page, order);
    return page;
}

// Ids that are not in the toolbar list are also rejected, because any_of finds no match for them.
bool CReportView::HasCommand(int id) const
{
    // Every button of the toolbar but 退出系统, which the designer leaves alone.
    return id != ID_REPORT_EXIT_SYSTEM
           && std::any_of(ReportToolbarCommands().begin(), ReportToolbarCommands().end(),
                          [id](const ReportDesignerCommand &command) { return command.Id == id; });
}

void CReportView::OnCommand(int id)
{
    // Ids without a case are ignored, which also covers 退出系统.
    switch (id) {
    case ID_REPORT_PROPERTIES: OnReportProperties(); break;
    case ID_BAND_PROPERTIES: OnBandProperties(); break;
    case ID_CELL_PROPERTIES: OnCellProperties(); break;
    case ID_IMPORT_CELLS: OnImportCells(); break;
    case ID_INSERT_CELL: OnInsertCell(); break;
    case ID_DELETE_CELLS: OnDeleteCells(); break;
    case ID_DELETE_ALL_CELLS: OnDeleteAll(); break;
    case ID_CHAIN_CELLS: OnChainCells(); break;
    case ID_REPORT_ALIGN_LEFT: OnAlignCells(CellAlignment::Left); break;
    case ID_REPORT_ALIGN_RIGHT: OnAlignCells(CellAlignment::Right); break;
    case ID_REPORT_ALIGN_TOP: OnAlignCells(CellAlignment::Top); break;
    case ID_REPORT_ALIGN_BOTTOM: OnAlignCells(CellAlignment::Bottom); break;
    case ID_REPORT_SPACE_HORIZONTALLY: OnSpreadCells(Qt::Horizontal); break;
    case ID_REPORT_SPACE_VERTICALLY: OnSpreadCells(Qt::Vertical); break;
    case ID_REPORT_SAME_WIDTH: OnSizeCells(CellSizing::Width); break;
    case ID_REPORT_SAME_HEIGHT: OnSizeCells(CellSizing::Height); break;
    case ID_REPORT_SAME_SIZE: OnSizeCells(CellSizing::Both); break;
    case ID_SAVE_REPORT: SaveReportDesign(); break;
    default: break;
    }
}

void CReportView::OnReportProperties()
{
    // Without a loaded page there are no values to edit, so nothing opens.
    if (!Page)
        return;
    CReportPropertyDlg dialog(this);
    dialog.SourceNodeId = SourceNodeId;
    dialog.ReportType = Page->ReportType;
    dialog.PageWidth = Page->PageWidth;
    dialog.PageHeight = Page->PageHeight;
    dialog.LeftMargin = Page->LeftMargin;
    dialog.RightMargin = Page->RightMargin;
    dialog.TopMargin = Page->TopMargin;
    dialog.BottomMargin = Page->BottomMargin;
    dialog.MasterSource = Page->MasterSource;
    dialog.DetailSources = Page->DetailSources;
    // Giving the dialog the page lets its OK refuse a top margin that would move the bands too
    // far.
    dialog.Page = Page.get();
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The old top margin is kept before being overwritten, because FitBandsToMargins needs it to
    // shift the bands by the change.
    const qint32 oldTopMargin = Page->TopMargin;
    Page->ReportType = dialog.ReportType;
    Page->PageWidth = dialog.PageWidth;
    Page->PageHeight = dialog.PageHeight;
    Page->LeftMargin = dialog.LeftMargin;
    Page->RightMargin = dialog.RightMargin;
    Page->TopMargin = dialog.TopMargin;
    Page->BottomMargin = dialog.BottomMargin;
    Page->MasterSource = dialog.MasterSource;
    Page->DetailSources = dialog.DetailSources;
    FitBandsToMargins(*Page, oldTopMargin);
    // The design is marked changed only when the dialog was accepted, since a cancel returned
    // above.
    Modified = 1;
    // The scroll area follows the new sheet; a 210 x 290 mm page, for example, gives 23000 x 31000
    // units.
    FitScrollSizesToPage();
    RedrawCanvas();
}

void CReportView::OnBandProperties()
{
    if (!Page)
        return;
    CBandPropertyDlg dialog(this);
    dialog.Page = Page.get();
    dialog.Canvas = this;
    const int result = dialog.exec();
    // The dialog edits the page while it is open, so a cancel after changes must still mark the
    // design changed and repaint it.
    if (result == QDialog::Accepted || dialog.PageChanged()) {
        Modified = 1;
        RedrawCanvas();
    }
}

void CReportView::SetScrollSizes(int width, int height)
{
    // Negative sizes are clamped to zero, so the scroll ranges computed from them never go below
    // zero.
    scrollSize_ = QSize(std::max(0, width), std::max(0, height));
    UpdateScrollBars();
    RedrawCanvas();
}

void CReportView::FitScrollSizesToPage()
{
    // Without a page the scroll size stays as it is.
    if (Page)
        SetScrollSizes(Page->PageWidth * 100 + 2000, Page->PageHeight * 100 + 2000);
}

double CReportView::PixelsPerMm() const
{
    // At 96 logical dpi this gives about 3.78 pixels per millimetre.
    return viewport()->logicalDpiX() / 25.4;
}

HiMetricPainter CReportView::Mapping(QPainter &painter) const
{
    const double scale = PixelsPerMm();
    return HiMetricPainter(painter, scale, scale,
                           QPointF(-horizontalScrollBar()->value(), -verticalScrollBar()->value()));
}

QPoint CReportView::LogicalPoint(const QPointF &device) const
{
    // One pixel is 100 / PixelsPerMm units, about 26.46 at 96 dpi. With no scrolling, device point
    // (10, 20) maps to (265, -529), because y is negated: report y grows upward from the sheet's
    // top edge.
    const double unitsPerPixel = 100.0 / PixelsPerMm();
    return QPoint(int(std::lround((device.x() + horizontalScrollBar()->value()) * unitsPerPixel)),
                  int(std::lround(-(device.y() + verticalScrollBar()->value()) * unitsPerPixel)));
}

QPointF CReportView::DevicePoint(qint32 x, qint32 y) const
{
    // This reverses LogicalPoint. At 96 dpi, (265, -529) returns to about (10.0, 20.0) when
    // nothing is scrolled.
    const double pixelsPerUnit = PixelsPerMm() / 100.0;
    return QPointF(x * pixelsPerUnit - horizontalScrollBar()->value(),
                   -y * pixelsPerUnit - verticalScrollBar()->value());
}

void CReportView::UpdateScrollBars()
{
    // The bars work in pixels. A scroll width of 22000 units at 96 dpi is about 832 pixels, so the
    // bar's maximum is 832 less the viewport width, and never below 0.
    const double pixelsPerUnit = PixelsPerMm() / 100.0;
    const QSize client = viewport()->size();
    const int width = int(std::lround(scrollSize_.width() * pixelsPerUnit));
    const int height = int(std::lround(scrollSize_.height() * pixelsPerUnit));
    horizontalScrollBar()->setRange(0, std::max(0, width - client.width()));
    horizontalScrollBar()->setPageStep(std::max(1, client.width()));
    // One arrow step is a hundredth of the scrolled length, but at least one pixel.
    horizontalScrollBar()->setSingleStep(std::max(1, width / 100));
    verticalScrollBar()->setRange(0, std::max(0, height - client.height()));
    verticalScrollBar()->setPageStep(std::max(1, client.height()));
    verticalScrollBar()->setSingleStep(std::max(1, height / 100));
}

void CReportView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The viewport's size enters both the ranges and the page steps, so the bars are recomputed
    // after every resize.
    UpdateScrollBars();
}

void CReportView::RedrawCanvas()
{
    viewport()->update();
}

void CReportView::RedrawBand(const CReportBand &band)
{
    // The label stands on the band's top edge, left of the band: the strip
    // from the sheet's left edge over the band's height, a label's height lower.
    const QPointF topLeft = DevicePoint(0, band.Rect.top);
    // The band's x extent is taken from whichever of its left and right is larger, so the strip
    // still reaches the band when those two are swapped.
    const QPointF bottomRight = DevicePoint(std::max(band.Rect.left, band.Rect.right), band.Rect.bottom - 500);
    // The three-pixel margin also covers pen strokes drawn on the rectangle's edge.
    viewport()->update(QRectF(topLeft, bottomRight).normalized().toAlignedRect().adjusted(-3, -3, 3, 3));
}

void CReportView::RedrawCell(const CReportBand &band, const CReportCell &cell)
{
    // Cell rectangles are relative to their band, so the band's corner is added before the point
    // is converted.
    const QPointF a = DevicePoint(band.Rect.left + cell.Rect.left, band.Rect.top + cell.Rect.top);
    const QPointF b = DevicePoint(band.Rect.left + cell.Rect.right, band.Rect.top + cell.Rect.bottom);
    viewport()->update(QRectF(a, b).normalized().toAlignedRect().adjusted(-3, -3, 3, 3));
}

void CReportView::ForgetBand(const CReportBand *band)
{
    if (!band)
        return;
    // The band is cleared as current, and then each of its cells is forgotten.
    if (CurrentBand == band)
        CurrentBand = nullptr;
    for (qsizetype c = 0; c < band->CellCount(); ++c)
        ForgetCell(band->Cell(c));
}

void CReportView::ForgetCell(const CReportCell *cell)
{
    if (!cell)
        return;
    if (CurrentCell == cell) {
        // When the current cell goes, the cell bar is cleared, so it never shows a deleted cell.
        CurrentCell = nullptr;
        UpdateCellBar(nullptr);
    }
    // removeAll drops every entry of the cell. The const_cast is only needed to match the list's
    // element type.
    Selection.removeAll(const_cast<CReportCell *>(cell));
    // Removing the entry keeps a later cell created at the same address from being taken as
    // already queried.
    queried_.remove(cell);
}

void CReportView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    // The desk is filled first, so without a page only the grey desk shows.
    painter.fillRect(viewport()->rect(), kDesk);
    if (!Page)
        return;
    HiMetricPainter canvas = Mapping(painter);
    DrawDesignSheet(canvas, *Page);
    for (qsizetype b = 0; b < Page->BandCount(); ++b)
        if (const CReportBand *band = Page->Band(b))
            DrawDesignBand(canvas, *band, CurrentCell);

    // A query cell without a value gets it after painting, not during it.
    if (queryPending_)
        return;
    bool wanted = false;
    forEachCell(*Page, [&](const CReportBand &, const CReportCell &cell) {
        // A cell asks for a lookup only when it wants a value and its current query text differs
        // from the text last run for it.
        wanted = wanted || (QueryCellWantsValue(cell) && queried_.value(&cell) != cell.Query);
    });
    if (wanted) {
        queryPending_ = true;
        // The zero-delay timer runs the lookups after paintEvent returns, so no request is sent
        // while painting.
        QTimer::singleShot(0, this, [this] { ResolveQueryCells(); });
    }
}

void CReportView::ResolveQueryCells()
{
    // The flag is cleared first, so a later paint can schedule another round.
    queryPending_ = false;
    if (!Page)
        return;
    bool changed = false;
    forEachCell(*Page, [&](const CReportBand &, CReportCell &cell) {
        if (!QueryCellWantsValue(cell) || queried_.value(&cell) == cell.Query)
            return;
        // A query that fails or gives no row is not run again while its text stays.
        queried_.insert(&cell, cell.Query);
        CSendData request;
        request.Command = RequestCommand::Query;
        request.SqlText = cell.Query;
        CGetData reply;
        QStringList values;
        // Only a reply that parses and has at least one row sets the value, taken from the first
        // row of the first column.
        if (SubmitChecked(request, reply) && ReadFirstColumnValues(reply.ResultXml, &values) && !values.isEmpty()) {
            cell.ValueText = values.first();
            changed = true;
        }
    });
    // The repaint finds every query text recorded in queried_, so it does not schedule another
    // round.
    if (changed)
        RedrawCanvas();
}
