// A stored panel with a three-page tab control, on both engines, in both hosts:
// pages switch at once, the 30-character caption is cut, Enter and Tab walk the
// first page's fields by tab index and wrap, code 8 of a page opens a node with
// a document of the page's values (a customer row read from the database), and
// the grid on the last page is told to load only when its page is shown. Removing
// the grid's page lets the designer's save delete the grid's rules.
//
// Kept with the grid's tests: the page's grid is the real grid control.
#include "../runtime/panel_engine_fixture.h"
#include "../controls/tab_test_support.h"

#include "grid/grid_ctrl.h"
#include "grid/grid_design.h"

#include "support/grab_png.h"

#include "controls/cool_tab_ctrl.h"
#include "controls/register_controls.h"
#include "controls/tab_ctrl_template.h"
#include "runtime/control_factory.h"
#include "runtime/my_log.h"
#include "runtime/panel_host.h"
#include "runtime/sheet_form_view.h"

#include "core/xml_doc.h"
#include "data/ado_recordset.h"
#include "platform/font_faces.h"
#include "support/event_wait.h"

#include <QApplication>
#include <QTest>

namespace vesk::test {
namespace {

constexpr int kTabPanelNode = 140;
const QString kLongCaption = QStringLiteral("客户的联系人地址电话开票信息与付款条件以及其他需要说明的事项");

// The grid of kind 8 as panels build it, noting the load requests (code 51) it gets.
class LoadNotingGrid : public CGridCtrl {
public:
    explicit LoadNotingGrid(QWidget *parent) : CGridCtrl(0, 0, 0, 0, parent) {}
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == WM_DATACHANGE && int(wParam) == CMD_GRID_51)
            ++loadRequests;
        return CGridCtrl::OnMessage(msg, wParam, lParam);
    }
    int loadRequests = 0;
};

QWidget *BuildLoadNotingGrid(const CDlgFile &record, const ControlSite &site)
{
    auto *grid = new LoadNotingGrid(site.Parent);
    ReadGridDesign(record, *grid);
    grid->NodeID = site.Host.NodeID;
    grid->CreateFromDefinition(site.Parent, site.Rect);
    return grid;
}

std::unique_ptr<CDlgFile> TabPanel()
{
    auto root = PanelDesign(QSize(600, 425), QStringLiteral("客户"), QStringLiteral("客户面板"), 2);
    CDlgFile &tabs = AddControl(*root, 13, {10, 10, 420, 360}, QStringLiteral("资料页"));
    CDlgFile &basic = AddControl(tabs, 14, {0, 0, 0, 0}, QStringLiteral("基本资料"), QStringLiteral("客户的基本情况"));
    // The fields in the order 编号, 电话, 名称 on the page; by tab index 0, 2, 1.
    const struct {
        const char *name;
        int top, tabIndex;
    } fields[] = {{"编号", 20, 0}, {"电话", 52, 2}, {"名称", 84, 1}};
    for (const auto &f : fields) {
        const QString name = QString::fromUtf8(f.name);
        AddControl(basic, 1, {20, f.top, 70, 22}, QStringLiteral("lbl") + name, name);
        CDlgFile &edit = AddControl(basic, 3, {100, f.top, 200, 22}, name);
        edit.Page = f.tabIndex; // I4: tab index
        edit.Ext1 = -1;         // no input assist
        edit.Ext2 = 1;          // may be empty
    }
    CDlgFile &notes = AddControl(tabs, 14, {0, 0, 0, 0}, kLongCaption);
    CDlgFile &remark = AddControl(notes, 3, {20, 20, 360, 22}, QStringLiteral("备注"));
    remark.Page = 0;
    remark.Ext1 = -1;
    remark.Ext2 = 1;
    CDlgFile &contacts = AddControl(tabs, 14, {0, 0, 0, 0}, QStringLiteral("联系人"));
    CDlgFile &grid = AddControl(contacts, 8, {10, 10, 390, 280}, QStringLiteral("联系人表"));
    grid.Caption = QStringLiteral("select * from 联系人 where 客户=?编号"); // S1: SQLText
    return root;
}

class TabCtrlPanelTest : public LocalPanelTest {
protected:
    void SetUp() override
    {
        LocalPanelTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        platform::installFaceSubstitutions();
        RegisterControls();
        RegisterControlKind(CONTROL_GRID, BuildLoadNotingGrid);
        // This test keeps customers of its own in place of the engine fixture's.
        exec(QStringLiteral("drop table 客户"));
        exec(QStringLiteral("create table 客户(编号 int primary key, 名称 varchar(40), 电话 varchar(20))"));
        exec(QStringLiteral("insert into 客户 values(7, '江南<五金>&机电', '0571-8888')"));
        const auto design = TabPanel();
        ASSERT_NO_FATAL_FAILURE(
            StorePanel(db, ModelNodeRow{kTabPanelNode, 0, QStringLiteral("客户"), 2, 1}, design.get()));
        for (const char *table : {"TheTrigger", "SQLCal"})
            exec(QStringLiteral("insert into %1(ID,CtrlName) values(%2,'联系人表')").arg(QLatin1String(table)).arg(kTabPanelNode));
    }

    void TearDown() override
    {
        RegisterGridControl();
        LocalPanelTest::TearDown();
    }

    std::unique_ptr<QWidget> OpenPanel(bool dialog)
    {
        if (dialog) {
            auto host = std::make_unique<CMyLog>();
            host->SetNodeID(kTabPanelNode);
            EXPECT_TRUE(host->LoadPanel());
            return host;
        }
        auto host = std::make_unique<CSheetFormView>(nullptr);
        host->resize(600, 400);
        host->NodeID = kTabPanelNode;
        EXPECT_TRUE(host->LoadPanel());
        return host;
    }

    template <class Control>
    static Control *Find(QWidget *host, const QString &name)
    {
        for (const KeyValueItem &item : dynamic_cast<PanelHost *>(host)->Controls)
            if (item.Name == name)
                return dynamic_cast<Control *>(item.Value.data());
        return nullptr;
    }

    // The customer's row into the controls of its columns, through the panel's routing.
    void LoadCustomer(QWidget *host, int id)
    {
        QStringList columns;
        ResultRow row;
        ASSERT_NO_FATAL_FAILURE(QueryOneRow(QStringLiteral("select * from 客户 where 编号=%1").arg(id), &columns, &row));
        for (const QString &column : columns) {
            ControlCommandRecord set;
            set.target = column;
            set.value = row.value(column);
            EXPECT_EQ(SendToWnd(host, CMD_SET_VALUE, &set), 1) << qPrintable(column);
        }
    }

    QString Png(const QString &name, bool dialog) const
    {
        return QStringLiteral("tab-panel-%1-%2-%3")
            .arg(name, dialog ? QStringLiteral("dialog") : QStringLiteral("tab"),
                 onPostgres() ? QStringLiteral("pg") : QStringLiteral("sqlite"));
    }
};

TEST_P(TabCtrlPanelTest, ThreePagesSwitchWalkOpenNodesAndLoadTheirGridWhenShown)
{
    for (bool dialog : {true, false}) {
        SCOPED_TRACE(dialog ? "dialog" : "tab form");
        NodeOpeningMainWindow main;
        const auto host = OpenPanel(dialog);
        auto *tabs = Find<CCoolTabCtrl>(host.get(), QStringLiteral("资料页"));
        ASSERT_NE(tabs, nullptr) << "kind 13 is built by the tab control";
        ASSERT_EQ(tabs->GetPageCount(), 3);
        EXPECT_EQ(tabs->GetPageCaption(0), QStringLiteral("基本资料"));
        EXPECT_EQ(tabs->GetPageTag(0), QStringLiteral("客户的基本情况"));
        EXPECT_EQ(tabs->GetPageCaption(1), kLongCaption);
        ASSERT_EQ(kLongCaption.size(), 30);
        auto *first = dynamic_cast<CTabCtrlTemplate *>(tabs->GetPageWindow(0));
        auto *grid = Find<LoadNotingGrid>(host.get(), QStringLiteral("联系人表"));
        ASSERT_TRUE(first && grid);
        EXPECT_EQ(grid->parentWidget(), tabs->GetPageWindow(2));
        EXPECT_EQ(first->PageControls.GetSize(), 6);
        host->show();
        QApplication::setActiveWindow(host.get());

        // Page 0 shows; the others, with the grid, wait.
        EXPECT_EQ(tabs->GetActivePage(), 0);
        EXPECT_TRUE(first->isVisible());
        EXPECT_FALSE(tabs->GetPageWindow(2)->isVisible());
        EXPECT_FALSE(grid->isVisible());
        EXPECT_EQ(grid->loadRequests, 0);

        // The 30-character caption is cut in its tab and ends with the dots.
        const QRect longTab = tabs->Tab(1)->Rect;
        EXPECT_LT(longTab.width(), 30 * 12);
        const QString shown = tabs->CutCaption(kLongCaption, longTab.width() + 1 - 2 - 5 - 18);
        EXPECT_TRUE(shown.endsWith(QStringLiteral("..."))) << qPrintable(shown);
        EXPECT_GE(shown.size(), 30 - 22 + 3);

        // Enter and Tab walk the fields by tab index (编号, 名称, 电话) and wrap round.
        LoadCustomer(host.get(), 7);
        auto *number = Find<QWidget>(host.get(), QStringLiteral("编号"));
        auto *name = Find<QWidget>(host.get(), QStringLiteral("名称"));
        auto *phone = Find<QWidget>(host.get(), QStringLiteral("电话"));
        number->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget() == number, vesk::test::kPatienceMs);
        QTest::keyClick(number, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), name);
        QTest::keyClick(name, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), phone);
        QTest::keyClick(phone, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), number);
        grabToPng(host.get(), Png(QStringLiteral("first"), dialog));

        // Code 8 of the page opens node 12 with the page's values of the row.
        ControlCommandRecord open;
        open.value = QStringLiteral("12@客户名=名称;客户号=编号;无=不存在");
        EXPECT_EQ(SendDataChange(first, CMD_OPEN_WINDOW, &open), 1);
        ASSERT_EQ(main.opened.size(), 1);
        EXPECT_EQ(main.opened[0].node, 12);
        EXPECT_EQ(main.opened[0].sender, first);
        CXmlDoc parameters;
        ASSERT_TRUE(parameters.SetDocText(main.opened[0].parameter));
        QStringList items;
        while (parameters.FindChildElement(QStringLiteral("ITEM")))
            items << parameters.GetChildAttribute(QStringLiteral("KEY")) + QLatin1Char('=') + parameters.GetChildText();
        EXPECT_EQ(items, (QStringList{QStringLiteral("客户名=江南<五金>&机电"), QStringLiteral("客户号=7"),
                                      QStringLiteral("无=")}));

        // A click on the last tab shows its page at once and tells its grid to load, once.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->Tab(2)->Rect.center());
        EXPECT_EQ(tabs->GetActivePage(), 2);
        EXPECT_FALSE(tabs->hasTimer(CCoolTabCtrl::SlideTimerId));
        EXPECT_TRUE(grid->isVisible());
        EXPECT_FALSE(first->isVisible());
        EXPECT_EQ(grid->loadRequests, 1);
        grabToPng(host.get(), Png(QStringLiteral("grid"), dialog));
        // The long page's tab: its page, no grid to load.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->Tab(1)->Rect.center());
        EXPECT_TRUE(tabs->GetPageWindow(1)->isVisible());
        EXPECT_FALSE(grid->isVisible());
        EXPECT_EQ(grid->loadRequests, 1);
    }
}

// A running panel's tab control that removes a page takes its controls and
// leaves the design's rules alone: only a designer's save removes them.
TEST_P(TabCtrlPanelTest, RemovingTheGridsPageLeavesItsRulesToTheDesignersSave)
{
    exec(QStringLiteral("insert into TheTrigger(ID,CtrlName) values(%1,'备注')").arg(kTabPanelNode));
    const auto host = OpenPanel(true);
    auto *tabs = Find<CCoolTabCtrl>(host.get(), QStringLiteral("资料页"));
    ASSERT_NE(tabs, nullptr);
    QPointer<QWidget> grid = Find<QWidget>(host.get(), QStringLiteral("联系人表"));
    tabs->DeletePage(QStringLiteral("联系人"));
    EXPECT_TRUE(grid.isNull());
    EXPECT_EQ(tabs->GetPageCount(), 2);
    const auto count = [&](const char *table) {
        CADORecordset rs(db);
        EXPECT_TRUE(rs.OpenQuery(QStringLiteral("select count(*) from %1 where ID=%2")
                                     .arg(QLatin1String(table))
                                     .arg(kTabPanelNode)));
        return rs.GetFieldTextAt(0, 0, 0).toInt();
    };
    EXPECT_EQ(count("TheTrigger"), 2);
    EXPECT_EQ(count("SQLCal"), 1);
}

VESK_DATABASE_TEST_SUITE(TabCtrlPanelTest);

} // namespace
} // namespace vesk::test
