#pragma once

// An order panel with a detail grid on both engines: the order table with order 1,
// its 65 lines (a line's quantity is its number modulo 7 plus 1, its price 1.5
// times its number), the order panel (its read-only order number, an edit, a
// drop-down, the grid and its page controls) and the line panel the grid adds and
// edits its rows with, whose OK and cancel buttons send the panel its commands.
#include "../runtime/panel_engine_fixture.h"
#include "panel_user.h"

#include "grid/grid_ctrl.h"
#include "grid/grid_design.h"

#include "controls/register_controls.h"

#include "runtime/control_command.h"
#include "runtime/my_log.h"

#include "core/xml_doc.h"
#include "platform/font_faces.h"

#include <QComboBox>

#include <functional>

namespace vesk::test {

constexpr int kOrderPanelNode = 140;
constexpr int kLineNode = 141;

inline const QString kFirstOrder = QStringLiteral("<Contents><ITEM KEY=\"订单号\">1</ITEM></Contents>");

// A grid's seven result texts, as a new grid's design has them.
inline void SetGridTips(CDlgFile &grid)
{
    const QStringList tips{QStringLiteral("您真的要删除当前记录吗?"), QStringLiteral("删除成功"), QStringLiteral("删除失败"),
                           QStringLiteral("新增成功"), QStringLiteral("新增失败"), QStringLiteral("更新成功"),
                           QStringLiteral("更新失败")};
    for (int i = 0; i < tips.size(); ++i)
        grid.String(20 + i) = tips[i];
}

// The grid of the order's lines, its page controls named, in `parent`.
inline void AddOrderGrid(CDlgFile &parent, const QRect &rect, bool uniteSave)
{
    CDlgFile &grid = AddControl(parent, 8, rect, QStringLiteral("明细"));
    grid.String(2) = QStringLiteral("select * from 订单明细 where 订单=?订单号");
    grid.String(3) = QStringLiteral("订单明细");
    grid.String(4) = QStringLiteral("ID");
    grid.String(10) = QStringLiteral("明细-141"); // the edit panel
    grid.String(12) = QStringLiteral("记录数");
    grid.String(13) = QStringLiteral("页数");
    grid.String(14) = QStringLiteral("页码");
    grid.String(27) = QStringLiteral("<Contents><ITEM WIDTH=\"90\" PRECISION=\"2\">单价</ITEM>"
                                     "<ITEM WIDTH=\"400\">ID</ITEM></Contents>");
    grid.String(28) = QStringLiteral("明细-141"); // the add panel
    SetGridTips(grid);
    grid.Integer(5) = 30;
    grid.Trailing(6) = uniteSave ? 1 : 0;
}

// The order panel: its record by the order number, the grid of the order's lines.
inline std::unique_ptr<CDlgFile> OrderPanel(bool uniteSave)
{
    auto root = PanelDesign(QSize(640, 485), QStringLiteral("订单"), QStringLiteral("订单面板"), 2);
    root->Str3 = QStringLiteral("select * from 订单 where ID=?订单号");
    root->Str4 = QStringLiteral("订单");
    root->Str5 = QStringLiteral("ID");
    AddControl(*root, 1, {20, 20, 60, 22}, QStringLiteral("lbl客户"), QStringLiteral("客户"));
    AddControl(*root, 3, {90, 20, 200, 22}, QStringLiteral("客户"));
    AddControl(*root, 1, {300, 20, 40, 22}, QStringLiteral("lbl状态"), QStringLiteral("状态"));
    CDlgFile &state = AddControl(*root, 6, {345, 20, 110, 22}, QStringLiteral("状态"));
    state.String(2) = QStringLiteral("待发;已发");
    AddControl(*root, 1, {470, 20, 50, 22}, QStringLiteral("lbl单号"), QStringLiteral("单号"));
    CDlgFile &number = AddControl(*root, 3, {525, 20, 95, 22}, QStringLiteral("ID"));
    number.Integer(7) = 2; // read-only: the order's key, which a new line takes
    AddOrderGrid(*root, {20, 56, 600, 300}, uniteSave);
    AddControl(*root, 1, {20, 372, 50, 22}, QStringLiteral("lbl记录数"), QStringLiteral("记录数"));
    AddControl(*root, 3, {75, 372, 60, 22}, QStringLiteral("记录数"));
    AddControl(*root, 1, {150, 372, 40, 22}, QStringLiteral("lbl页码"), QStringLiteral("页码"));
    AddControl(*root, 6, {195, 372, 60, 22}, QStringLiteral("页码"));
    AddControl(*root, 1, {270, 372, 40, 22}, QStringLiteral("lbl页数"), QStringLiteral("页数"));
    AddControl(*root, 3, {315, 372, 50, 22}, QStringLiteral("页数"));
    AddControl(*root, 1, {380, 372, 40, 22}, QStringLiteral("lbl合计"), QStringLiteral("合计"));
    AddControl(*root, 3, {425, 372, 80, 22}, QStringLiteral("合计"));
    return root;
}

// The order panel with its grid on the second page of a tab control.
inline std::unique_ptr<CDlgFile> TabbedOrderPanel()
{
    auto root = PanelDesign(QSize(660, 485), QStringLiteral("订单"), QStringLiteral("订单面板"), 2);
    root->Str3 = QStringLiteral("select * from 订单 where ID=?订单号");
    root->Str4 = QStringLiteral("订单");
    root->Str5 = QStringLiteral("ID");
    CDlgFile &tabs = AddControl(*root, 13, {10, 10, 640, 420}, QStringLiteral("订单页"));
    CDlgFile &first = AddControl(tabs, 14, {0, 0, 0, 0}, QStringLiteral("基本"), QStringLiteral("订单的客户"));
    AddControl(first, 3, {90, 20, 200, 22}, QStringLiteral("客户"));
    CDlgFile &second = AddControl(tabs, 14, {0, 0, 0, 0}, QStringLiteral("明细页"), QStringLiteral("订单的明细"));
    AddOrderGrid(second, {10, 10, 600, 300}, false);
    return root;
}

// A button that sends its panel one command, addressed by the panel's name.
inline void AddCommandButton(CDlgFile &panel, const QRect &rect, const QString &caption, int command)
{
    CDlgFile &button = AddControl(panel, 12, rect, caption, caption);
    button.String(8) = QStringLiteral("<Contents><ITEM ACCEPT=\"%1\" SENDCON=\"0\" MESSAGETYPE=\"%2\" "
                                      "MESSAGEPAR=\"\"></ITEM></Contents>")
                           .arg(panel.Name)
                           .arg(command);
}

// The line panel: shows the record it is given, hands its values back on OK. Every
// field must be filled.
inline std::unique_ptr<CDlgFile> LinePanel()
{
    auto root = PanelDesign(QSize(360, 225), QStringLiteral("明细"), QStringLiteral("明细面板"), 1);
    const QStringList fields{QStringLiteral("订单"), QStringLiteral("品名"), QStringLiteral("数量"),
                             QStringLiteral("单价")};
    for (int i = 0; i < fields.size(); ++i) {
        AddControl(*root, 1, {20, 20 + 34 * i, 60, 22}, QStringLiteral("lbl") + fields[i], fields[i]);
        AddControl(*root, 3, {90, 20 + 34 * i, 220, 22}, fields[i]);
    }
    AddCommandButton(*root, {130, 160, 80, 28}, QStringLiteral("确定"), CMD_OK);
    AddCommandButton(*root, {230, 160, 80, 28}, QStringLiteral("取消"), CMD_CANCEL);
    return root;
}

// A document's text without its line breaks.
inline QString Flat(QString text)
{
    return text.remove(QStringLiteral("\r\n"));
}

// The order and its lines, through the test's way of running a script.
inline void CreateOrderTablesWith(bool postgres, const std::function<void(const QString &)> &exec)
{
    exec(QStringLiteral("create table 订单(ID integer primary key,客户 varchar(50),状态 varchar(10))"));
    exec(QStringLiteral("insert into 订单 values(1,'华北贸易','已发')"));
    exec(QStringLiteral("create table 订单明细(ID %1,订单 integer,品名 varchar(50),数量 integer,单价 numeric(12,2))")
             .arg(postgres ? "serial primary key" : "integer primary key"));
    QString lines;
    for (int line = 1; line <= 65; ++line)
        lines += QStringLiteral("insert into 订单明细(订单,品名,数量,单价) values(1,'品%1',%2,%3);")
                     .arg(line)
                     .arg(line % 7 + 1)
                     .arg(line * 1.5);
    exec(lines);
}

// The first value of a query, asked as the program asks (locally or of the server).
inline QString FirstValueOf(const QString &sql)
{
    CSendData request;
    request.Command = RequestCommand::Query;
    request.SqlText = sql;
    CGetData reply;
    if (!SubmitRequest(reply, request) || reply.Status != 1)
        return QStringLiteral("<failed: %1>").arg(reply.Message);
    QStringList values;
    ReadFirstColumnValues(reply.ResultXml, &values);
    return values.value(0);
}

// The user presses the panel's OK; false when the panel refused it and stays open.
inline bool PressOk(CMyLog &panel)
{
    EXPECT_TRUE(ClickButton(panel, QStringLiteral("确定")));
    return !panel.isVisible();
}

class GridBindingFixture : public LocalPanelTest {
protected:
    void SetUp() override
    {
        LocalPanelTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        platform::installFaceSubstitutions();
        RegisterControls();
        RegisterGridControl();
        ASSERT_NO_FATAL_FAILURE(CreateOrderTables());
        StorePanels(false);
    }

    void CreateOrderTables()
    {
        CreateOrderTablesWith(onPostgres(), [this](const QString &script) { exec(script); });
    }

    void StorePanels(bool uniteSave)
    {
        const auto order = OrderPanel(uniteSave);
        StorePanel(db, ModelNodeRow{kOrderPanelNode, 0, QStringLiteral("订单"), 2, 1}, order.get());
        const auto line = LinePanel();
        StorePanel(db, ModelNodeRow{kLineNode, 0, QStringLiteral("明细"), 2, 1}, line.get());
    }

    void UseTabbedPanel()
    {
        exec(QStringLiteral("delete from model where ID=140"));
        const auto order = TabbedOrderPanel();
        StorePanel(db, ModelNodeRow{kOrderPanelNode, 0, QStringLiteral("订单"), 2, 1}, order.get());
    }

    // The order panel stored again as `change` makes it (its statements, its grid).
    void StoreOrderPanel(const std::function<void(CDlgFile &panel)> &change)
    {
        exec(QStringLiteral("delete from model where ID=140"));
        const auto order = OrderPanel(false);
        change(*order);
        StorePanel(db, ModelNodeRow{kOrderPanelNode, 0, QStringLiteral("订单"), 2, 1}, order.get());
    }

    // The design of the control of that name among the panel's.
    static CDlgFile &ControlNamed(CDlgFile &panel, const QString &name)
    {
        for (qsizetype i = 0; i < panel.Children.GetSize(); ++i)
            if (panel.Child(i)->Name == name)
                return *panel.Child(i);
        ADD_FAILURE() << "no control " << qPrintable(name);
        return panel;
    }

    // The order panels with the lines in key order (PostgreSQL moves a changed row
    // to the end), the grid saving row by row or all at once; `adjust` changes the
    // grid's design further.
    void StoreOrderedPanels(bool uniteSave, const std::function<void(CDlgFile &grid)> &adjust = {})
    {
        exec(QStringLiteral("delete from model where ID in (140,141)"));
        auto order = OrderPanel(uniteSave);
        for (qsizetype i = 0; i < order->Children.GetSize(); ++i) {
            CDlgFile *grid = order->Child(i);
            if (grid->Name != QStringLiteral("明细"))
                continue;
            grid->String(2) += QStringLiteral(" order by ID");
            if (adjust)
                adjust(*grid);
        }
        StorePanel(db, ModelNodeRow{kOrderPanelNode, 0, QStringLiteral("订单"), 2, 1}, order.get());
        const auto line = LinePanel();
        StorePanel(db, ModelNodeRow{kLineNode, 0, QStringLiteral("明细"), 2, 1}, line.get());
    }

    // A user's order panel on order 1, its first page of lines loaded.
    std::unique_ptr<CMyLog> Opened()
    {
        auto dialog = std::make_unique<CMyLog>();
        OpenOrderPanel(*dialog);
        CGridCtrl &grid = Grid(*dialog);
        EXPECT_TRUE(waitUntil([&] { return grid.GetRowCount() == 31 && grid.LoadBusy == 0; }));
        return dialog;
    }

    // A column of an order's line as stored.
    QString Line(int id, const char *column)
    {
        return ValueOf(QStringLiteral("select %1 from 订单明细 where ID=%2").arg(QString::fromUtf8(column)).arg(id));
    }

    // The user opens the grid's edit window on the row of that key, does what
    // `user` does in it and presses OK; a grid that saves all at once is then
    // saved. What the save showed last.
    QString EditInWindow(CGridCtrl &grid, int key, const std::function<void(CMyLog &)> &user)
    {
        const int row = grid.FindRowByKey(QString::number(key));
        EXPECT_GT(row, 0) << key;
        if (row <= 0)
            return QString();
        boxes.clear();
        {
            PanelUser answer([&](CMyLog &panel) {
                user(panel);
                EXPECT_TRUE(PressOk(panel)) << qPrintable(boxes.texts().join(u'|'));
            });
            grid.SetFocusCell(row, 1);
            ControlCommandRecord record;
            EXPECT_EQ(SendDataChange(&grid, CMD_EDIT, &record), 1);
            if (grid.IsUniteSave)
                SendDataChange(&grid, CMD_SAVE_ALL, &record);
        }
        // A row's own write is answered later.
        EXPECT_TRUE(waitUntil([&] { return boxes.count() > 0; }));
        EXPECT_TRUE(waitUntil([&] { return grid.LoadBusy == 0; }));
        return boxes.count() > 0 ? boxes.last().text : QString();
    }

    void UseUniteSave()
    {
        exec(QStringLiteral("delete from model where ID in (140,141)"));
        StorePanels(true);
    }

    // Opens the order panel on order 1 as the menu opens a dialog panel, without
    // its modal loop: its record and the grid's first page are asked for.
    static void OpenOrderPanel(CMyLog &dialog)
    {
        dialog.SetNodeID(kOrderPanelNode);
        dialog.SetParameter(kFirstOrder);
        dialog.OnInitDialog();
    }

    static QWidget *Control(CMyLog &dialog, const QString &name) { return PanelControl(dialog, name); }

    static CGridCtrl &Grid(CMyLog &dialog)
    {
        auto *grid = dynamic_cast<CGridCtrl *>(Control(dialog, QStringLiteral("明细")));
        EXPECT_NE(grid, nullptr);
        return *grid;
    }

    static QString ValueOf(const QString &sql) { return FirstValueOf(sql); }
};

} // namespace vesk::test
