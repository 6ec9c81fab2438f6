#pragma once

#include "core/send_data.h"
#include "platform/message_target.h"
#include "reports/output/himetric_painter.h"

#include <QAbstractScrollArea>
#include <QDialog>

#include <memory>

class CReportBand;
class QAction;
class QLabel;
class QToolBar;
class ReportTable;
struct ReportFillTicket;

// The toolbar commands of the preview (their ids are the buttons' control ids).
namespace PreviewCommand {
enum : int {
    First = 33002,
    Previous = 33003,
    GoTo = 33004,
    Next = 33005,
    Last = 33006,
    Exit = 33007,
    Print = 33008,
    FitWidth = 32846,
    FitHeight = 32847,
    ActualSize = 32848,
};
}

// 0 actual size (宽高适合), 1 fit width (宽度适合), 2 fit height (高度适合).
enum PreviewZoomMode : int { PreviewActualSize = 0, PreviewFitWidth = 1, PreviewFitHeight = 2 };

// The sheet of the preview: one filled page drawn at the zoom, on grey, with a
// 5 mm shadow, 5 mm below the top edge and centred when narrower than the
// window. The page's size in pixels is computed when the zoom is chosen (and
// when the fill gives the sheet's size), not when the window changes: the fit
// zooms follow the window only when their command is chosen again.
class CPreviewPageWnd : public QAbstractScrollArea {
public:
    explicit CPreviewPageWnd(QWidget *parent);
    ~CPreviewPageWnd() override;

    // The page's size in pixels for the zoom, from the screen's dots per inch (actual
    // size) or the window's client width or height (the fits).
    void ComputePreviewPageSize();
    QSize PageSizeInPixels() const { return pageSize_; }
    // Pixels per millimetre across and down that the sheet is drawn with: the screen's
    // whole pixels per millimetre for actual size; for the fits the page's width (or
    // height) and 5 pixels over the sheet's.
    QSizeF DrawingScale() const;
    void SetZoom(PreviewZoomMode zoom);
    PreviewZoomMode Zoom() const { return zoom_; }

    // The fill's result: the sheet (0 or less: 210 x 290 mm) and the count.
    void SetFilled(SheetSize sheet, int pageCount);
    bool Filled() const { return filled_; }
    SheetSize Sheet() const { return sheet_; }
    // The page on show from the table's run; null page when it is missing.
    void LoadPreviewPage(ReportTable &table, qint32 runId, int page);
    int CurrentPage() const { return currentPage_; }
    int PageCount() const { return pageCount_; }
    const CReportBand *LoadedPage() const { return page_.get(); }

    // Scroll ranges for the page's size in pixels; both positions back to 0.
    void UpdatePreviewScrollBars();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPoint ScreenDpi() const;

    PreviewZoomMode zoom_ = PreviewActualSize;
    SheetSize sheet_;
    QSize pageSize_;
    bool filled_ = false;
    int currentPage_ = 1;
    int pageCount_ = 1;
    std::unique_ptr<CReportBand> page_;
};

// "打印预览": fills the report request on the fill thread and shows its pages
// one at a time, with paging, three zooms and printing of the filled pages.
// In print mode the filled pages go to the print dialog at once and the
// window closes after it. A fill that fails is told and closes the window.
// The run's rows in table Report go with the window.
class CPrintPreviewDlg : public QDialog, public platform::MessageTarget {
public:
    enum class Mode { Preview, PrintAtOnce };

    CPrintPreviewDlg(QWidget *parent, const CSendData &request, Mode mode = Mode::Preview);
    ~CPrintPreviewDlg() override;

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

    CPreviewPageWnd *PageWindow() const { return page_; }
    QToolBar *ToolBar() const { return toolBar_; }
    QAction *Command(int id) const;
    int CurrentPage() const { return currentPage_; }
    int PageCount() const { return pageCount_; }
    // The fill's run in table Report; 0 before the fill reported.
    qint32 RunId() const { return runId_; }
    QString PageLabelText() const;
    // The pages printed by the last 打印 (0 for none).
    int PrintedPages() const { return printed_; }

    // Loads the page and updates the paging buttons.
    void ShowPreviewPage(int page);
    LRESULT OnRefreshPrintWindow(int pageCount);
    void OnCommand(int id);

    // Escape and Enter do nothing; 退出 and the close button end the dialog.
    void reject() override {}

protected:
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void addCommand(int id, const QString &tip);
    void enablePaging(bool first, bool previous, bool goTo, bool next, bool last);

    Mode mode_;
    QToolBar *toolBar_ = nullptr;
    QLabel *pageLabel_ = nullptr;
    CPreviewPageWnd *page_ = nullptr;
    std::unique_ptr<ReportTable> table_;
    std::shared_ptr<ReportFillTicket> ticket_;
    qint32 runId_ = 0;
    int currentPage_ = 1;
    int pageCount_ = 1;
    int printed_ = 0;
};

// Runs the preview (or the print at once) of the request modally over the
// parent; the preview is maximised. The pages printed (0 for none).
int RunPrintPreview(QWidget *parent, const CSendData &request, CPrintPreviewDlg::Mode mode);
