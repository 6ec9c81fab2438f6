// The print preview on real windows: a fixture report of three pages filled by
// the fill thread, paged, zoomed, scrolled by the wheel, printed to PDF; a
// fill that fails; and a panel's print and preview commands, which offer the
// panel's reports in a menu.
#include "barcode_reader.h"
#include "report_run_fixture.h"

#include "core/dlg_file.h"
#include "core/object_encoding.h"
#include "reports/model/report_design.h"
#include "core/registered_messages.h"
#include "data/ado_connection.h"
#include "platform/program_folder.h"
#include "reports/fill/report_table.h"
#include "reports/output/print_report_pages.h"
#include "reports/preview/panel_reports_registration.h"
#include "reports/preview/print_preview_dlg.h"
#include "runtime/control_command.h"
#include "runtime/my_log.h"
#include "runtime/panel_report_preview.h"
#include "core/request_workers.h"
#include "support/event_wait.h"
#include "support/full_folder.h"
#include "support/reply_hold.h"
#include "support/grab_png.h"
#include "support/panel_designs.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QWheelEvent>

namespace vesk::test {
namespace {

// Steps a user takes in windows that run modally, each tried every few
// milliseconds until it acts, in order.
class UserSteps {
public:
    using Step = std::function<bool()>;
    explicit UserSteps(QList<Step> steps) : steps_(std::move(steps))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (!steps_.isEmpty() && steps_.first()())
                steps_.removeFirst();
        });
        timer_.start(10);
    }
    bool done() const { return steps_.isEmpty(); }

private:
    QList<Step> steps_;
    QTimer timer_;
};

// Accepts the print dialog as it comes (no printer here: it prints to PDF).
bool acceptPrintDialog()
{
    auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
    if (!dialog)
        return false;
    dialog->accept();
    return true;
}

class ReportPreviewTest : public ReportRunTest {
protected:
    void SetUp() override
    {
        ReportRunTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QGuiApplication::setQuitOnLastWindowClosed(false);
        storeReport(200, *ItemPagesDesign());
    }

    QString printedPdf() const { return platform::programPath(QStringLiteral("UserData\\报表打印.pdf")); }
};
VESK_SERVER_TEST_SUITE(ReportPreviewTest);

// The page's size in pixels and the drawing scale by zoom, with the figures of the
// preview's own rules: fit width on a client 1000 pixels wide with a 210 x 297 mm
// sheet gives (1000 / 210) x 297 x 1.2 = 4 x 297 x 1.2 = 1425; actual size at 96
// dots per inch draws 3 whole pixels per millimetre while the page is 793 wide.
TEST(PreviewPageTest, ZoomsGiveThePreviewsFiguresAndFollowTheWindowOnlyWhenChosenAgain)
{
    CPreviewPageWnd page(nullptr);
    page.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    page.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    page.resize(1000, 700);
    page.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(page.viewport()->size(), QSize(1000, 700));
    ASSERT_EQ(page.viewport()->logicalDpiX(), 96) << "the figures below are those of a 96 dpi screen";
    ASSERT_EQ(page.viewport()->logicalDpiY(), 96);
    page.SetFilled(SheetSize{210, 297}, 1);

    EXPECT_EQ(page.Zoom(), PreviewActualSize);
    EXPECT_EQ(page.PageSizeInPixels(), QSize(793, 1122));
    EXPECT_EQ(page.DrawingScale(), QSizeF(3, 3));
    // Ranges: the page and a screen inch across; the page, half an inch and 20 pixels down.
    EXPECT_EQ(page.horizontalScrollBar()->maximum(), 0); // 889 fits in 1000
    EXPECT_EQ(page.verticalScrollBar()->maximum(), 1122 + 48 + 20 - 700 + 1);

    page.SetZoom(PreviewFitWidth);
    EXPECT_EQ(page.PageSizeInPixels(), QSize(1000, 1425));
    EXPECT_DOUBLE_EQ(page.DrawingScale().width(), 1005 / 210.0);
    EXPECT_EQ(page.verticalScrollBar()->maximum(), 1425 + 48 + 20 - 700 + 1);

    page.SetZoom(PreviewFitHeight);
    EXPECT_EQ(page.PageSizeInPixels(), QSize(int(700 / 297 * 210 * 1.2), 700)); // 2 x 210 x 1.2 = 504
    EXPECT_DOUBLE_EQ(page.DrawingScale().height(), 705 / 297.0);

    // A resize keeps the page's size and puts both bars back at the top.
    page.SetZoom(PreviewFitWidth);
    page.verticalScrollBar()->setValue(100);
    page.resize(800, 700);
    QCoreApplication::processEvents();
    EXPECT_EQ(page.PageSizeInPixels(), QSize(1000, 1425));
    EXPECT_DOUBLE_EQ(page.DrawingScale().width(), 1005 / 210.0);
    EXPECT_EQ(page.verticalScrollBar()->value(), 0);
    // Chosen again, the fit takes the new width: (800 / 210) x 297 x 1.2 = 1069.
    page.SetZoom(PreviewFitWidth);
    EXPECT_EQ(page.PageSizeInPixels(), QSize(800, 1069));
}

TEST_P(ReportPreviewTest, ThePreviewPagesZoomsScrollsAndPrintsTheFilledPages)
{
    CPrintPreviewDlg dialog(nullptr, ItemPagesRequest(200));
    dialog.resize(1400, 1000);
    dialog.show();
    CPreviewPageWnd &page = *dialog.PageWindow();
    // Until the fill reports: the default sheet and the waiting text.
    EXPECT_FALSE(page.Filled());
    EXPECT_EQ(page.Sheet().Width, 210);
    EXPECT_EQ(page.Sheet().Height, 290);
    grabToPng(&dialog, QStringLiteral("preview-waiting"));

    ASSERT_TRUE(waitUntil([&] { return page.Filled(); })) << "the preview was never filled";
    EXPECT_EQ(dialog.PageCount(), 3);
    EXPECT_EQ(dialog.PageLabelText(), QStringLiteral("第1页 / 共3页"));
    const auto enabled = [&] {
        QList<bool> states;
        for (int id : {PreviewCommand::First, PreviewCommand::Previous, PreviewCommand::GoTo, PreviewCommand::Next,
                       PreviewCommand::Last})
            states << dialog.Command(id)->isEnabled();
        return states;
    };
    EXPECT_EQ(enabled(), (QList<bool>{false, false, true, true, true}));

    // Fit width: the page is the client's width; the EAN-13 reads back.
    dialog.OnCommand(PreviewCommand::FitWidth);
    const int client = page.viewport()->width();
    EXPECT_EQ(page.PageSizeInPixels(), QSize(client, int(client / 210 * 290 * 1.2)));
    EXPECT_DOUBLE_EQ(page.DrawingScale().width(), (client + 5) / 210.0);
    QCoreApplication::processEvents();
    const QString first = grabToPng(&dialog, QStringLiteral("preview-page1-fit-width"));
    EXPECT_EQ(DecodeBarcodes(first), QStringList{kEan13});

    dialog.OnCommand(PreviewCommand::Next);
    EXPECT_EQ(dialog.PageLabelText(), QStringLiteral("第2页 / 共3页"));
    EXPECT_EQ(enabled(), (QList<bool>{true, true, true, true, true}));
    dialog.OnCommand(PreviewCommand::Last);
    EXPECT_EQ(dialog.PageLabelText(), QStringLiteral("第3页 / 共3页"));
    EXPECT_EQ(enabled(), (QList<bool>{true, true, true, false, false}));
    ASSERT_TRUE(page.LoadedPage());
    EXPECT_EQ(page.LoadedPage()->PageNumber, 3);
    grabToPng(&dialog, QStringLiteral("preview-page3-fit-width"));
    dialog.OnCommand(PreviewCommand::Previous);
    EXPECT_EQ(dialog.CurrentPage(), 2);
    dialog.OnCommand(PreviewCommand::First);
    EXPECT_EQ(dialog.CurrentPage(), 1);

    // Actual size: the page from the screen's dots per inch.
    dialog.OnCommand(PreviewCommand::ActualSize);
    const int dpi = page.viewport()->logicalDpiX();
    EXPECT_EQ(page.PageSizeInPixels().width(), int(dpi * 0.03937007874015748 * 210));
    grabToPng(&dialog, QStringLiteral("preview-page1-actual"));

    // A wheel notch down scrolls three lines of 15 pixels; a resize goes back to the top.
    const QPointF inside(page.viewport()->width() / 2.0, page.viewport()->height() / 2.0);
    QWheelEvent wheel(inside, page.viewport()->mapToGlobal(inside), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(page.viewport(), &wheel);
    EXPECT_EQ(page.verticalScrollBar()->value(), 45);
    dialog.resize(1300, 900);
    QCoreApplication::processEvents();
    EXPECT_EQ(page.verticalScrollBar()->value(), 0);

    // Fit height follows the window when it is chosen again.
    dialog.OnCommand(PreviewCommand::FitHeight);
    const int tall = page.viewport()->height();
    EXPECT_EQ(page.PageSizeInPixels(), QSize(int(tall / 290 * 210 * 1.2), tall));
    dialog.resize(1300, 700);
    QCoreApplication::processEvents();
    EXPECT_EQ(page.PageSizeInPixels().height(), tall);
    EXPECT_DOUBLE_EQ(page.DrawingScale().height(), (tall + 5) / 290.0);
    dialog.OnCommand(PreviewCommand::FitHeight);
    EXPECT_EQ(page.PageSizeInPixels().height(), page.viewport()->height());
    EXPECT_LT(page.PageSizeInPixels().height(), tall);
    grabToPng(&dialog, QStringLiteral("preview-page1-fit-height"));

    // 打印: the filled pages, as one PDF job when there is no printer.
    QFile::remove(printedPdf());
    UserSteps user({acceptPrintDialog});
    dialog.OnCommand(PreviewCommand::Print);
    EXPECT_TRUE(user.done());
    EXPECT_EQ(dialog.PrintedPages(), 3);
    const QString text = PdfText(printedPdf());
    EXPECT_EQ(text.count(u'\f'), 3) << "three pages";
    EXPECT_TRUE(PdfPageSize(printedPdf()).startsWith(QStringLiteral("595 x 822"))) << "the report's 210 x 290 mm";
    for (const QString &expected : {QStringLiteral("订单明细表"), QStringLiteral("第1页"), QStringLiteral("第3页"),
                                    QStringLiteral("共3页"), QStringLiteral("本页合计"), QStringLiteral("产品28")})
        EXPECT_TRUE(text.contains(expected)) << qPrintable(expected);

    // 退出 ends it; the run's rows go with the window.
    const qint64 rows = reportRows();
    EXPECT_EQ(rows, 3);
    dialog.OnCommand(PreviewCommand::Exit);
    EXPECT_FALSE(dialog.isVisible());
}

// Printed to a PDF file the disk cannot take whole: no pages count as printed,
// the user is told in the system's words, and no cut file is left where the
// print goes.
TEST_P(ReportPreviewTest, APrintTheDiskCannotTakeWholeIsNoPrint)
{
    FullFolder userData(64 * 1024, platform::programPath(QStringLiteral("UserData")));
    VESK_REQUIRE_FULL_FOLDER(userData);
    ASSERT_TRUE(userData.Fill(4096));
    CPrintPreviewDlg dialog(nullptr, ItemPagesRequest(200));
    dialog.show();
    ASSERT_TRUE(waitUntil([&] { return dialog.PageWindow()->Filled(); }));
    UserSteps user({acceptPrintDialog});
    dialog.OnCommand(PreviewCommand::Print);
    EXPECT_TRUE(user.done());
    EXPECT_EQ(dialog.PrintedPages(), 0);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("打印失败:无法写入文件%1(打印的PDF文件不完整)")
                                             .arg(QDir::toNativeSeparators(printedPdf()))});
    EXPECT_EQ(userData.entries(), QStringList());
}

// A 17 mm cell is narrower than an EAN-13 can be read at: the printed symbol
// keeps the smallest readable module, in whole printer pixels, centred on the
// cell, and reads back from the PDF at 200 dpi.
TEST_P(ReportPreviewTest, ANarrowBarcodeCellPrintsASymbolThatReadsAt200Dpi)
{
    auto design = ItemPagesDesign();
    CReportBand &header = *design->Band(0);
    CReportCell *barcode = nullptr;
    for (qsizetype i = 0; i < header.CellCount(); ++i)
        barcode = header.Cell(i)->CellKind == ReportCellKind::Barcode ? header.Cell(i) : barcode;
    ASSERT_NE(barcode, nullptr);
    barcode->Rect.left = 14000;
    barcode->Rect.right = 15700;
    storeReport(202, *design);

    CPrintPreviewDlg dialog(nullptr, ItemPagesRequest(202));
    dialog.show();
    ASSERT_TRUE(waitUntil([&] { return dialog.PageWindow()->Filled(); }));
    QFile::remove(printedPdf());
    UserSteps user({acceptPrintDialog});
    dialog.OnCommand(PreviewCommand::Print);
    EXPECT_TRUE(user.done());
    ASSERT_EQ(dialog.PrintedPages(), 3);
    const QString png = PdfPageToPng(printedPdf(), 1, 200, QDir::temp().filePath(QStringLiteral("vesk-barcode-17mm")));
    ASSERT_FALSE(png.isEmpty());
    EXPECT_EQ(DecodeBarcodes(png), QStringList{kEan13});
    dialog.OnCommand(PreviewCommand::Exit);
}

TEST_P(ReportPreviewTest, ThePreviewsRowsGoWithItAndPrintingClampsItsRange)
{
    {
        CPrintPreviewDlg dialog(nullptr, ItemPagesRequest(200));
        ASSERT_TRUE(waitUntil([&] { return dialog.PageWindow()->Filled(); }));
        ASSERT_NE(dialog.RunId(), 0);
        EXPECT_EQ(reportRows(dialog.RunId()), 3);
        ReportTable table;
        ASSERT_TRUE(table.Open(database->connectionString())) << qPrintable(table.Error());
        // Pages 2 to 9 of a three-page run: pages 2 and 3.
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("range.pdf"));
        {
            QPdfWriter pdf(path);
            pdf.setPageSize(QPageSize(QSizeF(210, 290), QPageSize::Millimeter));
            pdf.setPageMargins(QMarginsF());
            EXPECT_EQ(RenderReportPages(pdf, table, ReportRun{dialog.RunId(), 3, {}}, 2, 9), 2);
        }
        const QString text = PdfText(path);
        EXPECT_EQ(text.count(u'\f'), 2);
        EXPECT_TRUE(text.contains(QStringLiteral("第2页")));
        EXPECT_TRUE(text.contains(QStringLiteral("第3页")));
        EXPECT_FALSE(text.contains(QStringLiteral("第1页")));
    }
    EXPECT_EQ(reportRows(), 0);
}

// A run of more pages than a 16-bit number holds: the pages from 32,768 on are
// stored under their own numbers, and the preview and printing find them.
TEST_P(ReportPreviewTest, PagesPast32767KeepTheirNumbersInPreviewAndPrint)
{
    constexpr int kPages = 32770;
    ReportTable table;
    ASSERT_TRUE(table.Open(database->connectionString())) << qPrintable(table.Error());
    const qint32 runId = table.NewRunId();
    ASSERT_NE(runId, 0) << qPrintable(table.Error());
    const bool written = table.WritePages(runId, [](const std::function<bool(const CReportBand &)> &write) {
        for (int n = 1; n <= kPages; ++n) {
            CReportBand page;
            page.PageNumber = n;
            auto cell = std::make_unique<CReportCell>();
            cell->CellKind = ReportCellKind::PageNumber;
            cell->Rect = ReportRect{1000, -1000, 9000, -2000};
            cell->ValueText = QStringLiteral("第%1页").arg(n);
            page.AddCell(std::move(cell));
            if (!write(page))
                return false;
        }
        return true;
    });
    ASSERT_TRUE(written) << qPrintable(table.Error());
    EXPECT_EQ(table.CountPages(runId), kPages);

    // The preview: each page of the run under its own number.
    CPreviewPageWnd preview(nullptr);
    preview.SetFilled(SheetSize{210, 290}, kPages);
    for (const int n : {32767, 32768, kPages}) {
        preview.LoadPreviewPage(table, runId, n);
        ASSERT_NE(preview.LoadedPage(), nullptr) << n;
        EXPECT_EQ(preview.LoadedPage()->PageNumber, n);
        ASSERT_EQ(preview.LoadedPage()->CellCount(), 1);
        EXPECT_EQ(preview.LoadedPage()->Cell(0)->ValueText, QStringLiteral("第%1页").arg(n));
    }

    // Printing the last four pages prints four.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("last.pdf"));
    {
        QPdfWriter pdf(path);
        pdf.setPageSize(QPageSize(QSizeF(210, 290), QPageSize::Millimeter));
        pdf.setPageMargins(QMarginsF());
        EXPECT_EQ(RenderReportPages(pdf, table, ReportRun{runId, kPages, {}}, kPages - 3, kPages), 4);
    }
    const QString text = PdfText(path);
    EXPECT_EQ(text.count(u'\f'), 4);
    for (int n = kPages - 3; n <= kPages; ++n)
        EXPECT_TRUE(text.contains(QStringLiteral("第%1页").arg(n))) << n;
    EXPECT_TRUE(table.DeleteRun(runId));
    EXPECT_EQ(reportRows(), 0);
}

TEST_P(ReportPreviewTest, AOnePageReportHasNoPagingAndASheetWithoutSizeIsTheDefaultSheet)
{
    CSendData twoItems = ItemPagesRequest(200);
    twoItems.Text10 = QStringLiteral("select ItemID,Product as \"Product\",Qty,Price from items where ItemID<=2");
    {
        CPrintPreviewDlg dialog(nullptr, twoItems);
        ASSERT_TRUE(waitUntil([&] { return dialog.PageWindow()->Filled(); }));
        EXPECT_EQ(dialog.PageLabelText(), QStringLiteral("第1页 / 共1页"));
        for (int id : {PreviewCommand::First, PreviewCommand::Previous, PreviewCommand::GoTo, PreviewCommand::Next,
                       PreviewCommand::Last})
            EXPECT_FALSE(dialog.Command(id)->isEnabled()) << id;
    }

    std::unique_ptr<CReportPage> design = ItemPagesDesign();
    design->PageWidth = 0;
    design->PageHeight = 0;
    storeReport(202, *design);
    twoItems.Number1 = 202;
    CPrintPreviewDlg dialog(nullptr, twoItems);
    dialog.resize(900, 700);
    dialog.show();
    CPreviewPageWnd &page = *dialog.PageWindow();
    ASSERT_TRUE(waitUntil([&] { return page.Filled(); }));
    EXPECT_EQ(page.Sheet().Width, 210);
    EXPECT_EQ(page.Sheet().Height, 290);
    for (int id : {PreviewCommand::FitWidth, PreviewCommand::FitHeight, PreviewCommand::ActualSize}) {
        dialog.OnCommand(id);
        EXPECT_GT(page.DrawingScale().width(), 0);
        EXPECT_GT(page.PageSizeInPixels().width(), 0);
    }
    grabToPng(&dialog, QStringLiteral("preview-default-sheet"));
}

TEST_P(ReportPreviewTest, AFailedFillIsToldAndClosesThePreview)
{
    CPrintPreviewDlg dialog(nullptr, ItemPagesRequest(999));
    dialog.show();
    ASSERT_TRUE(waitUntil([&] { return !dialog.isVisible(); })) << "the preview still waits";
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("报表处理失败:"))) << qPrintable(boxes.last().text);
}

// A design that does not read is said, on each engine, locally and through the
// server, rather than filled as a blank report.
TEST_P(ReportPreviewTest, ADamagedDesignIsSaidInsteadOfABlankReport)
{
    std::unique_ptr<CDlgFile> tall = ReportPageToDesign(*ItemPagesDesign());
    tall->Child(1)->Top = -2147483000;
    tall->Child(1)->Height = -5000;
    storeNode(201, 1, 4, QStringLiteral("坏报表"), ObjectToBytes(tall.get()));
    storeNode(202, 1, 4, QStringLiteral("碎报表"), QByteArray("not an archive"));
    for (const bool network : {false, true}) {
        useMode(network);
        for (const int node : {201, 202}) {
            SCOPED_TRACE(QStringLiteral("node %1 %2").arg(node).arg(network ? "network" : "local").toStdString());
            boxes.clear();
            CPrintPreviewDlg dialog(nullptr, ItemPagesRequest(node));
            dialog.show();
            ASSERT_TRUE(waitUntil([&] { return !dialog.isVisible(); })) << "the preview still waits";
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_EQ(boxes.last().text, QStringLiteral("报表处理失败:\r\n报表的设计数据已损坏,无法打开!"));
        }
    }
}

// A panel over the items whose node holds the report (and a second one).
class PanelReportTest : public ReportPreviewTest {
protected:
    static constexpr int kPanelNode = 300;

    void SetUp() override
    {
        ReportPreviewTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        auto design = PanelDesign(QSize(480, 300), QStringLiteral("明细"), kItemList, 2);
        design->Str3 = QStringLiteral("select ItemID,OrderID,Product as \"Product\",Qty,Price from items order by ItemID");
        design->Str4 = QStringLiteral("items");
        // Result documents name their columns in capitals.
        design->Str5 = QStringLiteral("ITEMID");
        AddControl(*design, 3, {20, 20, 200, 22}, QStringLiteral("PRODUCT"));
        CADOConnection db;
        ASSERT_TRUE(db.Open(database->connectionString())) << qPrintable(db.GetLastErrorText());
        ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{kPanelNode, 0, QStringLiteral("明细"), 2, 0}, design.get()));
        exec(QStringLiteral("update model set ParentID=%1 where ID=200").arg(kPanelNode));
        std::unique_ptr<CReportPage> other = ItemPagesDesign();
        storeReport(201, *other, kPanelNode);
        RegisterPanelReports();
    }

    void TearDown() override
    {
        SetPanelReportPreview(nullptr);
        SetPanelReportPrinter(nullptr);
        ReportPreviewTest::TearDown();
    }

    // Picks the entry from the report menu as it pops up, noting the entries.
    UserSteps::Step pickReport(const QString &name)
    {
        return [this, name] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return false;
            for (QAction *action : menu->actions()) {
                menuEntries << action->text();
                if (action->text() == name)
                    menu->setActiveAction(action);
            }
            QTest::keyClick(menu, Qt::Key_Return);
            return true;
        };
    }

    QStringList menuEntries;
};
VESK_SERVER_TEST_SUITE(PanelReportTest);

TEST_P(PanelReportTest, ThePreviewCommandOffersThePanelsReportsAndPreviewsTheChosenOne)
{
    for (const bool network : {false, true}) {
        SCOPED_TRACE(network ? "network" : "local");
        useMode(network);
        CMyLog dialog;
        dialog.SetNodeID(kPanelNode);
        ASSERT_TRUE(dialog.OnInitDialog());
        ASSERT_TRUE(waitUntil([&] { return dialog.CurrentKeyValue == QLatin1String("1"); }));
        EXPECT_EQ(dialog.GetControlValue(QStringLiteral("PRODUCT")), QStringLiteral("产品1"));

        menuEntries.clear();
        QString label, picture;
        UserSteps user({pickReport(QStringLiteral("报表200")), [&] {
                            auto *preview = dynamic_cast<CPrintPreviewDlg *>(QApplication::activeModalWidget());
                            if (!preview || !preview->PageWindow()->Filled())
                                return false;
                            label = preview->PageLabelText();
                            preview->resize(1400, 1000);
                            preview->OnCommand(PreviewCommand::FitWidth);
                            QCoreApplication::processEvents();
                            picture = grabToPng(preview, QStringLiteral("panel-preview-%1").arg(network));
                            preview->OnCommand(PreviewCommand::Exit);
                            return true;
                        }});
        ControlCommandRecord command;
        EXPECT_EQ(SendDataChange(&dialog, CMD_PRINT_PREVIEW, &command), 1);
        EXPECT_TRUE(user.done());
        EXPECT_EQ(menuEntries, (QStringList{QStringLiteral("报表200"), QStringLiteral("报表201")}));
        EXPECT_EQ(label, QStringLiteral("第1页 / 共3页"));
        EXPECT_EQ(DecodeBarcodes(picture), QStringList{kEan13});
        EXPECT_EQ(reportRows(), 0) << "the preview's rows went with it";
        EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'\n'));
    }
}

TEST_P(PanelReportTest, ThePrintCommandPrintsTheChosenReport)
{
    CMyLog dialog;
    dialog.SetNodeID(kPanelNode);
    ASSERT_TRUE(dialog.OnInitDialog());
    QFile::remove(printedPdf());
    UserSteps user({pickReport(QStringLiteral("报表200")), acceptPrintDialog});
    ControlCommandRecord command;
    EXPECT_EQ(SendDataChange(&dialog, CMD_PRINT, &command), 1);
    EXPECT_TRUE(user.done());
    const QString text = PdfText(printedPdf());
    EXPECT_EQ(text.count(u'\f'), 3);
    for (const QString &expected : {QStringLiteral("订单明细表"), QStringLiteral("第2页"), QStringLiteral("共3页"),
                                    QStringLiteral("产品1"), QStringLiteral("本页合计")})
        EXPECT_TRUE(text.contains(expected)) << qPrintable(expected);
    EXPECT_EQ(reportRows(), 0);

    // A panel without reports says so.
    dialog.NodeID = 999;
    EXPECT_EQ(SendDataChange(&dialog, CMD_PRINT_PREVIEW, &command), 0);
    EXPECT_TRUE(boxes.contains(QStringLiteral("当前对话框下无报表可显示")));
}

// A print started while the panel's look-up of another record is on its way, the
// report printing the panel's record (its rows by the record's key). Before, the
// report was described with the record still on show (key 1) and printed it, while
// the panel then showed record 2. Now the print goes once the look-up is in, and
// prints the record the panel shows.
TEST_P(PanelReportTest, APrintStartedWhileALookUpTravelsPrintsTheRecordShownThen)
{
    std::unique_ptr<CReportPage> keyed = ItemPagesDesign();
    for (qsizetype i = 0; i < keyed->BandCount(); ++i)
        if (keyed->Band(i)->BandSource == kItemList)
            keyed->Band(i)->KeySwitch = 1;
    storeReport(203, *keyed, kPanelNode);
    useMode(true);
    CMyLog dialog;
    dialog.SetNodeID(kPanelNode);
    ASSERT_TRUE(dialog.OnInitDialog());
    ASSERT_TRUE(waitUntil([&] { return dialog.CurrentKeyValue == QLatin1String("1"); }));
    QFile::remove(printedPdf());
    boxes.clear();
    UserSteps user({acceptPrintDialog});
    QString keyPrinted;
    {
        ReplyHold hold;
        hold.Arm(ReplyHold::kRequestSent, [&] {
            hold.Release();
            ControlCommandRecord print;
            print.value = QStringLiteral("203");
            EXPECT_EQ(SendDataChange(&dialog, CMD_PRINT, &print), 1);
            keyPrinted = dialog.CurrentKeyValue;
        });
        ControlCommandRecord lookUp;
        lookUp.value = QStringLiteral("ITEMID=2");
        EXPECT_EQ(SendDataChange(&dialog, CMD_FUZZY_FILTER, &lookUp), 1);
        ASSERT_TRUE(waitUntil([&] { return !keyPrinted.isEmpty(); }));
        ASSERT_TRUE(waitUntil([] { return RequestWorkerCount() == 0; }));
    }
    EXPECT_TRUE(user.done());
    EXPECT_EQ(dialog.CurrentKeyValue, QStringLiteral("2"));
    EXPECT_EQ(keyPrinted, QStringLiteral("2"));
    const QString text = PdfText(printedPdf());
    EXPECT_TRUE(text.contains(QStringLiteral("产品2"))) << qPrintable(text);
    EXPECT_FALSE(text.contains(QStringLiteral("产品1"))) << qPrintable(text);
    EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'\n'));
}

// "打印" naming a report prints that report, on the client's own database and
// through the server; one that names no report prints nothing and says so.
TEST_P(PanelReportTest, ThePrintCommandPrintsTheReportItNames)
{
    for (const bool network : {false, true}) {
        SCOPED_TRACE(network ? "network" : "local");
        useMode(network);
        CMyLog dialog;
        dialog.SetNodeID(kPanelNode);
        ASSERT_TRUE(dialog.OnInitDialog());
        QFile::remove(printedPdf());
        boxes.clear();
        UserSteps user({acceptPrintDialog});
        ControlCommandRecord command;
        command.value = QStringLiteral("201");
        EXPECT_EQ(SendDataChange(&dialog, CMD_PRINT, &command), 1);
        EXPECT_TRUE(user.done());
        const QString text = PdfText(printedPdf());
        EXPECT_EQ(text.count(u'\f'), 3);
        for (const QString &expected : {QStringLiteral("订单明细表"), QStringLiteral("第2页"), QStringLiteral("产品1")})
            EXPECT_TRUE(text.contains(expected)) << qPrintable(expected);
        EXPECT_EQ(reportRows(), 0);
        EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'\n'));

        QFile::remove(printedPdf());
        command.value = QStringLiteral("999");
        EXPECT_EQ(SendDataChange(&dialog, CMD_PRINT, &command), 0);
        EXPECT_FALSE(QFile::exists(printedPdf()));
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("报表处理失败:"))) << qPrintable(boxes.last().text);
    }
}

} // namespace
} // namespace vesk::test
