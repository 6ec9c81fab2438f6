// The report properties dialog: the data sources it offers from the source
// panel's stored design (both engines), what "确定" writes back, the fields it
// refuses, and the designer fitting its bands to the new page.
#include "designer_readings.h"
#include "report_designer_fixture.h"

#include "core/dlg_file.h"
#include "core/request_command.h"
#include "grid/grid_ctrl.h"
#include "grid/grid_design.h"
#include "reports/designer/report_designer_commands.h"
#include "reports/designer/report_property_dlg.h"
#include "reports/designer/report_view.h"
#include "reports/model/report_design.h"
#include "runtime/control_type_code.h"
#include "support/grab_png.h"
#include "support/panel_designs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace vesk::test {
namespace {

// A grid as the designer stores it, through the grid's own writer. Its link
// mode, stored beside the grid type, is set apart from it on purpose.
CDlgFile &Grid(CDlgFile &parent, const QString &name, int gridType, int linkMode)
{
    CDlgFile &record = AddControl(parent, CONTROL_GRID, QRect(0, 0, 100, 100), name);
    CGridCtrl grid;
    grid.ControlName = name;
    grid.GridType = gridType;
    grid.LinkMode = linkMode;
    WriteGridDesign(grid, record);
    return record;
}

// A panel with a query, list and detail grids directly on it, on a tab page,
// in a tab control on that page and (not looked into) in a group box.
std::unique_ptr<CDlgFile> SourcePanel(bool withQuery)
{
    auto root = PanelDesign(QSize(800, 600), QStringLiteral("订单窗口"), QStringLiteral("订单"));
    if (withQuery)
        root->Str3 = QStringLiteral("select * from orders");
    Grid(*root, QStringLiteral("主表格"), 0, 1);
    Grid(*root, QStringLiteral("c"), 1, 2);
    Grid(*root, QStringLiteral("a"), 1, 0);
    AddControl(*root, CONTROL_EDIT, QRect(0, 0, 50, 20), QStringLiteral("编辑"));
    CDlgFile &group = AddControl(*root, CONTROL_GROUPBOX, QRect(0, 0, 200, 200), QStringLiteral("分组"));
    Grid(group, QStringLiteral("组内"), 1, 1);
    CDlgFile &tabs = AddControl(*root, CONTROL_TABCTRL, QRect(0, 0, 400, 300), QStringLiteral("标签"));
    CDlgFile &page = AddControl(tabs, CONTROL_TABPAGE, QRect(), QStringLiteral("页1"));
    Grid(page, QStringLiteral("B"), 1, 1);
    CDlgFile &inner = AddControl(page, CONTROL_TABCTRL, QRect(0, 0, 300, 200), QStringLiteral("内标签"));
    Grid(AddControl(inner, CONTROL_TABPAGE, QRect(), QStringLiteral("内页")), QStringLiteral("深"), 0, 2);
    Grid(*root, QStringLiteral("汇总"), 2, 1);
    return root;
}

class ReportPropertiesTest : public ReportDesignerTest {};
VESK_SERVER_TEST_SUITE(ReportPropertiesTest);

TEST_P(ReportPropertiesTest, TheSourcePanelsGridsAreOfferedAndTheChoicesWrittenBack)
{
    useLocal();
    storePanel(401, *SourcePanel(true));
    storePanel(402, *SourcePanel(false), 5);
    storePanel(403, *SourcePanel(true), 3);

    CReportPropertyDlg dialog;
    dialog.SourceNodeId = 401;
    dialog.MasterSource = QStringLiteral("主表格");
    dialog.DetailSources = QStringLiteral("c;a;无");
    dialog.show();
    EXPECT_EQ(dialog.ReportTypeBox->currentText(), QStringLiteral("清单报表"));
    EXPECT_EQ(dialog.WidthEdit->text(), QStringLiteral("210"));
    EXPECT_EQ(dialog.HeightEdit->text(), QStringLiteral("290"));
    for (QLineEdit *edit : {dialog.LeftEdit, dialog.RightEdit, dialog.TopEdit, dialog.BottomEdit})
        EXPECT_EQ(edit->text(), QStringLiteral("20"));
    EXPECT_EQ(Texts(dialog.MasterBox),
              (QStringList{QString(), QStringLiteral("订单"), QStringLiteral("主表格"), QStringLiteral("深")}));
    EXPECT_EQ(dialog.MasterBox->currentIndex(), 2);
    EXPECT_EQ(Texts(dialog.DetailList), (QStringList{QStringLiteral("a"), QStringLiteral("B"), QStringLiteral("c")}));
    EXPECT_EQ(Texts(dialog.DetailList, true), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
    grabToPng(&dialog, QStringLiteral("report-properties"));
    dialog.DetailList->item(1)->setCheckState(Qt::Checked);
    dialog.ReportTypeBox->setCurrentIndex(1);
    dialog.OkButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.MasterSource, QStringLiteral("主表格"));
    EXPECT_EQ(dialog.DetailSources, QStringLiteral("a;B;c"));
    EXPECT_EQ(dialog.ReportType, 1);

    // A master source that is no entry ("主表" only begins "主表格") selects none and
    // stays in the box, and "确定" keeps it; so does text typed without choosing
    // an entry.
    for (const QString &typed : {QString(), QStringLiteral("新的")}) {
        SCOPED_TRACE(typed.toStdString());
        CReportPropertyDlg other;
        other.SourceNodeId = 401;
        other.MasterSource = QStringLiteral("主表");
        other.show();
        EXPECT_EQ(other.MasterBox->currentIndex(), -1);
        EXPECT_EQ(other.MasterBox->currentText(), QStringLiteral("主表"));
        if (!typed.isEmpty())
            other.MasterBox->setEditText(typed);
        other.OkButton()->click();
        EXPECT_EQ(other.MasterSource, QStringLiteral("主表"));
        EXPECT_EQ(other.DetailSources, QString());
    }

    // A panel without a query is no master source; a node of another type offers nothing.
    const QList<std::pair<int, QStringList>> nodes{
        {402, {QString(), QStringLiteral("主表格"), QStringLiteral("深")}}, {403, {QString()}}, {-1, {QString()}}};
    for (const auto &[node, masters] : nodes) {
        SCOPED_TRACE(node);
        CReportPropertyDlg other;
        other.SourceNodeId = node;
        other.show();
        EXPECT_EQ(Texts(other.MasterBox), masters);
        EXPECT_EQ(other.MasterBox->currentIndex(), 0) << "an empty master source selects the empty entry";
        EXPECT_EQ(other.DetailList->count(), node == 402 ? 3 : 0);
    }
}

// The source panel cannot be read (the request fails, or its design does not
// decode): said so, the stored detail sources shown as they are and kept by
// "确定", never written as none.
TEST_P(ReportPropertiesTest, AFailedReadOfTheSourcePanelKeepsTheDetailSources)
{
    useLocal();
    storePanel(401, *SourcePanel(true));
    storeNode(404, 1, 2, QStringLiteral("坏窗口"), QByteArray("not a design"));
    recordRequests();
    for (const bool requestFails : {true, false}) {
        SCOPED_TRACE(requestFails);
        executor->failWhen = [requestFails](const CSendData &request) {
            return requestFails && request.Command == RequestCommand::Query;
        };
        boxes.clear();
        CReportPropertyDlg dialog;
        dialog.SourceNodeId = requestFails ? 401 : 404;
        dialog.MasterSource = QStringLiteral("主表格");
        dialog.DetailSources = QStringLiteral("c;a");
        dialog.show();
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("数据源窗口的设计数据读取失败,数据源设置保持不变!")});
        EXPECT_FALSE(dialog.SourcesRead());
        EXPECT_EQ(Texts(dialog.DetailList, true), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
        EXPECT_FALSE(dialog.DetailList->isEnabled());
        dialog.WidthEdit->setText(QStringLiteral("200"));
        dialog.OkButton()->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.DetailSources, QStringLiteral("c;a"));
        EXPECT_EQ(dialog.MasterSource, QStringLiteral("主表格"));
        EXPECT_EQ(dialog.PageWidth, 200);
    }
}

class ReportPageFieldsTest : public ::testing::Test {
protected:
    platform::MessageBoxRecorder boxes;
};

TEST_F(ReportPageFieldsTest, FieldsWithoutAnIntegerOrASizeAreRefused)
{
    struct Case {
        QLineEdit *CReportPropertyDlg::*edit;
        QString text;
        QString message;
    };
    const QList<Case> cases{
        {&CReportPropertyDlg::WidthEdit, QStringLiteral("21a"), QStringLiteral("Please enter an integer.")},
        {&CReportPropertyDlg::TopEdit, QString(), QStringLiteral("Please enter an integer.")},
        {&CReportPropertyDlg::HeightEdit, QStringLiteral("99999999999"), QStringLiteral("Please enter an integer.")},
        // Lengths a stored design cannot hold.
        {&CReportPropertyDlg::WidthEdit, QStringLiteral("100001"), QStringLiteral("页面宽度不能超过100000毫米!")},
        {&CReportPropertyDlg::HeightEdit, QStringLiteral("-100001"), QStringLiteral("页面高度不能超过100000毫米!")},
        {&CReportPropertyDlg::BottomEdit, QStringLiteral("-100001"), QStringLiteral("下边距不能超过100000毫米!")},
        {&CReportPropertyDlg::LeftEdit, QStringLiteral("100001"), QStringLiteral("左边距不能超过100000毫米!")},
        {&CReportPropertyDlg::RightEdit, QStringLiteral("-99791"), QStringLiteral("页面宽度与右边距之差不能超过100000毫米!")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString() + " " + c.text.toStdString());
        CReportPropertyDlg dialog;
        dialog.show();
        (dialog.*c.edit)->setText(c.text);
        boxes.clear();
        dialog.OkButton()->click();
        EXPECT_EQ(boxes.texts(), QStringList{c.message});
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.PageWidth, 210);
        EXPECT_EQ(dialog.PageHeight, 290);
        EXPECT_EQ(dialog.TopMargin, 20);
    }
    // Blanks around a signed number are allowed; zero margins too.
    CReportPropertyDlg dialog;
    dialog.show();
    dialog.WidthEdit->setText(QStringLiteral(" +150 "));
    for (QLineEdit *edit : {dialog.LeftEdit, dialog.RightEdit, dialog.TopEdit, dialog.BottomEdit})
        edit->setText(QStringLiteral("0"));
    boxes.clear();
    dialog.OkButton()->click();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.PageWidth, 150);
    EXPECT_EQ(dialog.LeftMargin, 0);
}

TEST_F(ReportPageFieldsTest, ZeroAndNegativeSizesAreTakenAsTypedAndTheDesignStillOpens)
{
    CReportView view;
    view.Page = CReportView::DefaultDesign();
    ModalDialogs<CReportPropertyDlg> user([](CReportPropertyDlg &dialog) {
        dialog.WidthEdit->setText(QStringLiteral("0"));
        dialog.HeightEdit->setText(QStringLiteral("-290"));
        dialog.LeftEdit->setText(QStringLiteral("-5"));
        dialog.RightEdit->setText(QStringLiteral("190"));
        dialog.TopEdit->setText(QStringLiteral("270"));
        dialog.BottomEdit->setText(QStringLiteral("-1"));
        dialog.OkButton()->click();
        if (dialog.isVisible())
            dialog.reject(); // refused: the checks below say so
    });
    view.OnCommand(ID_REPORT_PROPERTIES);
    ASSERT_EQ(user.count, 1);
    EXPECT_EQ(boxes.count(), 0);
    const CReportPage &page = *view.Page;
    EXPECT_EQ(page.PageWidth, 0);
    EXPECT_EQ(page.PageHeight, -290);
    EXPECT_EQ(page.LeftMargin, -5);
    EXPECT_EQ(page.RightMargin, 190);
    EXPECT_EQ(page.TopMargin, 270);
    EXPECT_EQ(page.BottomMargin, -1);
    EXPECT_EQ(page.Band(0)->Rect.left, -500);
    EXPECT_EQ(page.Band(0)->Rect.right, -19000);
    // Stored and read back, the design opens with the same page.
    const std::unique_ptr<CDlgFile> stored = ReportPageToDesign(page);
    const std::unique_ptr<CReportPage> read = ReportPageFromDesign(*stored);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->PageWidth, 0);
    EXPECT_EQ(read->PageHeight, -290);
    EXPECT_EQ(read->LeftMargin, -5);
    EXPECT_EQ(read->BottomMargin, -1);
    EXPECT_EQ(read->Band(0)->Rect, page.Band(0)->Rect);
    // The designer draws such a page.
    view.resize(400, 300);
    EXPECT_FALSE(view.grab().isNull());
}

TEST_F(ReportPageFieldsTest, TheDesignerTakesTheValuesAndFitsItsBandsToTheMargins)
{
    CReportView view;
    view.Page = CReportView::DefaultDesign();
    {
        ModalDialogs<CReportPropertyDlg> cancel([](CReportPropertyDlg &dialog) {
            dialog.WidthEdit->setText(QStringLiteral("300"));
            dialog.CancelButton()->click();
        });
        view.OnCommand(ID_REPORT_PROPERTIES);
        ASSERT_EQ(cancel.count, 1);
        EXPECT_EQ(view.Page->PageWidth, 210);
        EXPECT_EQ(view.Modified, 0);
    }

    ModalDialogs<CReportPropertyDlg> user([](CReportPropertyDlg &dialog) {
        dialog.WidthEdit->setText(QStringLiteral("250"));
        dialog.HeightEdit->setText(QStringLiteral("200"));
        dialog.LeftEdit->setText(QStringLiteral("30"));
        dialog.RightEdit->setText(QStringLiteral("25"));
        dialog.TopEdit->setText(QStringLiteral("35"));
        dialog.ReportTypeBox->setCurrentIndex(1);
        dialog.OkButton()->click();
    });
    view.OnCommand(ID_REPORT_PROPERTIES);
    ASSERT_EQ(user.count, 1);
    const CReportPage &page = *view.Page;
    EXPECT_EQ(page.ReportType, 1);
    EXPECT_EQ(page.PageWidth, 250);
    EXPECT_EQ(page.PageHeight, 200);
    EXPECT_EQ(page.BottomMargin, 20);
    // From margin to margin, and 15 mm lower for the larger top margin.
    EXPECT_EQ(page.Band(0)->Rect, (ReportRect{3000, -3500, 22500, -5100}));
    EXPECT_EQ(page.Band(3)->Rect, (ReportRect{3000, -6700, 22500, -7500}));
    EXPECT_EQ(view.Modified, 1);
    EXPECT_EQ(view.ScrollSizes(), QSize(27000, 22000));
}

} // namespace
} // namespace vesk::test
