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
    UpdatePreviewScrollBars();
}

CPreviewPageWnd::~CPreviewPageWnd() = default;

double CPreviewPageWnd::PixelsPerMm() const
{
    const QSize client = viewport()->size();
    switch (zoom_) {
    case PreviewFitWidth:
        return std::max(1, client.width()) / (sheet_.Width + 2 * kMarginMm);
    case PreviewFitHeight:
        return std::max(1, client.height()) / (sheet_.Height + 2 * kMarginMm);
    case PreviewActualSize:
    default:
        return viewport()->logicalDpiX() / 25.4;
    }
}

QSize CPreviewPageWnd::PageSizeInPixels() const
{
    const double scale = PixelsPerMm();
    return QSize(qRound(sheet_.Width * scale), qRound(sheet_.Height * scale));
}

void CPreviewPageWnd::SetZoom(PreviewZoomMode zoom)
{
    zoom_ = zoom;
    UpdatePreviewScrollBars();
    viewport()->update();
}

void CPreviewPageWnd::SetFilled(SheetSize sheet, int pageCount)
{
    sheet_ = ValidSheetSize(sheet.Width, sheet.Height);
    pageCount_ = pageCount;
    filled_ = true;
    UpdatePreviewScrollBars();
    viewport()->update();
}

void CPreviewPageWnd::LoadPreviewPage(ReportTable &table, qint32 runId, int page)
{
    currentPage_ = page;
    page_.reset();
    if (runId && table.IsOpen())
        page_ = table.LoadPage(runId, page);
    viewport()->update();
}

void CPreviewPageWnd::UpdatePreviewScrollBars()
{
    const double scale = PixelsPerMm();
    const QSize client = viewport()->size();
    const int width = qRound((sheet_.Width + 2 * kMarginMm) * scale);
    const int height = qRound((sheet_.Height + 2 * kMarginMm) * scale);
    horizontalScrollBar()->setRange(0, std::max(0, width - client.width()));
    horizontalScrollBar()->setPageStep(client.width());
    verticalScrollBar()->setRange(0, std::max(0, height - client.height()));
    verticalScrollBar()->setPageStep(client.height());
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
    const double scale = PixelsPerMm();
    const double margin = kMarginMm * scale;
    const QSizeF page(sheet_.Width * scale, sheet_.Height * scale);
    const double x = client.width() > page.width() + 2 * margin ? (client.width() - page.width()) / 2
                                                                   : margin - horizontalScrollBar()->value();
    const double y = margin - verticalScrollBar()->value();
    const QRectF sheet(QPointF(x, y), page);
    painter.fillRect(sheet.translated(margin, margin), Qt::black);
    painter.fillRect(sheet, Qt::white);
    if (!filled_) {
        QFont font(QStringLiteral("宋体"));
        font.setPixelSize(std::max(1, qRound(margin)));
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(sheet, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                         QStringLiteral("正在请求数据,请稍候..."));
        return;
    }
    if (!page_ || currentPage_ < 1 || currentPage_ > pageCount_)
        return;
    painter.setClipRect(sheet);
    HiMetricPainter himetric(painter, scale, scale, sheet.topLeft());
    for (qsizetype i = 0; i < page_->CellCount(); ++i) {
        if (const CReportCell *cell = page_->Cell(i))
            DrawReportCell(himetric, *cell);
    }
}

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
    StartReportFill(request, hwnd(), ticket_);
}

CPrintPreviewDlg::~CPrintPreviewDlg()
{
    ticket_->Close();
}

void CPrintPreviewDlg::addCommand(int id, const QString &tip)
{
    QAction *action = toolBar_->addAction(tip);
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
        std::lock_guard<std::mutex> hold(ticket_->Lock);
        runId_ = ticket_->RunId;
        sheet = ValidSheetSize(ticket_->PageWidth, ticket_->PageHeight);
        error = ticket_->Error;
    }
    if (pageCount < 0) {
        platform::messageBox(this, QStringLiteral("报表处理失败:\r\n") + error, QStringLiteral("提示"), platform::MB_OK);
        done(0);
        return 0;
    }
    pageCount_ = pageCount;
    page_->SetFilled(sheet, pageCount);
    ShowPreviewPage(1);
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
    done(0);
}

void CPrintPreviewDlg::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(rect(), kDialogBack);
    QDialog::paintEvent(event);
}

void RunPrintPreview(QWidget *parent, const CSendData &request, CPrintPreviewDlg::Mode mode)
{
    CPrintPreviewDlg dialog(parent, request, mode);
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    dialog.exec();
}
