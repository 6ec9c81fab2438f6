/*
 * A report preview dialog and its page view. The dialog opens its own ReportTable connection,
 * starts a background fill with a shared ticket and waits for WM_REFRESHPRINTWINDOW, whose lParam
 * is the page count, negative on failure. It then reads the run id and sheet from the ticket under
 * its lock, hands the sheet to CPreviewPageWnd and shows page 1. The page view loads one page at a
 * time from the table and paints it through HiMetricPainter, at a scale chosen by the zoom mode.
 * In PrintAtOnce mode the dialog prints as soon as the fill arrives and then closes.
 */
#include "reports/preview/print_preview_dlg.h"

#include "core/registered_messages.h"
#include "platform/control_id.h"
#include "platform/message_box.h"
#include "reports/fill/report_fill_thread.h"
#include "reports/fill/report_table.h"
#include "reports/model/report_band.h"
#include "reports/output/draw_report_cell.h"
#include "reports/output/print_report_pages.h"

#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QInputDialog>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr double kMarginMm = 5; // the sheet's distance from the top, and its shadow
constexpr double kInchesPerMm = 0.03937007874015748;
const QColor kDesk(0x96, 0x96, 0x96);
const QColor kDialogBack(0x3C, 0x46, 0x78);

QFrame *line(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setFixedHeight(2);
    frame->setFrameShape(QFrame::HLine);
    frame->setFrameShadow(QFrame::Sunken);
    return frame;
}

} // namespace

CPreviewPageWnd::CPreviewPageWnd(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    // One line is 15 pixels: a wheel notch of three lines scrolls 45.
    verticalScrollBar()->setSingleStep(15);
    horizontalScrollBar()->setSingleStep(15);
    // Sized for the default sheet and zoom until SetFilled brings the report's sheet.
    ComputePreviewPageSize();
    UpdatePreviewScrollBars();
}

CPreviewPageWnd::~CPreviewPageWnd() = default;

QPoint CPreviewPageWnd::ScreenDpi() const
{
    return QPoint(viewport()->logicalDpiX(), viewport()->logicalDpiY());
}

void CPreviewPageWnd::ComputePreviewPageSize()
{
    const QSize client = viewport()->size();
    const QPoint dpi = ScreenDpi();
    switch (zoom_) {
    case PreviewFitWidth:
        pageSize_ = QSize(client.width(), int(client.width() / sheet_.Width * sheet_.Height * 1.2));
        break;
    case PreviewFitHeight:
        pageSize_ = QSize(int(client.height() / sheet_.Height * sheet_.Width * 1.2), client.height());
        break;
    case PreviewActualSize:
    default:
        // At 96 dpi a 210 mm sheet is 96 * 0.03937 * 210 = 793 pixels wide.
        pageSize_ = QSize(int(dpi.x() * kInchesPerMm * sheet_.Width), int(dpi.y() * kInchesPerMm * sheet_.Height));
        break;
    }
}

QSizeF CPreviewPageWnd::DrawingScale() const
{
    switch (zoom_) {
    case PreviewFitWidth: {
        const double scale = double(pageSize_.width() + 5) / sheet_.Width;
        return QSizeF(scale, scale);
    }
    case PreviewFitHeight: {
        const double scale = double(pageSize_.height() + 5) / sheet_.Height;
        return QSizeF(scale, scale);
    }
    case PreviewActualSize:
    default: {
        const QPoint dpi = ScreenDpi();
        // Whole pixels per millimetre, at least 1: at 96 dpi 3.78 becomes 3, so the sheet draws
        // 630 pixels wide while pageSize_ is 793.
        return QSizeF(std::max(1, int(dpi.x() * kInchesPerMm)), std::max(1, int(dpi.y() * kInchesPerMm)));
    }
    }
}

void CPreviewPageWnd::SetZoom(PreviewZoomMode zoom)
{
    zoom_ = zoom;
    // The page size comes first because the scroll bar ranges are derived from it.
    ComputePreviewPageSize();
    UpdatePreviewScrollBars();
    viewport()->update();
}

void CPreviewPageWnd::SetFilled(SheetSize sheet, int pageCount)
{
    sheet_ = ValidSheetSize(sheet.Width, sheet.Height);
    pageCount_ = pageCount;
    filled_ = true;
    // The sheet the fill reports may differ from the one the size was computed for.
    ComputePreviewPageSize();
    UpdatePreviewScrollBars();
    viewport()->update();
}

void CPreviewPageWnd::LoadPreviewPage(ReportTable &table, qint32 runId, int page)
{
    currentPage_ = page;
    // Cleared first, so a closed table, a run id of 0 or a failed load paints no earlier page.
    page_.reset();
    if (runId && table.IsOpen())
        page_ = table.LoadPage(runId, page);
    viewport()->update();
}

void CPreviewPageWnd::UpdatePreviewScrollBars()
{
    // The ranges of the page with room below and to the right, over a page of the
    // client's size: the last position shows the range's end at the client's edge.
    const QSize client = viewport()->size();
    const QPoint dpi = ScreenDpi();
    // With pageSize_ 793 x 1096 at 96 dpi and an 800 x 600 client, the vertical end is 1096 + 48 +
    // 20 = 1164 (range 0 to 565) and the horizontal end is 793 + 96 = 889 (range 0 to 90).
    const int verticalEnd = pageSize_.height() + dpi.y() / 2 + 20;
    const int horizontalEnd = pageSize_.width() + dpi.x();
    verticalScrollBar()->setRange(0, std::max(0, verticalEnd - client.height() + 1));
    verticalScrollBar()->setPageStep(client.height());
    horizontalScrollBar()->setRange(0, std::max(0, horizontalEnd - client.width() + 1));
    horizontalScrollBar()->setPageStep(client.width());
    // Every resize, zoom change or fill scrolls back to the top left.
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
}

void CPreviewPageWnd::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdatePreviewScrollBars();
    viewport()->update();
}

void CPreviewPageWnd::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    const QSize client = viewport()->size();
    painter.fillRect(QRect(QPoint(0, 0), client), kDesk);
    const QSizeF scale = DrawingScale();
    const QSizeF shadow(kMarginMm * scale.width(), kMarginMm * scale.height());
    const QSizeF page(sheet_.Width * scale.width(), sheet_.Height * scale.height());
    // Centred by the page's size in pixels when the client is wider; the sheet's top
    // 5 mm below the window's top edge.
    const int offset = client.width() > pageSize_.width() ? (client.width() - pageSize_.width()) / 2 : 0;
    const QRectF sheet(QPointF(offset - horizontalScrollBar()->value(), shadow.height() - verticalScrollBar()->value()),
                       page);
    // The shadow is the sheet's rectangle shifted 5 mm right and down, painted black before the
    // white sheet covers all of it but the offset edge.
    painter.fillRect(sheet.translated(shadow.width(), shadow.height()), Qt::black);
    painter.fillRect(sheet, Qt::white);
    // Until the fill arrives, the sheet shows a waiting line whose font is 5 mm high in pixels.
    if (!filled_) {
        QFont font(QStringLiteral("宋体"));
        font.setPixelSize(std::max(1, qRound(shadow.height())));
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(sheet, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                         QStringLiteral("正在请求数据,请稍候..."));
        return;
    }
    // Nothing is drawn on the sheet for a page that did not load or lies outside 1 to pageCount_.
    if (!page_ || currentPage_ < 1 || currentPage_ > pageCount_)
        return;
    // Cells that reach past the sheet are cut off at its edge rather than painted on the desk.
    painter.setClipRect(sheet);
    // The report origin is the sheet's top left on the viewport, scrolling included.
    HiMetricPainter himetric(painter, scale.width(), scale.height(), sheet.topLeft());
    for (qsizetype i = 0; i < page_->CellCount(); ++i) {
        if (const CReportCell *cell = page_->Cell(i))
            DrawReportCell(himetric, *cell);
    }
}

// The ticket is shared: the same object goes to StartReportFill, and OnRefreshPrintWindow reads
// the run's id, sheet and error from it under its lock.
CPrintPreviewDlg::CPrintPreviewDlg(QWidget *parent, const CSendData &request, Mode mode)
    : QDialog(parent)
    , platform::MessageTarget(this)
    , mode_(mode)
    , table_(std::make_unique<ReportTable>())
    , ticket_(std::make_shared<ReportFillTicket>())
{
    setWindowTitle(QStringLiteral("打印预览"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(line(this));
    toolBar_ = new QToolBar(this);
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolBar_->setMovable(false);
    toolBar_->setAutoFillBackground(true);
    addCommand(PreviewCommand::First, QStringLiteral("首页"));
    addCommand(PreviewCommand::Previous, QStringLiteral("上一页"));
    addCommand(PreviewCommand::GoTo, QStringLiteral("转到"));
    addCommand(PreviewCommand::Next, QStringLiteral("下一页"));
    addCommand(PreviewCommand::Last, QStringLiteral("尾页"));
    toolBar_->addSeparator();
    addCommand(PreviewCommand::FitWidth, QStringLiteral("宽度适合"));
    addCommand(PreviewCommand::FitHeight, QStringLiteral("高度适合"));
    addCommand(PreviewCommand::ActualSize, QStringLiteral("宽高适合"));
    toolBar_->addSeparator();
    addCommand(PreviewCommand::Print, QStringLiteral("打印"));
    addCommand(PreviewCommand::Exit, QStringLiteral("退出"));
    toolBar_->addSeparator();
    pageLabel_ = new QLabel(toolBar_);
    pageLabel_->setContentsMargins(8, 0, 8, 0);
    toolBar_->addWidget(pageLabel_);
    layout->addWidget(toolBar_);
    layout->addWidget(line(this));
    page_ = new CPreviewPageWnd(this);
    layout->addWidget(page_, 1);
    pageLabel_->setText(PageLabelText());

    // The preview reads the pages on a connection of its own.
    table_->Open(LocalDatabaseConnectionString());
    // The table is opened before the fill starts; hwnd() is passed with the ticket, and OnMessage
    // takes WM_REFRESHPRINTWINDOW with the page count in lParam.
    StartReportFill(request, hwnd(), ticket_);
}

CPrintPreviewDlg::~CPrintPreviewDlg()
{
    // The fill can still hold the shared ticket after the dialog is gone, so the ticket is closed
    // as the dialog goes.
    ticket_->Close();
}

void CPrintPreviewDlg::addCommand(int id, const QString &tip)
{
    QAction *action = toolBar_->addAction(tip);
    // The id is kept in the action's data and in the button's control id; Command finds the action
    // by it.
    action->setData(id);
    action->setToolTip(tip);
    connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    if (QWidget *button = toolBar_->widgetForAction(action))
        platform::setControlId(button, id);
}

QAction *CPrintPreviewDlg::Command(int id) const
{
    return platform::actionById(toolBar_->actions(), id);
}

QString CPrintPreviewDlg::PageLabelText() const
{
    return QStringLiteral("第%1页 / 共%2页").arg(currentPage_).arg(pageCount_);
}

void CPrintPreviewDlg::enablePaging(bool first, bool previous, bool goTo, bool next, bool last)
{
    Command(PreviewCommand::First)->setEnabled(first);
    Command(PreviewCommand::Previous)->setEnabled(previous);
    Command(PreviewCommand::GoTo)->setEnabled(goTo);
    Command(PreviewCommand::Next)->setEnabled(next);
    Command(PreviewCommand::Last)->setEnabled(last);
}

void CPrintPreviewDlg::ShowPreviewPage(int page)
{
    currentPage_ = page;
    page_->LoadPreviewPage(*table_, runId_, page);
    // The page buttons follow the page. One page or none disables them all, the first page
    // disables First and Previous, and the last page disables Next and Last. A page outside 1 to
    // pageCount_ leaves them as they were.
    if (pageCount_ <= 1)
        enablePaging(false, false, false, false, false);
    else if (page == 1)
        enablePaging(false, false, true, true, true);
    else if (page == pageCount_)
        enablePaging(true, true, true, false, false);
    else if (page > 1 && page < pageCount_)
        enablePaging(true, true, true, true, true);
    pageLabel_->setText(PageLabelText());
    update();
}

LRESULT CPrintPreviewDlg::OnMessage(UINT msg, WPARAM, LPARAM lParam)
{
    if (msg == WM_REFRESHPRINTWINDOW)
        return OnRefreshPrintWindow(int(lParam));
    return 0;
}

LRESULT CPrintPreviewDlg::OnRefreshPrintWindow(int pageCount)
{
    SheetSize sheet;
    QString error;
    {
        // Copied under the ticket's lock and used after the lock is released, so the message box
        // and the redraw never hold it.
        std::lock_guard<std::mutex> hold(ticket_->Lock);
        runId_ = ticket_->RunId;
        sheet = ValidSheetSize(ticket_->PageWidth, ticket_->PageHeight);
        error = ticket_->Error;
    }
    // A negative page count means the fill failed: the ticket's error is shown and the dialog
    // closes.
    if (pageCount < 0) {
        platform::messageBox(this, QStringLiteral("报表处理失败:\r\n") + error, QStringLiteral("提示"), platform::MB_OK);
        done(0);
        return 0;
    }
    pageCount_ = pageCount;
    page_->SetFilled(sheet, pageCount);
    ShowPreviewPage(1);
    // Print at once runs the Print command as soon as the pages are known, then closes; printed_
    // carries the count out.
    if (mode_ == Mode::PrintAtOnce) {
        OnCommand(PreviewCommand::Print);
        done(0);
    }
    return 0;
}

void CPrintPreviewDlg::OnCommand(int id)
{
    switch (id) {
    case PreviewCommand::First:
        ShowPreviewPage(1);
        break;
    case PreviewCommand::Previous:
        if (currentPage_ > 1)
            ShowPreviewPage(currentPage_ - 1);
        break;
    case PreviewCommand::Next:
        if (currentPage_ < pageCount_)
            ShowPreviewPage(currentPage_ + 1);
        break;
    case PreviewCommand::Last:
        ShowPreviewPage(pageCount_);
        break;
    case PreviewCommand::GoTo: {
        bool ok = false;
        // Page numbers run from 1 to the page count, with an upper bound of at least 1 so an empty
        // run still gives a valid range.
        const int page = QInputDialog::getInt(this, QStringLiteral("转到"), QStringLiteral("页号:"), currentPage_, 1,
                                              std::max(1, pageCount_), 1, &ok);
        if (ok)
            ShowPreviewPage(page);
        break;
    }
    case PreviewCommand::FitWidth:
        page_->SetZoom(PreviewFitWidth);
        break;
    case PreviewCommand::FitHeight:
        page_->SetZoom(PreviewFitHeight);
        break;
    case PreviewCommand::ActualSize:
        page_->SetZoom(PreviewActualSize);
        break;
    case PreviewCommand::Print:
        // Printing is offered only after a fill with pages; each print overwrites printed_.
        if (page_->Filled() && pageCount_ > 0)
            printed_ = PrintReportPages(this, *table_, ReportRun{runId_, pageCount_, page_->Sheet()});
        break;
    case PreviewCommand::Exit:
        done(0);
        break;
    default:
        break;
    }
}

void CPrintPreviewDlg::closeEvent(QCloseEvent *event)
{
    event->accept();
    // Closing the window ends exec with 0, the same as Exit.
    done(0);
}

void CPrintPreviewDlg::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(rect(), kDialogBack);
    QDialog::paintEvent(event);
}

// Runs the dialog modally and maximized, and returns the pages printed from it, or 0 if none.
int RunPrintPreview(QWidget *parent, const CSendData &request, CPrintPreviewDlg::Mode mode)
{
    CPrintPreviewDlg dialog(parent, request, mode);
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    dialog.exec();
    return dialog.PrintedPages();
}
