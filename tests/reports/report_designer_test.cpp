// The report designer on each engine: a report node opened as the node
// buttons open it, the default design of a node without one, saving and
// reading back (locally and through the application server), a failed save,
// the question on closing, and a change made in the designer that the print
// preview shows.
#include "barcode_reader.h"
#include "canvas_mouse.h"
#include "designer_readings.h"
#include "report_designer_fixture.h"

#include "core/dlg_file.h"
#include "core/object_encoding.h"
#include "platform/program_folder.h"
#include "reports/designer/band_property_dlg.h"
#include "reports/designer/cell_input.h"
#include "reports/designer/cell_property_dlg.h"
#include "reports/model/report_design.h"
#include "reports/designer/report_band_layout.h"
#include "reports/designer/report_designer_commands.h"
#include "reports/designer/report_frm.h"
#include "reports/designer/report_view.h"
#include "reports/preview/print_preview_dlg.h"
#include "runtime/control_type_code.h"
#include "support/event_wait.h"
#include "support/grab_png.h"
#include "support/panel_designs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPrintDialog>
#include <QRadioButton>
#include <QRegularExpression>
#include <QListWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>

namespace vesk::test {
namespace {

bool IsModelWrite(const CSendData &request)
{
    return request.Command == RequestCommand::UpdateRow && request.TableName == QStringLiteral("MODEL");
}

bool IsRightsTypeWrite(const CSendData &request)
{
    return request.Command == RequestCommand::Query && request.SqlText.startsWith(QStringLiteral("update UserFuction"));
}

// The band list row of a kind in the open band dialog.
int EntryRow(const CBandPropertyDlg &dialog, qint32 kind)
{
    for (int row = 0; row < dialog.BandList->count(); ++row)
        if (CBandPropertyDlg::EntryKind(dialog.BandList->item(row)) == kind)
            return row;
    return -1;
}

// The three-page item report with its bands laid out on the canvas as the
// designer lays them: margin to margin, stacked from the top margin.
std::unique_ptr<CReportPage> DesignedItemPages()
{
    std::unique_ptr<CReportPage> page = ItemPagesDesign();
    QList<qint32> order;
    for (qsizetype i = 0; i < page->BandCount(); ++i) {
        CReportBand &band = *page->Band(i);
        band.Rect = NewDesignBand(*page, band.BandKind, band.BandHeight)->Rect;
        order << band.BandKind;
    }
    StackBands(*page, order);
    return page;
}

class ReportDesignerFrameTest : public ReportDesignerTest {
protected:
    void addRightsRow(int nodeId)
    {
        exec(QStringLiteral("insert into UserFuction(ID,ParentID,NodeName,NodeType,GroupName) "
                            "values(%1,1,'报表',0,'管理员')")
                 .arg(nodeId));
    }
};
VESK_SERVER_TEST_SUITE(ReportDesignerFrameTest);

TEST_P(ReportDesignerFrameTest, NodesWithoutAReportDesignOpenOnTheFourDefaultBands)
{
    storeNode(300, 1, 4, QStringLiteral("新报表"), QByteArray());
    storeNode(301, 1, 2, QStringLiteral("窗口"), ObjectToBytes(ReportPageToDesign(*SampleReportDesign()).get()));
    for (const int node : {300, 301, 399}) {
        SCOPED_TRACE(node);
        CReportFrm *frame = open(node, 7);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->windowTitle(), QStringLiteral("报表设计"));
        EXPECT_TRUE(frame->isMaximized());
        const CReportView &view = *frame->GetView();
        EXPECT_EQ(view.NodeId, node);
        EXPECT_EQ(view.SourceNodeId, 7);
        EXPECT_EQ(view.Modified, 0);
        EXPECT_EQ(view.ScrollSizes(), QSize(22000, 30700));
        ASSERT_TRUE(view.Page);
        const CReportPage &page = *view.Page;
        EXPECT_EQ(BandKinds(page), (QList<qint32>{1, 2, 3, 6}));
        const QList<ReportRect> rects{{2000, -2000, 19000, -3600},
                                      {2000, -3600, 19000, -4400},
                                      {2000, -4400, 19000, -5200},
                                      {2000, -5200, 19000, -6000}};
        for (int b = 0; b < 4; ++b) {
            EXPECT_EQ(page.Band(b)->Rect, rects[b]) << "band " << b;
            EXPECT_EQ(page.Band(b)->CellCount(), 0);
        }
        EXPECT_EQ(page.Band(0)->BandHeight, 16);
        EXPECT_EQ(page.Band(3)->BandHeight, 8);
    }
    EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'|'));

    // Toolbar 246 in its order; 退出系统 has no handler in the designer and stands greyed.
    QToolBar *bar = frames.last()->ToolBar();
    QStringList tips;
    QList<int> enabled;
    for (QAction *action : bar->actions()) {
        tips << action->toolTip();
        if (action->isEnabled())
            enabled << action->data().toInt();
    }
    EXPECT_EQ(tips.size(), 19);
    EXPECT_EQ(tips.first(), QStringLiteral("报表属性"));
    EXPECT_EQ(tips[12], QStringLiteral("插入单元格"));
    EXPECT_EQ(tips.last(), QStringLiteral("退出系统"));
    EXPECT_EQ(enabled.size(), 18);
    EXPECT_FALSE(enabled.contains(ID_REPORT_EXIT_SYSTEM));
}

// A stored design that does not read (not an archive, or lengths no report
// can have) is said and opens nothing that could be saved over it.
TEST_P(ReportDesignerFrameTest, ADamagedDesignIsSaidAndOpensNoDesigner)
{
    storeNode(302, 1, 4, QStringLiteral("坏报表"), QByteArray("not an archive"));
    std::unique_ptr<CDlgFile> wide = ReportPageToDesign(*SampleReportDesign());
    wide->Child(0)->Left = 2147483000;
    wide->Child(0)->Width = 2000;
    storeNode(303, 1, 4, QStringLiteral("宽报表"), ObjectToBytes(wide.get()));
    for (const int node : {302, 303}) {
        SCOPED_TRACE(node);
        boxes.clear();
        EXPECT_EQ(open(node, 7), nullptr);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, QStringLiteral("报表的设计数据已损坏,无法打开!"));
        EXPECT_EQ(boxes.last().caption, QStringLiteral("警告"));
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget *top : QApplication::topLevelWidgets())
        EXPECT_FALSE(dynamic_cast<CReportFrm *>(top) && top->isVisible());
}

// A report node that could not be read is said so and opens nothing either: the
// default design of a new report, saved, would overwrite the stored one.
TEST_P(ReportDesignerFrameTest, AFailedReadIsSaidAndOpensNoDesigner)
{
    useLocal();
    storeReport(304, *SampleReportDesign());
    const QByteArray before = DesignBytes(*storedPage(304));
    recordRequests();
    executor->failWhen = [](const CSendData &request) {
        return request.Command == RequestCommand::Query && request.SqlText.contains(QStringLiteral("from model"));
    };
    boxes.clear();
    EXPECT_EQ(open(304, 7), nullptr);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("报表的设计数据读取失败,无法打开!")});
    for (const auto &request : executor->requests)
        EXPECT_FALSE(IsModelWrite(*request));
    executor->failWhen = {};
    EXPECT_EQ(DesignBytes(*storedPage(304)), before);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget *top : QApplication::topLevelWidgets())
        EXPECT_FALSE(dynamic_cast<CReportFrm *>(top) && top->isVisible());
}

TEST_P(ReportDesignerFrameTest, ASavedDesignReadsBackTheSameLocallyAndThroughTheServer)
{
    for (const bool network : {false, true}) {
        SCOPED_TRACE(network ? "network" : "local");
        useMode(network);
        const int node = network ? 321 : 320;
        storeNode(node, 1, 0, QStringLiteral("报表"), QByteArray());
        addRightsRow(node);
        CReportFrm *frame = open(node);
        ASSERT_NE(frame, nullptr);
        CReportView &view = *frame->GetView();
        view.Page = SampleReportDesign();
        view.Modified = 1;
        const QByteArray expected = DesignBytes(*view.Page);

        boxes.clear();
        frame->CommandAction(ID_SAVE_REPORT)->trigger();
        frame->CommandAction(ID_SAVE_REPORT)->trigger();
        EXPECT_EQ(boxes.texts(), QStringList(2, QStringLiteral("保存成功!")));
        EXPECT_EQ(view.Modified, 0);
        EXPECT_EQ(modelNodeType(node), 4);
        EXPECT_EQ(rightsNodeType(node), 4);
        const std::unique_ptr<CReportPage> stored = storedPage(node);
        ASSERT_TRUE(stored);
        EXPECT_EQ(DesignBytes(*stored), expected);

        // Unchanged, the designer closes without a question; open again, it shows the same design.
        boxes.clear();
        EXPECT_TRUE(frame->close());
        EXPECT_EQ(boxes.count(), 0);
        CReportFrm *again = open(node);
        ASSERT_NE(again, nullptr);
        ASSERT_TRUE(again->GetView()->Page);
        EXPECT_EQ(DesignBytes(*again->GetView()->Page), expected);
        EXPECT_EQ(again->GetView()->ScrollSizes(), QSize(23000, 31000));
        again->resize(1000, 700);
        grabToPng(again, QStringLiteral("report-designer-sample"));

        // A design without bands is stored as a page without children.
        again->GetView()->Page = std::make_unique<CReportPage>();
        again->GetView()->OnCommand(ID_SAVE_REPORT);
        const std::unique_ptr<CReportPage> empty = storedPage(node);
        ASSERT_TRUE(empty);
        EXPECT_EQ(empty->BandCount(), 0);
        EXPECT_TRUE(again->close());
    }
}

TEST_P(ReportDesignerFrameTest, AFailedSaveKeepsTheDesignerOpenAndAFailedTypeUpdateIsTold)
{
    useLocal();
    storeReport(330, *SampleReportDesign());
    addRightsRow(330);
    recordRequests();
    CReportFrm *frame = open(330);
    ASSERT_NE(frame, nullptr);
    CReportView &view = *frame->GetView();
    const QByteArray before = DesignBytes(*view.Page);
    view.Page->Band(0)->BandHeight = 30;
    view.Modified = 1;

    // No: the designer closes and nothing is written.
    executor->requests.clear();
    boxes.answerWith(platform::IDNO);
    QPointer<CReportFrm> declined = frame;
    EXPECT_TRUE(frame->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(declined.isNull());
    for (const auto &request : executor->requests)
        EXPECT_FALSE(IsModelWrite(*request));

    // Yes, and the write fails: told, and the designer stays open and changed.
    frame = open(330);
    ASSERT_NE(frame, nullptr);
    frame->GetView()->Page->Band(0)->BandHeight = 30;
    frame->GetView()->Modified = 1;
    executor->failWhen = IsModelWrite;
    boxes.clear();
    boxes.answerWith(platform::IDYES);
    EXPECT_FALSE(frame->close());
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("数据已更改,需要保存吗"), QStringLiteral("保存新数据失败")}));
    EXPECT_EQ(boxes.boxes().first().caption, QStringLiteral("警告"));
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->GetView()->Modified, 1);
    EXPECT_EQ(DesignBytes(*storedPage(330)), before);
    EXPECT_EQ(modelNodeType(330), 4);

    // The design is written but the rights rows keep their type: told, and stored.
    executor->failWhen = IsRightsTypeWrite;
    boxes.clear();
    QPointer<CReportFrm> closing = frame;
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("数据已更改,需要保存吗"),
                                          QStringLiteral("报表已保存,但用户权限中的节点类型未能更新!")}));
    EXPECT_EQ(storedPage(330)->Band(0)->BandHeight, 30);
    EXPECT_EQ(rightsNodeType(330), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closing.isNull());
}

// A report node opens in the designer; a detail group is added and removed
// in the band dialog and the detail band made higher; the design is saved and
// read back the same; the print preview of the report shows the change.
TEST_P(ReportDesignerFrameTest, ADesignChangedInTheDesignerShowsInThePreview)
{
    useLocal();
    storeReport(200, *DesignedItemPages());
    {
        CPrintPreviewDlg before(nullptr, ItemPagesRequest(200));
        before.show();
        ASSERT_TRUE(waitUntil([&] { return before.PageWindow()->Filled(); }));
        EXPECT_EQ(before.PageLabelText(), QStringLiteral("第1页 / 共3页"));
        before.OnCommand(PreviewCommand::Exit);
    }

    CReportFrm *frame = open(200);
    ASSERT_NE(frame, nullptr);
    CReportView &view = *frame->GetView();
    frame->resize(1200, 900);
    grabToPng(frame, QStringLiteral("report-designer-items"));

    QList<qint32> kindsWithGroup;
    ModalDialogs<CBandPropertyDlg> user([&](CBandPropertyDlg &dialog) {
        // A group: entries after 明细尾, its detail band made by ticking 明细1.
        dialog.AddGroupButton->click();
        const int detail1 = EntryRow(dialog, 13);
        EXPECT_EQ(detail1, EntryRow(dialog, 4) + 2);
        if (detail1 >= 0)
            dialog.BandList->item(detail1)->setCheckState(Qt::Checked);
        kindsWithGroup = BandKinds(*dialog.Page);
        grabToPng(&dialog, QStringLiteral("band-properties-group"));
        // ... and removed again.
        dialog.DeleteGroupButton->click();
        EXPECT_EQ(EntryRow(dialog, 13), -1);
        // The detail band at 25 mm.
        dialog.BandList->setCurrentRow(EntryRow(dialog, 3));
        EXPECT_EQ(dialog.HeightEdit->text(), QStringLiteral("18"));
        dialog.HeightEdit->setText(QStringLiteral("25"));
        dialog.ApplyButton->click();
        dialog.OkButton()->click();
    });
    view.OnCommand(ID_BAND_PROPERTIES);
    ASSERT_EQ(user.count, 1);
    EXPECT_EQ(kindsWithGroup, (QList<qint32>{0, 3, 6, 13}));
    EXPECT_EQ(BandKinds(*view.Page), (QList<qint32>{0, 3, 6}));
    EXPECT_EQ(view.Modified, 1);
    const CReportBand &detail = *view.Page->Band(1);
    EXPECT_EQ(detail.BandHeight, 25);
    EXPECT_EQ(detail.Rect, (ReportRect{2000, -5000, 19000, -7500}));
    EXPECT_EQ(view.Page->Band(2)->Rect.top, -7500);

    boxes.answerWith(platform::IDYES);
    boxes.clear();
    const QByteArray saved = DesignBytes(*view.Page);
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("数据已更改,需要保存吗"), QStringLiteral("保存成功!")}));
    CReportFrm *again = open(200);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(DesignBytes(*again->GetView()->Page), saved);
    again->close();

    CPrintPreviewDlg after(nullptr, ItemPagesRequest(200));
    after.resize(1000, 900);
    after.show();
    ASSERT_TRUE(waitUntil([&] { return after.PageWindow()->Filled(); }));
    EXPECT_EQ(after.PageLabelText(), QStringLiteral("第1页 / 共4页"));
    after.OnCommand(PreviewCommand::FitWidth);
    QCoreApplication::processEvents();
    grabToPng(&after, QStringLiteral("report-designer-preview-after"));
    after.OnCommand(PreviewCommand::Exit);
}

// The item report is edited as a user edits it: a cell inserted into the
// page footer with the mouse, widened, aligned and given its text; the detail
// cells deleted and imported anew from the source panel with captions; the
// header's barcode made a Code 128. Saved, the filled report and its PDF show
// every edit.
TEST_P(ReportDesignerFrameTest, EditsMadeOnTheCanvasShowInTheFilledReportAndItsPdf)
{
    useLocal();
    storeReport(200, *DesignedItemPages());
    auto panel = PanelDesign(QSize(800, 600), QStringLiteral("明细窗口"), kItemList);
    panel->Str3 = ItemPagesRequest(200).Text10;
    storePanel(201, *panel);

    CReportFrm *frame = open(200, 201);
    ASSERT_NE(frame, nullptr);
    frame->resize(1300, 1000);
    CReportView &view = *frame->GetView();
    CReportBand &header = *view.Page->Band(0);
    CReportBand &detail = *view.Page->Band(1);
    CReportBand &footer = *view.Page->Band(2);
    ASSERT_EQ(footer.Rect, (ReportRect{2000, -6800, 19000, -8000}));
    CanvasMouse mouse(view);
    const auto click = [&](const CReportBand &band, qint32 x, qint32 y, Qt::KeyboardModifiers modifiers = {}) {
        mouse.click(band.Rect.left + x, band.Rect.top + y, modifiers);
    };
    const auto command = [&](int id) { frame->CommandAction(id)->trigger(); };
    boxes.answerWith(platform::IDYES);

    // Page footer: a new cell, its right edge dragged 25 mm on, then its top
    // and height those of "本页合计", and its text.
    command(ID_INSERT_CELL);
    click(footer, 12500, -200);
    ASSERT_EQ(footer.CellCount(), 3);
    CReportCell &added = *footer.Cell(2);
    EXPECT_EQ(added.Rect, (ReportRect{12500, -200, 14500, -1000}));
    mouse.drag(footer.Rect.left + 14450, footer.Rect.top - 600, 2500, 0); // from the right edge's strip
    EXPECT_EQ(added.Rect, (ReportRect{12500, -200, 17000, -1000}));
    click(footer, -1000, 1000); // off the cells: nothing marked
    click(footer, 13000, -500, Qt::ControlModifier);
    click(footer, 1000, -500, Qt::ControlModifier);
    ASSERT_EQ(view.Selection, (QList<CReportCell *>{&added, footer.Cell(0)}));
    command(ID_REPORT_ALIGN_TOP);
    command(ID_REPORT_SAME_HEIGHT);
    EXPECT_EQ(added.Rect, (ReportRect{12500, 0, 17000, -1200}));
    click(footer, 13000, -500);
    {
        ModalDialogs<CCellPropertyDlg> user([](CCellPropertyDlg &dialog) {
            EXPECT_EQ(dialog.KindBox->currentText(), QStringLiteral("文本"));
            dialog.NameEdit->setText(QStringLiteral("制表人:张三"));
            dialog.Look.HAlignButtons[0]->click();
            dialog.OkButton()->click();
        });
        command(ID_CELL_PROPERTIES);
        ASSERT_EQ(user.count, 1);
    }

    // The page total: the detail band's source and its field chosen, as the
    // imported cells below name it.
    click(footer, 9000, -500);
    {
        ModalDialogs<CCellPropertyDlg> user([](CCellPropertyDlg &dialog) {
            EXPECT_EQ(dialog.KindBox->currentText(), QStringLiteral("页合计"));
            EXPECT_EQ(Texts(dialog.SourceBox), QStringList{kItemList});
            // A cell without a source is given none until one is chosen.
            EXPECT_EQ(dialog.SourceBox->currentIndex(), -1);
            dialog.SourceBox->setCurrentIndex(0);
            dialog.OnSelChangeSource();
            dialog.FieldBox->setCurrentIndex(dialog.FieldBox->findText(QStringLiteral("QTY"), Qt::MatchFixedString));
            dialog.OnSelChangeField();
            dialog.OkButton()->click();
        });
        command(ID_CELL_PROPERTIES);
        ASSERT_EQ(user.count, 1);
    }
    EXPECT_EQ(footer.Cell(1)->FieldName.toUpper(), QStringLiteral("QTY"));

    // Detail: the four cells picked and deleted, then Product and Qty imported
    // with their captions.
    click(detail, -1000, 1000);
    for (const qint32 x : {500, 2500, 8500, 12500})
        click(detail, x, -900, Qt::ControlModifier);
    ASSERT_EQ(view.Selection.size(), 4);
    command(ID_DELETE_CELLS);
    ASSERT_EQ(detail.CellCount(), 0);
    {
        ModalDialogs<CCellInput> user([](CCellInput &dialog) {
            dialog.SourceBandBox->setCurrentIndex(dialog.SourceBandBox->findText(QStringLiteral("明细")));
            dialog.OnSelChangeSourceBand();
            dialog.SourceBox->setCurrentIndex(dialog.SourceBox->findText(kItemList));
            dialog.OnSelChangeSource();
            for (int row = 0; row < dialog.FieldList->count(); ++row) {
                const QString name = dialog.FieldList->item(row)->text().toUpper();
                if (name == QStringLiteral("PRODUCT") || name == QStringLiteral("QTY"))
                    dialog.FieldList->item(row)->setCheckState(Qt::Checked);
            }
            dialog.TargetBandBox->setCurrentIndex(dialog.TargetBandBox->findText(QStringLiteral("明细")));
            dialog.ImportTypeBox->setCurrentIndex(1);
            dialog.CaptionBox->setChecked(true);
            dialog.OkButton()->click();
        });
        command(ID_IMPORT_CELLS);
        ASSERT_EQ(user.count, 1);
    }
    ASSERT_EQ(detail.CellCount(), 4);
    EXPECT_EQ(detail.Cell(3)->Rect, (ReportRect{12750, 0, 17000, -800}));
    EXPECT_EQ(detail.Cell(3)->CellSource, kItemList);

    // Page header: the barcode becomes a Code 128 of its own text.
    click(header, 15000, -1000);
    ASSERT_EQ(view.CurrentCell, header.Cell(3));
    {
        ModalDialogs<CCellPropertyDlg> user([](CCellPropertyDlg &dialog) {
            EXPECT_EQ(dialog.BarcodeBox->currentText(), QStringLiteral("EAN-13"));
            dialog.BarcodeBox->setCurrentIndex(dialog.BarcodeBox->findText(QStringLiteral("Code 128")));
            dialog.OnSelChangeBarcode();
            dialog.NameEdit->setText(QStringLiteral("VESK53"));
            dialog.OkButton()->click();
        });
        command(ID_CELL_PROPERTIES);
        ASSERT_EQ(user.count, 1);
    }
    QCoreApplication::processEvents();
    grabToPng(frame, QStringLiteral("report-designer-edited"));

    boxes.clear();
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("数据已更改,需要保存吗"), QStringLiteral("保存成功!")}));

    CPrintPreviewDlg preview(nullptr, ItemPagesRequest(200));
    preview.resize(1000, 1300);
    preview.show();
    ASSERT_TRUE(waitUntil([&] { return preview.PageWindow()->Filled(); }));
    EXPECT_EQ(preview.PageLabelText(), QStringLiteral("第1页 / 共3页"));
    preview.OnCommand(PreviewCommand::FitWidth);
    QCoreApplication::processEvents();
    EXPECT_EQ(DecodeBarcodes(grabToPng(&preview, QStringLiteral("report-designer-edited-preview"))),
              QStringList{QStringLiteral("VESK53")});

    const QString pdf = platform::programPath(QStringLiteral("UserData\\报表打印.pdf"));
    QFile::remove(pdf);
    {
        ModalDialogs<QPrintDialog> printer([](QPrintDialog &dialog) { dialog.accept(); });
        preview.OnCommand(PreviewCommand::Print);
        ASSERT_EQ(printer.count, 1);
    }
    const QString text = PdfText(pdf);
    EXPECT_EQ(text.count(u'\f'), 3);
    EXPECT_EQ(text.count(QStringLiteral("制表人:张三")), 3) << "on every page";
    // A caption before each value, on every row.
    EXPECT_EQ(text.count(QStringLiteral("PRODUCT")), 28);
    EXPECT_EQ(text.count(QStringLiteral("QTY")), 28);
    EXPECT_TRUE(text.contains(QStringLiteral("产品28")));
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("本页合计\\s+42\\s")))) << "the first page's total";
    const QString page =
        PdfPageToPng(pdf, 1, 150, QDir::temp().filePath(QStringLiteral("vesk-dialogs/report-designer-edited-pdf")));
    EXPECT_EQ(DecodeBarcodes(page), QStringList{QStringLiteral("VESK53")});
    QFile::remove(page);
    preview.OnCommand(PreviewCommand::Exit);
}

} // namespace
} // namespace vesk::test
