// An order panel with an edit, a drop-down and a detail grid bound to its query,
// on both engines: the grid loads page by page with the panel, sorts by a heading,
// opens a row's edit panel and saves it, inserts, deletes, and a grid that saves
// all at once writes its new and changed rows together. The grid's commands
// between it and the panel.
#include "grid_binding_fixture.h"

#include "core/result_rows.h"
#include "../rights/modal_dialogs.h"

#include "support/grab_png.h"

#include "controls/cool_tab_ctrl.h"
#include "controls/icon_view.h"
#include "grid/input_excel.h"
#include "grid/out_excel.h"
#include "runtime/panel_steps.h"
#include "data/ado_recordset.h"
#include "data/last_database_error.h"
#include "data/sms_outbox.h"
#include "platform/db/driver.h"
#include "platform/shell_open_recorder.h"
#include "support/event_wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace vesk::test {
namespace {

class GridBindingTest : public GridBindingFixture {
protected:
    QString Png(const QString &name) const
    {
        return QStringLiteral("grid-binding-%1-%2").arg(name, onPostgres() ? QStringLiteral("pg") : QStringLiteral("sqlite"));
    }
};

TEST_P(GridBindingTest, ThePanelLoadsRecordOneAndItsGridPagesThirtyRows)
{
    CMyLog dialog;
    OpenOrderPanel(dialog);
    CGridCtrl &grid = Grid(dialog);
    ASSERT_TRUE(waitUntil([&] { return grid.GetRowCount() > 1; }));
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("客户")), QStringLiteral("华北贸易"));
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("状态")), QStringLiteral("已发"));

    // The key column is never shown; the operation column comes first.
    ASSERT_EQ(grid.GetColumnCount(), 5);
    EXPECT_EQ(grid.GetItemText(0, 1), QStringLiteral("订单"));
    EXPECT_EQ(grid.GetItemText(0, 2), QStringLiteral("品名"));
    EXPECT_EQ(grid.GetItemText(0, 4), QStringLiteral("单价"));
    EXPECT_EQ(grid.GetRowCount(), 31);
    EXPECT_EQ(grid.GetFixedRowCount(), 1);
    EXPECT_EQ(grid.GetFixedColumnCount(), 1);
    EXPECT_EQ(grid.GetItemText(1, 0), QStringLiteral("1"));
    EXPECT_EQ(grid.GetCell(1, 0)->KeyValue(), QStringLiteral("1"));
    EXPECT_EQ(grid.GetItemText(1, 2), QStringLiteral("品1"));
    EXPECT_EQ(grid.GetItemText(1, 4), QStringLiteral("1.50")); // the design's precision 2
    EXPECT_EQ(grid.CurrentKeyValue, QStringLiteral("1"));
    EXPECT_EQ(Flat(grid.ParamDocument), QStringLiteral("<Contents><ITEM KEY=\"订单号\">1</ITEM></Contents>"));
    EXPECT_EQ(grid.LastSql, QStringLiteral("select * from 订单明细 where 订单=1"));
    // The page controls: 65 records on three pages, the first shown.
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("记录数")), QStringLiteral("65"));
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("页数")), QStringLiteral("3"));
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("页码")), QStringLiteral("1"));
    auto *pages = dynamic_cast<QComboBox *>(Control(dialog, QStringLiteral("页码")));
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->count(), 3);
    EXPECT_EQ(pages->itemText(2), QStringLiteral("3"));

    // Paging: the numbers continue across pages; nothing beyond either end.
    ControlCommandRecord record;
    EXPECT_EQ(SendDataChange(&grid, CMD_PREVIOUS_PAGE, &record), 0);
    EXPECT_EQ(SendDataChange(&grid, CMD_NEXT_PAGE, &record), 1);
    ASSERT_TRUE(waitUntil([&] { return grid.PageIndex == 1 && grid.GetRowCount() == 31; }));
    EXPECT_EQ(grid.GetItemText(1, 0), QStringLiteral("31"));
    EXPECT_EQ(grid.GetItemText(1, 2), QStringLiteral("品31"));
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("页码")), QStringLiteral("2"));
    EXPECT_EQ(SendDataChange(&grid, CMD_LAST_PAGE, &record), 1);
    ASSERT_TRUE(waitUntil([&] { return grid.PageIndex == 2; }));
    EXPECT_EQ(grid.GetRowCount(), 6);
    EXPECT_EQ(grid.GetItemText(1, 0), QStringLiteral("61"));
    EXPECT_EQ(grid.GetItemText(5, 2), QStringLiteral("品65"));
    EXPECT_EQ(SendDataChange(&grid, CMD_NEXT_PAGE, &record), 0);
    EXPECT_EQ(SendDataChange(&grid, CMD_LAST_PAGE, &record), 0);
    // Go to page: the page control's value, within the pages only.
    for (const auto &[typed, loads] : {std::pair{"0", 0}, std::pair{"4", 0}, std::pair{"x", 0}, std::pair{"2", 1}}) {
        dialog.SetControlValue(QStringLiteral("页码"), QString::fromLatin1(typed));
        record.value = QStringLiteral("页码");
        EXPECT_EQ(SendDataChange(&grid, CMD_GOTO_PAGE, &record), loads) << typed;
    }
    EXPECT_EQ(grid.PageIndex, 1);
    EXPECT_EQ(SendDataChange(&grid, CMD_FIRST_PAGE, &record), 1);
    EXPECT_EQ(grid.PageIndex, 0);
    EXPECT_EQ(SendDataChange(&grid, CMD_FIRST_PAGE, &record), 0);
    EXPECT_EQ(boxes.count(), 0);
    dialog.show();
    QCoreApplication::processEvents();
    grabToPng(&dialog, Png(QStringLiteral("page-1")));
}

TEST_P(GridBindingTest, AHeadingClickSortsOnTheExecutingSideAndKeepsTheColumns)
{
    CMyLog dialog;
    OpenOrderPanel(dialog);
    CGridCtrl &grid = Grid(dialog);
    ASSERT_TRUE(waitUntil([&] { return grid.GetRowCount() > 1; }));
    dialog.show();
    QRect heading;
    ASSERT_TRUE(grid.GetCellRect(0, 3, &heading));
    grid.OnLButtonDown(heading.center(), Qt::NoModifier);
    grid.OnLButtonUp(heading.center());
    ASSERT_TRUE(waitUntil([&] { return grid.GetRowCount() == 31 && grid.CurrentSortText == QStringLiteral("数量 desc"); }));
    EXPECT_EQ(grid.GetColumnCount(), 5);
    // 数量 is the line number modulo 7 plus 1: 7 is the largest.
    for (int row = 1; row <= 9; ++row)
        EXPECT_EQ(grid.GetItemText(row, 3), QStringLiteral("7")) << row;
    grid.OnLButtonDown(heading.center(), Qt::NoModifier);
    grid.OnLButtonUp(heading.center());
    ASSERT_TRUE(waitUntil([&] { return grid.CurrentSortText == QStringLiteral("数量"); }));
    ASSERT_TRUE(waitUntil([&] { return grid.GetItemText(1, 3) == QStringLiteral("1"); }));
    EXPECT_EQ(grid.GetItemText(1, 3), QStringLiteral("1"));
}

TEST_P(GridBindingTest, ADoubleClickOpensTheRowsEditPanelAndOkSavesAndShowsTheChange)
{
    CMyLog dialog;
    OpenOrderPanel(dialog);
    CGridCtrl &grid = Grid(dialog);
    ASSERT_TRUE(waitUntil([&] { return grid.GetRowCount() > 1; }));
    dialog.show();
    QString shownRecord;
    bool refused = false;
    PanelUser user([&](CMyLog &panel) {
        shownRecord = panel.GetControlValue(QStringLiteral("品名"));
        // A required field emptied: OK is refused, the panel stays open.
        panel.SetControlValue(QStringLiteral("品名"), QString());
        refused = !PressOk(panel);
        panel.SetControlValue(QStringLiteral("品名"), QStringLiteral("O'Neil 螺丝"));
        panel.SetControlValue(QStringLiteral("数量"), QStringLiteral("99"));
        grabToPng(&panel, Png(QStringLiteral("line-panel")));
        EXPECT_TRUE(PressOk(panel)) << qPrintable(boxes.texts().join(u'|'));
    });
    // A click on the row, then a double click.
    QRect cell;
    ASSERT_TRUE(grid.GetCellRect(2, 2, &cell));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    ASSERT_EQ(grid.GetFocusCell().row, 2);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_EQ(user.nodes, QList<int>{kLineNode});
    EXPECT_EQ(shownRecord, QStringLiteral("品2"));
    EXPECT_TRUE(refused);
    ASSERT_TRUE(waitUntil([&] { return grid.GetItemText(2, 3) == QStringLiteral("99"); }));
    EXPECT_EQ(grid.GetItemText(2, 2), QStringLiteral("O'Neil 螺丝"));
    EXPECT_EQ(ValueOf(QStringLiteral("select 品名 from 订单明细 where ID=2")), QStringLiteral("O'Neil 螺丝"));
    EXPECT_EQ(ValueOf(QStringLiteral("select 数量 from 订单明细 where ID=2")), QStringLiteral("99"));
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("品名不能为空"), QStringLiteral("更新成功")}));
    QCoreApplication::processEvents();
    grabToPng(&dialog, Png(QStringLiteral("row-saved")));
}

// A configured message's add names its values: a control's value filled in is one
// value of the add window, its ";" and "=" split nothing, and it names no control.
TEST_P(GridBindingTest, AMessagesFilledValueIsOneValueOfTheAddWindow)
{
    // A value asked of a control goes as the record holds it: every digit of a
    // balance its edit shows with two decimals.
    ASSERT_NO_FATAL_FAILURE(UseSoftPrecision(2));
    exec(QStringLiteral("alter table 订单 add column 额 numeric(12,4)"));
    exec(QStringLiteral("update 订单 set 额=1234.5678"));
    StoreOrderPanel([](CDlgFile &panel) { AddControl(panel, 3, {20, 400, 100, 22}, QStringLiteral("额")); });
    CMyLog dialog;
    OpenOrderPanel(dialog);
    CGridCtrl &grid = Grid(dialog);
    ASSERT_TRUE(waitUntil([&] { return grid.GetRowCount() > 1; }));
    QWidget *customer = nullptr;
    for (const KeyValueItem &item : dialog.Controls)
        if (item.Name == QStringLiteral("客户"))
            customer = item.Value.data();
    ASSERT_NE(customer, nullptr);
    dialog.SetControlValue(QStringLiteral("客户"), QStringLiteral("甲;数量=9"));
    ASSERT_EQ(dialog.GetControlValue(QStringLiteral("额")), QStringLiteral("1234.57"));
    QStringList shown;
    QList<QPair<QString, QString>> given;
    PanelUser user([&](CMyLog &panel) {
        for (const char *name : {"订单", "品名", "数量"})
            shown << panel.GetControlValue(QString::fromUtf8(name));
        ReadKeyedItems(panel.ParameterText, QStringLiteral("KEY"), &given);
        EXPECT_TRUE(ClickButton(panel, QStringLiteral("取消")));
    });
    SendControlMessages(QStringLiteral("<Contents><ITEM ACCEPT=\"明细\" SENDCON=\"0\" MESSAGETYPE=\"0\" "
                                       "MESSAGEPAR=\"订单=ID;品名=?客户;单价=额\"/></Contents>"),
                        customer);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("1"), QStringLiteral("甲;数量=9"), QString()}));
    EXPECT_EQ(given, (QList<QPair<QString, QString>>{{QStringLiteral("订单"), QStringLiteral("1")},
                                                     {QStringLiteral("品名"), QStringLiteral("甲;数量=9")},
                                                     {QStringLiteral("单价"), QStringLiteral("1234.5678")}}));
    EXPECT_EQ(grid.GetRowCount(), 31);
}

TEST_P(GridBindingTest, AddInsertsTheRowAndDeleteRemovesIt)
{
    CMyLog dialog;
    OpenOrderPanel(dialog);
    CGridCtrl &grid = Grid(dialog);
    ASSERT_TRUE(waitUntil([&] { return grid.GetRowCount() > 1; }));
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("ID")), QStringLiteral("1"));
    QStringList orderShown;
    PanelUser user([&](CMyLog &panel) {
        orderShown << panel.GetControlValue(QStringLiteral("订单"));
        if (user.nodes.size() == 1) {
            EXPECT_TRUE(ClickButton(panel, QStringLiteral("取消")));
            return;
        }
        panel.SetControlValue(QStringLiteral("品名"), QStringLiteral("新品"));
        panel.SetControlValue(QStringLiteral("数量"), QStringLiteral("3"));
        panel.SetControlValue(QStringLiteral("单价"), QStringLiteral("2.25"));
        EXPECT_TRUE(PressOk(panel));
    });
    ControlCommandRecord record;
    record.value = QStringLiteral("订单=ID"); // the new line's order: the panel's order number
    // Cancelled: nothing is added or sent.
    EXPECT_EQ(SendDataChange(&grid, CMD_ADD, &record), 0);
    EXPECT_EQ(grid.GetRowCount(), 31);
    EXPECT_EQ(SendDataChange(&grid, CMD_ADD, &record), 1);
    EXPECT_EQ(orderShown, (QStringList{QStringLiteral("1"), QStringLiteral("1")}));
    ASSERT_TRUE(waitUntil([&] { return grid.GetRowCount() == 32; }));
    EXPECT_EQ(grid.GetItemText(31, 2), QStringLiteral("新品"));
    EXPECT_EQ(grid.GetItemText(31, 4), QStringLiteral("2.25"));
    const QString key = grid.GetCell(31, 0)->KeyValue();
    EXPECT_EQ(key, QStringLiteral("66"));
    EXPECT_EQ(grid.CurrentKeyValue, key);
    EXPECT_EQ(grid.GetFocusCell().row, 31);
    EXPECT_EQ(ValueOf(QStringLiteral("select 品名 from 订单明细 where ID=66 and 订单=1")), QStringLiteral("新品"));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("新增成功")});

    // Delete asks first; No keeps the row.
    boxes.answerWith(platform::IDNO);
    EXPECT_EQ(SendDataChange(&grid, CMD_DELETE, &record), 0);
    boxes.answerWith(platform::IDYES);
    EXPECT_EQ(SendDataChange(&grid, CMD_DELETE, &record), 1);
    ASSERT_TRUE(waitUntil([&] { return grid.GetRowCount() == 31; }));
    EXPECT_EQ(ValueOf(QStringLiteral("select count(*) from 订单明细 where ID=66")), QStringLiteral("0"));
    EXPECT_EQ(grid.GetFocusCell().row, 30);
    EXPECT_TRUE(boxes.texts().contains(QStringLiteral("删除成功")));
    dialog.show();
    QCoreApplication::processEvents();
    grabToPng(&dialog, Png(QStringLiteral("after-delete")));

    // Rights: nothing opens, nothing is sent.
    grid.NoAdd = 1;
    grid.NoDelete = 1;
    EXPECT_EQ(SendDataChange(&grid, CMD_ADD, &record), 0);
    EXPECT_EQ(SendDataChange(&grid, CMD_DELETE, &record), 0);
    EXPECT_TRUE(boxes.texts().contains(QStringLiteral("您的权限不允许增加")));
    EXPECT_TRUE(boxes.texts().contains(QStringLiteral("您的权限不允许删除")));
    EXPECT_EQ(user.nodes, (QList<int>{kLineNode, kLineNode}));
}

TEST_P(GridBindingTest, AnAllAtOnceGridSavesItsNewAndChangedRowsTogether)
{
    UseUniteSave();
    CMyLog dialog;
    OpenOrderPanel(dialog);
    CGridCtrl &grid = Grid(dialog);
    ASSERT_TRUE(waitUntil([&] { return grid.GetRowCount() > 1; }));
    ASSERT_EQ(grid.IsUniteSave, 1);

    int added = 0;
    PanelUser user([&](CMyLog &panel) {
        // An add panel opens empty but for the order; an edit panel shows its row.
        if (panel.GetControlValue(QStringLiteral("品名")).isEmpty()) {
            EXPECT_EQ(panel.GetControlValue(QStringLiteral("订单")), QStringLiteral("1"));
            panel.SetControlValue(QStringLiteral("品名"), QStringLiteral("本地%1").arg(++added));
            panel.SetControlValue(QStringLiteral("数量"), QStringLiteral("5"));
            panel.SetControlValue(QStringLiteral("单价"), QStringLiteral("1"));
        } else {
            panel.SetControlValue(QStringLiteral("数量"), QStringLiteral("42"));
        }
        EXPECT_TRUE(PressOk(panel)) << user.nodes.size();
    });
    ControlCommandRecord record;
    record.value = QStringLiteral("订单=ID");
    EXPECT_EQ(SendDataChange(&grid, CMD_ADD, &record), 1);
    EXPECT_EQ(SendDataChange(&grid, CMD_ADD, &record), 1);
    ASSERT_EQ(grid.GetRowCount(), 33);
    EXPECT_EQ(grid.RowState(31), 2);
    // A new row edited stays new; a loaded row edited becomes changed.
    grid.SetFocusCell(32, 1);
    EXPECT_EQ(SendDataChange(&grid, CMD_EDIT, &record), 1);
    EXPECT_EQ(grid.RowState(32), 2);
    EXPECT_EQ(grid.GetItemText(32, 3), QStringLiteral("42"));
    grid.SetFocusCell(3, 1);
    EXPECT_EQ(SendDataChange(&grid, CMD_EDIT, &record), 1);
    EXPECT_EQ(grid.RowState(3), 1);
    EXPECT_EQ(ValueOf(QStringLiteral("select count(*) from 订单明细")), QStringLiteral("65"));

    EXPECT_EQ(SendDataChange(&grid, CMD_SAVE_ALL, &record), 0);
    EXPECT_TRUE(boxes.texts().contains(QStringLiteral("保存成功!"))) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(ValueOf(QStringLiteral("select count(*) from 订单明细 where 订单=1")), QStringLiteral("67"));
    EXPECT_EQ(ValueOf(QStringLiteral("select 数量 from 订单明细 where ID=3")), QStringLiteral("42"));
    EXPECT_EQ(ValueOf(QStringLiteral("select 数量 from 订单明细 where 品名='本地2'")), QStringLiteral("42"));
    EXPECT_EQ(ValueOf(QStringLiteral("select 数量 from 订单明细 where 品名='本地1'")), QStringLiteral("5"));
    // Saved: the grid loaded again, every row as loaded.
    ASSERT_TRUE(waitUntil([&] { return grid.GetRowCount() == 31 && grid.RowState(3) == 0; }));

    // A new row deleted before saving goes without a question or a request.
    EXPECT_EQ(SendDataChange(&grid, CMD_ADD, &record), 1);
    ASSERT_EQ(grid.GetRowCount(), 32);
    const int asked = int(boxes.count());
    grid.SetFocusCell(31, 1);
    grid.BeforeDelTip.clear();
    EXPECT_EQ(SendDataChange(&grid, CMD_DELETE, &record), 1);
    EXPECT_EQ(grid.GetRowCount(), 31);
    EXPECT_EQ(int(boxes.count()), asked);
}

TEST_P(GridBindingTest, AnAddedRowsLongerTextWidensItsColumnButNotOneTheDesignSizes)
{
    for (bool uniteSave : {false, true}) {
        SCOPED_TRACE(uniteSave ? "saved all at once" : "saved row by row");
        if (uniteSave)
            UseUniteSave();
        CMyLog dialog;
        OpenOrderPanel(dialog);
        CGridCtrl &grid = Grid(dialog);
        ASSERT_TRUE(waitUntil([&] { return grid.GetRowCount() > 1; }));
        const int nameWidth = grid.GetColumnWidth(2);
        ASSERT_EQ(grid.GetColumnWidth(4), 90);
        PanelUser user([&](CMyLog &panel) {
            panel.SetControlValue(QStringLiteral("品名"), QStringLiteral("加长的新品名称规格"));
            panel.SetControlValue(QStringLiteral("数量"), QStringLiteral("3"));
            panel.SetControlValue(QStringLiteral("单价"), QStringLiteral("1234567.25"));
            EXPECT_TRUE(PressOk(panel));
        });
        ControlCommandRecord record;
        record.value = QStringLiteral("订单=ID");
        EXPECT_EQ(SendDataChange(&grid, CMD_ADD, &record), 1);
        ASSERT_TRUE(waitUntil([&] { return grid.GetRowCount() == 32; }));
        EXPECT_GT(grid.GetCellExtent(31, 2).width(), nameWidth);
        EXPECT_GE(grid.GetColumnWidth(2), std::min(150, grid.GetCellExtent(31, 2).width()));
        EXPECT_EQ(grid.GetColumnWidth(4), 90);
        dialog.show();
        QCoreApplication::processEvents();
        grabToPng(&dialog, Png(uniteSave ? QStringLiteral("added-long-unite") : QStringLiteral("added-long")));
    }
}

TEST_P(GridBindingTest, CommandsBetweenTheGridAndThePanel)
{
    CMyLog dialog;
    OpenOrderPanel(dialog);
    CGridCtrl &grid = Grid(dialog);
    ASSERT_TRUE(waitUntil([&] { return grid.GetRowCount() > 1; }));

    ControlCommandRecord record;
    // Master values: the current row's column values under the detail names.
    record.part = QStringLiteral("品名=名称;ID=行号");
    EXPECT_EQ(SendDataChange(&grid, CMD_COLLECT_VALUES, &record), 1);
    EXPECT_EQ(Flat(record.value), QStringLiteral("<Contents><ITEM KEY=\"名称\" TYPE=\"%1\">品1</ITEM>"
                                           "<ITEM KEY=\"行号\" TYPE=\"3\">1</ITEM></Contents>")
                                .arg(grid.GetCell(0, 2)->Param));
    record = {};
    record.part = QStringLiteral("品名");
    EXPECT_EQ(SendDataChange(&grid, CMD_GET_VALUE, &record), 1);
    EXPECT_EQ(record.value, QStringLiteral("品1"));
    record = {};
    EXPECT_EQ(SendDataChange(&grid, CMD_DESCRIBE_DATA_SOURCE, &record), 1);
    EXPECT_EQ(Flat(record.value), QStringLiteral("<Contents><LIST>订单明细</LIST><KEY>ID</KEY><VAL TYPE=\"3\">1</VAL></Contents>"));
    EXPECT_EQ(SendDataChange(&grid, CMD_GRID_44, &record), 1);
    EXPECT_EQ(record.value, QStringLiteral("select * from 订单明细 where 订单=1"));
    record = {};
    record.part = QStringLiteral("1");
    EXPECT_EQ(SendDataChange(&grid, CMD_DATA_SOURCE, &record), 0);
    EXPECT_EQ(record.target, grid.LastSql);
    EXPECT_EQ(record.part, QStringLiteral("ID"));
    EXPECT_EQ(record.value, QStringLiteral("1"));
    EXPECT_EQ(record.delivered, 1);
    // Rights: set, and answered 0.
    for (int code : {CMD_SET_READ_ONLY, CMD_SET_NO_ADD, CMD_SET_NO_DELETE})
        EXPECT_EQ(SendDataChange(&grid, code, &record), 0);
    EXPECT_EQ(grid.ROnly + grid.NoAdd + grid.NoDelete, 3);
    // The export dialog opens on the grid; cancelled, it answers 0. The import adds
    // rows, which the rights now forbid: its dialog does not open.
    {
        ModalDialogs<CInputExcel> input([](CInputExcel &dialog) { dialog.reject(); });
        ModalDialogs<COutExcel> output([](COutExcel &dialog) { dialog.reject(); });
        boxes.clear();
        EXPECT_EQ(SendDataChange(&grid, CMD_IMPORT_EXCEL, &record), 0);
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("您的权限不允许增加")});
        EXPECT_EQ(SendDataChange(&grid, CMD_EXPORT_EXCEL, &record), 0);
        EXPECT_EQ(input.count, 0);
        EXPECT_EQ(output.count, 1);
    }

    // Column totals: numbers add up, a text column is refused.
    record = {};
    record.value = QStringLiteral("合计@数量");
    EXPECT_EQ(SendDataChange(&grid, CMD_SUM_COLUMNS, &record), 1);
    int sum = 0;
    for (int line = 1; line <= 30; ++line)
        sum += line % 7 + 1;
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("合计")), QString::number(sum));
    record.value = QStringLiteral("合计@品名");
    EXPECT_EQ(SendDataChange(&grid, CMD_SUM_COLUMNS, &record), 0);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("所合计列不是数值型"));
    for (const char *nothing : {"@数量", "合计", "合计@"}) {
        record.value = QString::fromUtf8(nothing);
        EXPECT_EQ(SendDataChange(&grid, CMD_SUM_COLUMNS, &record), 0) << nothing;
    }

    // Set row values: the row of the key becomes current and takes the values.
    record = {};
    record.part = QStringLiteral("5");
    record.value = QStringLiteral("<Contents><ITEM KEY=\"品名\">改5</ITEM></Contents>");
    EXPECT_EQ(SendDataChange(&grid, CMD_SET_VALUE, &record), 1);
    EXPECT_EQ(grid.GetItemText(5, 2), QStringLiteral("改5"));
    EXPECT_EQ(grid.GetFocusCell().row, 5);
    record.part = QStringLiteral("999");
    EXPECT_EQ(SendDataChange(&grid, CMD_SET_VALUE, &record), 1);
    EXPECT_EQ(grid.GetFocusCell().row, 5);
}

TEST_P(GridBindingTest, AGroupMessageGoesToEachNumberTheGridsQueryFindsAndTellsHowMany)
{
    // The message program is there with its outbox; starting it is only recorded.
    platform::ShellOpenRecorder started;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(SmsServerPath()).path()));
    QFile program(SmsServerPath());
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.close();
    {
        platform::db::Error error;
        ASSERT_TRUE(platform::db::createSqliteDatabase(SmsOutboxPath(), &error)) << qPrintable(error.description);
        CADOConnection made;
        ASSERT_TRUE(made.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + SmsOutboxPath()));
        ASSERT_TRUE(made.Execute(QStringLiteral("create table OutBox(ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                                                "Mbno Text(50), Msg Memo, Report int)")));
    }
    exec(QStringLiteral("update 订单明细 set 品名='1380013800'||ID where ID<=3"));

    CMyLog dialog;
    OpenOrderPanel(dialog);
    CGridCtrl &grid = Grid(dialog);
    ASSERT_TRUE(waitUntil([&] { return grid.GetRowCount() > 1; }));
    ControlCommandRecord record;
    record.value = QStringLiteral("品名@货品 ?数量 件已发出");
    EXPECT_EQ(SendDataChange(&grid, CMD_BULK_SMS, &record), 0);
    // The count is the number of messages queued, not the page the reply is on.
    ASSERT_TRUE(waitUntil([&] { return boxes.count() > 0; }));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("共3条短信已推送到发送平台")});
    CADOConnection outbox;
    ASSERT_TRUE(outbox.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + SmsOutboxPath()));
    CADORecordset queued(outbox);
    ASSERT_TRUE(queued.OpenQuery(QStringLiteral("select Mbno, Msg from OutBox order by ID")));
    QStringList messages;
    for (; !queued.IsEof(); queued.MoveNext())
        messages << queued.GetFieldTextAt(0, 6, 1) + u':' + queued.GetFieldTextAt(1, 6, 1);
    EXPECT_EQ(messages, (QStringList{QStringLiteral("13800138001:货品 2 件已发出"), QStringLiteral("13800138002:货品 3 件已发出"),
                                     QStringLiteral("13800138003:货品 4 件已发出")}));

    // A parameter left in the grid's query stops the command before anything
    // reaches the database; a "?" inside a literal is a value's own.
    const auto queuedCount = [&] {
        CADORecordset count(outbox);
        return count.OpenQuery(QStringLiteral("select count(*) from OutBox")) ? count.GetFieldTextAt(0, 6, 1) : QString();
    };
    boxes.clear();
    grid.LastSql = QStringLiteral("select 品名, 数量 from 订单明细 where ID<=?上限");
    {
        const DatabaseErrorWatch reached;
        EXPECT_EQ(SendDataChange(&grid, CMD_BULK_SMS, &record), 0);
        EXPECT_FALSE(reached.Reported()) << qPrintable(LastDatabaseError());
    }
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(u'\n'));
    EXPECT_EQ(queuedCount(), QStringLiteral("3"));
    grid.LastSql = QStringLiteral("select 品名, 数量 from 订单明细 where ID<=2 and 品名<>'谁?'");
    EXPECT_EQ(SendDataChange(&grid, CMD_BULK_SMS, &record), 0);
    ASSERT_TRUE(waitUntil([&] { return boxes.count() > 0; }));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("共2条短信已推送到发送平台")});
    EXPECT_EQ(queuedCount(), QStringLiteral("5"));

    // A message of the panel: the sender's value and the row's column fill their
    // words once, so a value's own "?数量" is its text.
    boxes.clear();
    grid.LastSql = QStringLiteral("select 品名, 数量 from 订单明细 where ID=1");
    ControlCommandRecord sent;
    SetMessageValue(sent, CMD_BULK_SMS, QStringLiteral("品名@?客户 ?数量 件"), [](const QString &name) -> std::optional<QString> {
        return name == QStringLiteral("客户") ? std::optional<QString>(QStringLiteral("问?数量")) : std::nullopt;
    });
    EXPECT_EQ(SendDataChange(&grid, CMD_BULK_SMS, &sent), 0);
    ASSERT_TRUE(waitUntil([&] { return boxes.count() > 0; }));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("共1条短信已推送到发送平台")});
    CADORecordset last(outbox);
    ASSERT_TRUE(last.OpenQuery(QStringLiteral("select Mbno, Msg from OutBox order by ID desc")));
    EXPECT_EQ(last.GetFieldTextAt(0, 6, 1) + u':' + last.GetFieldTextAt(1, 6, 1), QStringLiteral("13800138001:问?数量 2 件"));
}

// The orders and, below, the lines of the order chosen above.
std::unique_ptr<CDlgFile> OrdersAndLinesPanel()
{
    auto root = PanelDesign(QSize(640, 485), QStringLiteral("订单总览"), QStringLiteral("总览面板"), 2);
    CDlgFile &orders = AddControl(*root, 8, {20, 20, 600, 120}, QStringLiteral("订单表"));
    orders.String(2) = QStringLiteral("select * from 订单");
    orders.String(3) = QStringLiteral("订单");
    orders.String(4) = QStringLiteral("ID");
    orders.String(9) = QStringLiteral("明细"); // reloaded when the orders arrive
    orders.Integer(5) = 30;
    CDlgFile &lines = AddControl(*root, 8, {20, 150, 600, 300}, QStringLiteral("明细"));
    lines.String(2) = QStringLiteral("select * from 订单明细 where 订单=?订单");
    lines.String(3) = QStringLiteral("订单明细");
    lines.String(4) = QStringLiteral("ID");
    lines.String(9) = QStringLiteral("ID=订单"); // the order's key is the line's order
    lines.String(15) = QStringLiteral("订单表");
    lines.Integer(5) = 30;
    lines.Integer(7) = 1; // loaded by its master
    lines.Trailing(4) = 1;
    return root;
}

TEST_P(GridBindingTest, ADetailGridFollowsItsMasterAndUpdatesItsRowsOnlyWithValuesThatStand)
{
    exec(QStringLiteral("insert into 订单 values(2,'华南商行','待发')"));
    exec(QStringLiteral("insert into 订单明细(订单,品名,数量,单价) values(2,'南品',1,1)"));
    const auto design = OrdersAndLinesPanel();
    StorePanel(db, ModelNodeRow{143, 0, QStringLiteral("订单总览"), 2, 1}, design.get());
    CMyLog dialog;
    dialog.SetNodeID(143);
    dialog.OnInitDialog();
    auto *orders = dynamic_cast<CGridCtrl *>(Control(dialog, QStringLiteral("订单表")));
    auto *lines = dynamic_cast<CGridCtrl *>(Control(dialog, QStringLiteral("明细")));
    ASSERT_TRUE(orders && lines);
    ASSERT_TRUE(waitUntil([&] { return orders->GetRowCount() == 3 && lines->GetRowCount() == 31; }));
    // The detail's relation column is not shown; its query took the master's key.
    ASSERT_EQ(lines->GetColumnCount(), 4);
    EXPECT_EQ(lines->GetHeaderText(1), QStringLiteral("品名"));
    EXPECT_EQ(lines->WorkingSql, QStringLiteral("select * from 订单明细 where 订单=1"));
    EXPECT_EQ(lines->RecordCount, 65);
    EXPECT_EQ(lines->GetItemText(1, 0), QStringLiteral("1"));

    // Update detail rows: one statement for the lines of the master's current order,
    // texts quoted, numbers bare; a name or a number that cannot stand sends nothing.
    auto sent = std::make_shared<RecordingExecutor>(service);
    SetLocalExecutor(sent);
    for (const char *refused : {"<ITEM KEY=\"数量\" TYPE=\"3\">9 or 1=1</ITEM>",
                                "<ITEM KEY=\"品名='x' where 1=1 --\" TYPE=\"202\">x</ITEM>", ""}) {
        ControlCommandRecord record;
        record.value = QStringLiteral("<Contents>%1</Contents>").arg(QString::fromUtf8(refused));
        EXPECT_EQ(SendDataChange(lines, CMD_GRID_76, &record), 0) << refused;
    }
    ControlCommandRecord record;
    record.value = QStringLiteral("<Contents><ITEM KEY=\"品名\" TYPE=\"202\">O'Brien</ITEM>"
                                  "<ITEM KEY=\"数量\" TYPE=\"3\">9</ITEM></Contents>");
    EXPECT_EQ(SendDataChange(lines, CMD_GRID_76, &record), 0);
    ASSERT_TRUE(waitUntil([&] {
        return ValueOf(QStringLiteral("select count(*) from 订单明细 where 数量=9 and 品名='O''Brien'")) == QStringLiteral("65");
    }));
    EXPECT_EQ(sent->SqlOf(RequestCommand::Query).first(),
              QStringLiteral("update 订单明细 set  品名='O''Brien' , 数量=9  where  订单=1 "));
    EXPECT_EQ(ValueOf(QStringLiteral("select 品名 from 订单明细 where 订单=2")), QStringLiteral("南品"));
    // A value's own "CurUser()" is its text, stored as typed.
    record.value = QStringLiteral("<Contents><ITEM KEY=\"品名\" TYPE=\"202\">CurUser()的</ITEM></Contents>");
    EXPECT_EQ(SendDataChange(lines, CMD_GRID_76, &record), 0);
    const QString update = QStringLiteral("update 订单明细 set  品名='CurUser()的'  where  订单=1 ");
    ASSERT_TRUE(waitUntil([&] { return sent->SqlOf(RequestCommand::Query).size() >= 2; }));
    EXPECT_TRUE(sent->SqlOf(RequestCommand::Query).contains(update)) << qPrintable(sent->SqlOf(RequestCommand::Query).join(u'|'));
    EXPECT_TRUE(waitUntil([&] {
        return ValueOf(QStringLiteral("select min(品名) || max(品名) from 订单明细 where 订单=1"))
               == QStringLiteral("CurUser()的CurUser()的");
    }));
    SetLocalExecutor(service);

    // Another order chosen above: the lines follow it.
    orders->SetFocusCell(2, 1);
    ASSERT_TRUE(waitUntil([&] { return lines->GetRowCount() == 2 && lines->LoadBusy == 0; }));
    EXPECT_EQ(lines->GetItemText(1, 1), QStringLiteral("南品"));
    EXPECT_EQ(lines->WorkingSql, QStringLiteral("select * from 订单明细 where 订单=2"));
    EXPECT_EQ(boxes.count(), 0);
}

// The lines' statement writes each value in the engine's form of its column's
// kind: an emptied date or number is NULL, never '' (PostgreSQL refuses ''
// for a date and SQLite stores it beside NULL, and a number was refused
// whole); an emptied text is the empty text.
TEST_P(GridBindingTest, DetailRowsTakeAnEmptiedDateOrNumberAsNull)
{
    exec(QStringLiteral("insert into 订单 values(2,'华南商行','待发')"));
    exec(QStringLiteral("insert into 订单明细(订单,品名,数量,单价) values(2,'南品',1,1)"));
    exec(QStringLiteral("alter table 订单明细 add column 交货 date"));
    exec(QStringLiteral("update 订单明细 set 交货='2023-05-06'"));
    const auto design = OrdersAndLinesPanel();
    StorePanel(db, ModelNodeRow{143, 0, QStringLiteral("订单总览"), 2, 1}, design.get());
    CMyLog dialog;
    dialog.SetNodeID(143);
    dialog.OnInitDialog();
    auto *orders = dynamic_cast<CGridCtrl *>(Control(dialog, QStringLiteral("订单表")));
    auto *lines = dynamic_cast<CGridCtrl *>(Control(dialog, QStringLiteral("明细")));
    ASSERT_TRUE(orders && lines);
    ASSERT_TRUE(waitUntil([&] { return orders->GetRowCount() == 3 && lines->GetRowCount() == 31; }));

    ControlCommandRecord record;
    record.value = QStringLiteral("<Contents><ITEM KEY=\"交货\" TYPE=\"7\"></ITEM><ITEM KEY=\"单价\" TYPE=\"131\"/>"
                                  "<ITEM KEY=\"品名\" TYPE=\"202\"></ITEM></Contents>");
    EXPECT_EQ(SendDataChange(lines, CMD_GRID_76, &record), 0);
    const QString emptied =
        QStringLiteral("select count(*) from 订单明细 where 订单=1 and 交货 is null and 单价 is null and 品名=''");
    EXPECT_TRUE(waitUntil([&] { return ValueOf(emptied) == QStringLiteral("65"); })) << qPrintable(ValueOf(emptied));
    EXPECT_EQ(ValueOf(QStringLiteral("select count(*) from 订单明细 where 交货 is null")), QStringLiteral("65"));
    EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'|'));
}

TEST_P(GridBindingTest, AFuzzyFilterTakesTheSearchTextAsAValueNeverAsSql)
{
    CMyLog dialog;
    OpenOrderPanel(dialog);
    CGridCtrl &grid = Grid(dialog);
    ASSERT_TRUE(waitUntil([&] { return grid.GetRowCount() > 1; }));
    ControlCommandRecord record;
    record.value = QStringLiteral("品名 like '%?客户%'");
    dialog.SetControlValue(QStringLiteral("客户"), QString());
    EXPECT_EQ(SendDataChange(&grid, CMD_FUZZY_FILTER, &record), 0);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("模糊查询不能为空"));

    exec(QStringLiteral("update 订单明细 set 品名='O''Brien' where ID=7"));
    exec(QStringLiteral("update 订单明细 set 品名='谁?品' where ID=8"));
    // A "?" in the search text is the user's own, no parameter left unfilled.
    for (const auto &[typed, rows] :
         {std::pair{"O'Brien", 2}, std::pair{"x' or '1'='1", 1}, std::pair{"品6", 8}, std::pair{"谁?", 2}}) {
        dialog.SetControlValue(QStringLiteral("客户"), QString::fromUtf8(typed));
        EXPECT_EQ(SendDataChange(&grid, CMD_FUZZY_FILTER, &record), 1) << typed;
        ASSERT_TRUE(waitUntil([&] { return grid.LoadBusy == 0; }));
        QStringList names;
        for (int row = 1; row < grid.GetRowCount(); ++row)
            names << grid.GetItemText(row, 2);
        EXPECT_EQ(grid.GetRowCount(), rows) << typed << " " << qPrintable(grid.FilterText) << qPrintable(names.join(u','));
        EXPECT_EQ(grid.PageIndex, 0);
    }
    // "?客户" is a whole word: "?客户编号" is left alone.
    record.value = QStringLiteral("品名 like '%?客户编号%'");
    EXPECT_EQ(SendDataChange(&grid, CMD_FUZZY_FILTER, &record), 0);
}

TEST_P(GridBindingTest, ADetailGridWithoutItsMastersValuesDoesNotLoad)
{
    CMyLog dialog;
    OpenOrderPanel(dialog);
    CGridCtrl &grid = Grid(dialog);
    ASSERT_TRUE(waitUntil([&] { return grid.GetRowCount() > 1; }));
    // As a detail grid whose master does not answer: the "?" stays, nothing is sent.
    grid.LinkMode = 1;
    grid.MastDataName = QStringLiteral("无此主表");
    const QString last = grid.LastSql;
    ControlCommandRecord record;
    EXPECT_EQ(SendDataChange(&grid, CMD_GRID_27, &record), 1);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("SQL语句参数不全,退出访问!"));
    EXPECT_EQ(grid.LoadBusy, 0);
    EXPECT_EQ(grid.ReloadFlag, 1);
    EXPECT_EQ(grid.LastSql, last);
    EXPECT_EQ(grid.GetRowCount(), 1);
}

TEST_P(GridBindingTest, AGridOnAPageNotShownLoadsWhenItsPageIsShown)
{
    UseTabbedPanel();
    CMyLog dialog;
    OpenOrderPanel(dialog);
    CGridCtrl &grid = Grid(dialog);
    auto *tabs = dynamic_cast<CCoolTabCtrl *>(Control(dialog, QStringLiteral("订单页")));
    ASSERT_NE(tabs, nullptr);
    dialog.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("客户")), QStringLiteral("华北贸易"));
    // Asked with the panel, the grid on the hidden page waits for its page.
    EXPECT_EQ(grid.GetRowCount(), 0);
    EXPECT_EQ(grid.ReloadFlag, 1);
    EXPECT_TRUE(grid.LastSql.isEmpty());
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->Tab(1)->Rect.center());
    ASSERT_EQ(tabs->GetActivePage(), 1);
    ASSERT_TRUE(waitUntil([&] { return grid.GetRowCount() == 31; }));
    EXPECT_EQ(grid.ReloadFlag, 0);
    EXPECT_EQ(grid.RecordCount, 65);
    QCoreApplication::processEvents();
    grabToPng(&dialog, Png(QStringLiteral("tab-page")));
}

// A grid of its own in a window, bound to the order lines.
class StandaloneGrid {
public:
    StandaloneGrid()
    {
        window.resize(640, 360);
        grid = new CGridCtrl(0, 0, 0, 0, &window);
        grid->DataList = QStringLiteral("订单明细");
        grid->DataKeyField = QStringLiteral("ID");
        grid->CreateFromDefinition(&window, QRect(10, 10, 600, 300));
    }
    QWidget window;
    CGridCtrl *grid;
};

// The values a grid is opened with filter its rows, each quoted under its name,
// whether or not the name is a column of the grid's table (a query may name its
// columns otherwise). A filter that cannot be built, or whose query fails, shows
// no row: never more rows than were asked for.
TEST_P(GridBindingTest, TheOpeningValuesFilterTheRowsOrNoRowShows)
{
    exec(QStringLiteral("update 订单明细 set 品名='O''Brien' where ID=7"));
    exec(QStringLiteral("insert into 订单明细(订单,品名,数量,单价) values(2,'乙1',1,1)"));
    exec(QStringLiteral("insert into 订单明细(订单,品名,数量,单价) values(2,'乙2',2,1)"));
    const QString lines = QStringLiteral("select * from 订单明细 where Filter()");
    const QString byOrderNumber =
        QStringLiteral("select * from (select ID, 订单 as 订单号, 品名 from 订单明细) 明细 where Filter()");
    const struct {
        const char *what;
        QString sql;
        const char *values;
        QString lastSql;
        QStringList keys; // the rows shown, by key
    } cases[] = {
        {"columns of the table", lines,
         "<ITEM KEY=\"订单\">1</ITEM><ITEM KEY=\"品名\">O'Brien</ITEM>",
         QStringLiteral("select * from 订单明细 where ( 订单='1'  and  品名='O''Brien' )"), {"7"}},
        {"a column of the query only", byOrderNumber, "<ITEM KEY=\"订单号\">2</ITEM>",
         QStringLiteral("select * from (select ID, 订单 as 订单号, 品名 from 订单明细) 明细 where ( 订单号='2' )"),
         {"66", "67"}},
        {"no column at all", lines, "<ITEM KEY=\"订单\">1</ITEM><ITEM KEY=\"无此列\">1</ITEM>",
         QStringLiteral("select * from 订单明细 where ( 订单='1'  and  无此列='1' )"), {}},
        {"a name that is no name", lines, "<ITEM KEY=\"订单\">1</ITEM><ITEM KEY=\"1=1 or ID\">1</ITEM>",
         QStringLiteral("select * from 订单明细 where ((1=0))"), {}},
        {"values that do not read", lines, "<ITEM KEY=\"订单\">1",
         QStringLiteral("select * from 订单明细 where ((1=0))"), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        StandaloneGrid bound;
        CGridCtrl &grid = *bound.grid;
        grid.SQLText = c.sql;
        grid.SetOpenParams(QStringLiteral("<Contents>") + QString::fromUtf8(c.values) + QStringLiteral("</Contents>"));
        grid.LoadFromSql();
        EXPECT_EQ(grid.LastSql, c.lastSql);
        QStringList keys;
        for (int row = 1; row < grid.GetRowCount(); ++row)
            keys << grid.GetCell(row, 0)->KeyValue();
        EXPECT_EQ(keys, c.keys);
    }
}

TEST_P(GridBindingTest, AMastersValuesFillTheirOwnWordsOnlyAndOnlyAsValues)
{
    StandaloneGrid bound;
    CGridCtrl &grid = *bound.grid;
    grid.LinkMode = 1;
    grid.SQLText = QStringLiteral("select * from 订单明细 where 订单=?A and 品名<>'?AB'");
    exec(QStringLiteral("update 订单明细 set 品名='O''Brien' where ID=7"));
    grid.ParamValues = QStringLiteral("<Contents><ITEM KEY=\"A\">1</ITEM><ITEM KEY=\"AB\">O'Brien</ITEM></Contents>");
    grid.LoadFromSql();
    EXPECT_EQ(grid.LastSql, QStringLiteral("select * from 订单明细 where 订单=1 and 品名<>'O''Brien'"));
    EXPECT_EQ(grid.GetRowCount(), 31);
    // A value that is no number cannot stand outside quotes: nothing is sent.
    grid.ParamValues = QStringLiteral("<Contents><ITEM KEY=\"A\">1 or 1=1</ITEM><ITEM KEY=\"AB\">x</ITEM></Contents>");
    grid.ReloadFlag = 1;
    grid.LoadFromSql();
    EXPECT_EQ(grid.WorkingSql, QStringLiteral("select * from 订单明细 where 订单=?A and 品名<>'x'"));
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("SQL语句参数不全,退出访问!"));
    EXPECT_EQ(grid.GetRowCount(), 1);
    // A name holding Chinese punctuation is one name.
    grid.SQLText = QStringLiteral("select * from 订单明细 where 订单=?订单（号） and ID=?ID");
    grid.ParamValues = QStringLiteral("<Contents><ITEM KEY=\"订单（号）\">1</ITEM><ITEM KEY=\"ID\">7</ITEM></Contents>");
    grid.ReloadFlag = 1;
    boxes.clear();
    grid.LoadFromSql();
    EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(grid.LastSql, QStringLiteral("select * from 订单明细 where 订单=1 and ID=7"));
    EXPECT_EQ(grid.GetRowCount(), 2);
}

// The master's values go in once, with the login's words: a value's own
// "Filter()" or "CurUser()" is its text, and the grid's filter condition takes
// the place of the statement's own "Filter()" only.
TEST_P(GridBindingTest, AValuesFilterOrCurUserIsItsOwnText)
{
    StandaloneGrid bound;
    CGridCtrl &grid = *bound.grid;
    grid.LinkMode = 1;
    grid.SQLText = QStringLiteral("select * from 订单明细 where 订单=?A and 品名<>'?AB' and 品名<>'CurUser()' and Filter()");
    grid.FilterText = QStringLiteral("数量>0");
    for (const QString &typed : {QStringLiteral("Filter()"), QStringLiteral("CurUser()的")}) {
        grid.ParamValues = QStringLiteral("<Contents><ITEM KEY=\"A\">1</ITEM><ITEM KEY=\"AB\">%1</ITEM></Contents>")
                               .arg(typed);
        grid.ReloadFlag = 1;
        grid.LoadFromSql();
        EXPECT_EQ(grid.LastSql, QStringLiteral("select * from 订单明细 where 订单=1 and 品名<>'%1' and 品名<>'管理员' "
                                               "and (数量>0)")
                                    .arg(typed));
        EXPECT_GT(grid.GetRowCount(), 1) << qPrintable(typed);
    }
}

// A fuzzy condition takes the login's words in the pass that fills its values:
// the condition's own "CurUser()" is the user, a value's own is its text, in the
// grid's "Filter()" as in the icon board's.
TEST_P(GridBindingTest, AFuzzyConditionTakesTheLoginsWordsWithItsValuesOnce)
{
    exec(QStringLiteral("update 订单明细 set 品名='管理员' where ID=3"));
    exec(QStringLiteral("update 订单明细 set 品名='CurUser()的' where ID=5"));
    StandaloneGrid bound;
    CGridCtrl &grid = *bound.grid;
    grid.SQLText = QStringLiteral("select * from 订单明细 where Filter()");
    grid.LoadFromSql();
    ASSERT_TRUE(waitUntil([&] { return grid.LoadBusy == 0 && grid.GetRowCount() > 1; }));
    const ParamLookup typed = [](const QString &name) -> std::optional<QString> {
        return name == QStringLiteral("名") ? std::optional<QString>(QStringLiteral("CurUser()的")) : std::nullopt;
    };
    ControlCommandRecord record;
    SetMessageValue(record, CMD_FUZZY_FILTER, QStringLiteral("品名='CurUser()' or 品名='?名'"), typed);
    EXPECT_EQ(SendDataChange(&grid, CMD_FUZZY_FILTER, &record), 1);
    ASSERT_TRUE(waitUntil([&] { return grid.LoadBusy == 0; }));
    EXPECT_EQ(grid.LastSql, QStringLiteral("select * from 订单明细 where (品名='管理员' or 品名='CurUser()的')"));
    QStringList keys;
    for (int row = 1; row < grid.GetRowCount(); ++row)
        keys << grid.GetCell(row, 0)->KeyValue();
    keys.sort();
    EXPECT_EQ(keys, (QStringList{QStringLiteral("3"), QStringLiteral("5")}));

    // The icon board: its query with the condition in place of "Filter()", as sent.
    auto sent = std::make_shared<RecordingExecutor>(service);
    SetLocalExecutor(sent);
    QWidget window;
    auto *board = new CIconView(&window);
    board->SourceSql = QStringLiteral("select ID, 品名 from 订单明细 where Filter()");
    ControlCommandRecord boardRecord;
    SetMessageValue(boardRecord, CMD_FUZZY_FILTER, QStringLiteral("品名='CurUser()' or 品名='?名'"), typed);
    EXPECT_EQ(board->FuzzyFilter(boardRecord), 1);
    ASSERT_TRUE(waitUntil([&] { return !sent->SqlOf(RequestCommand::Query).isEmpty(); }));
    EXPECT_EQ(sent->SqlOf(RequestCommand::Query).first(),
              QStringLiteral("select ID, 品名 from 订单明细 where (品名='管理员' or 品名='CurUser()的')"));
    SetLocalExecutor(service);
    EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'|'));
}

// A "?" that no name follows is the statement's own text: the panel's record, the
// drop-down's list and the grid's rows load with it, and a "?name" beside it is
// still filled.
TEST_P(GridBindingTest, AQuestionMarkThatNoNameFollowsIsTheStatementsOwnText)
{
    exec(QStringLiteral("update 订单明细 set 品名='?' where ID=2"));
    StoreOrderPanel([](CDlgFile &panel) {
        panel.Str3 += QStringLiteral(" and 客户<>'?'");
        ControlNamed(panel, QStringLiteral("明细")).String(2) += QStringLiteral(" and 品名<>'?'");
        ControlNamed(panel, QStringLiteral("状态")).String(2) =
            QStringLiteral("select 状态 from 订单 where 状态<>'?' union select '待发?' from 订单");
    });
    CMyLog dialog;
    OpenOrderPanel(dialog);
    CGridCtrl &grid = Grid(dialog);
    ASSERT_TRUE(waitUntil([&] { return grid.LoadBusy == 0 && grid.GetRowCount() > 1; }))
        << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("客户")), QStringLiteral("华北贸易"));
    EXPECT_EQ(grid.LastSql, QStringLiteral("select * from 订单明细 where 订单=1 and 品名<>'?'"));
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("记录数")), QStringLiteral("64"));
    auto *states = dynamic_cast<QComboBox *>(Control(dialog, QStringLiteral("状态")));
    ASSERT_NE(states, nullptr);
    QStringList items;
    for (int i = 0; i < states->count(); ++i)
        items << states->itemText(i);
    items.sort();
    EXPECT_EQ(items, (QStringList{QStringLiteral("已发"), QStringLiteral("待发?")}));
}

// The totals a row change on a summed column asks for, and the export, ask for the
// rows the grid shows: the query it last loaded with its filter and its master's
// values. The counts stay those of the filtered rows.
TEST_P(GridBindingTest, TotalsAndTheExportAskForTheRowsTheGridShows)
{
    exec(QStringLiteral("insert into 订单明细(订单,品名,数量,单价) values(2,'品6乙',1,1)"));
    const auto changeSummedColumn = [](CGridCtrl &grid) {
        ControlCommandRecord record;
        record.part = grid.GetCell(2, 0)->KeyValue();
        record.value = QStringLiteral("<Contents><ITEM KEY=\"数量\">9</ITEM></Contents>");
        return grid.OnDataChange(CMD_SET_VALUE, record);
    };
    const auto filter = [](CGridCtrl &grid) {
        ControlCommandRecord record;
        record.value = QStringLiteral("品名 like '%品6%'");
        return grid.OnDataChange(CMD_FUZZY_FILTER, record);
    };

    // On the panel: the page controls keep the filtered counts.
    StoreOrderPanel([](CDlgFile &panel) { ControlNamed(panel, QStringLiteral("明细")).String(7) = QStringLiteral("数量-合计"); });
    {
        CMyLog dialog;
        OpenOrderPanel(dialog);
        CGridCtrl &grid = Grid(dialog);
        ASSERT_TRUE(waitUntil([&] { return grid.LoadBusy == 0 && grid.GetRowCount() > 1; }));
        EXPECT_EQ(dialog.GetControlValue(QStringLiteral("页数")), QStringLiteral("3"));
        ASSERT_EQ(filter(grid), 1);
        ASSERT_TRUE(waitUntil([&] { return grid.LoadBusy == 0 && grid.GetRowCount() == 8; }));
        EXPECT_EQ(changeSummedColumn(grid), 1);
        EXPECT_EQ(dialog.GetControlValue(QStringLiteral("记录数")), QStringLiteral("7"));
        EXPECT_EQ(dialog.GetControlValue(QStringLiteral("页数")), QStringLiteral("1"));
        EXPECT_EQ(dialog.GetControlValue(QStringLiteral("页码")), QStringLiteral("1"));
        dialog.show();
        QCoreApplication::processEvents();
        grabToPng(&dialog, Png(QStringLiteral("filtered-totals")));
    }

    // Every way a grid takes its filter and its master's values.
    const QString master = QStringLiteral("<Contents><ITEM KEY=\"订单\">1</ITEM></Contents>");
    const struct {
        const char *sql;
        int linkMode;
    } cases[] = {
        {"select * from 订单明细 where 订单=1", 0},
        {"select * from 订单明细 where 订单=1 and Filter()", 0},
        {"select * from 订单明细 where 订单=?订单", 1},
        {"select * from 订单明细 where 订单=?订单 and Filter()", 1},
        {"select * from 订单明细", 1},
        {"select * from 订单明细 where 品名<>'?'", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        StandaloneGrid bound;
        CGridCtrl &grid = *bound.grid;
        grid.LinkMode = c.linkMode;
        grid.SQLText = QString::fromUtf8(c.sql);
        grid.ParamValues = c.linkMode == 0 ? QString() : master;
        grid.SumField = QStringLiteral("数量-合计");
        grid.LoadFromSql();
        EXPECT_EQ(grid.RecordCount, 65);
        ASSERT_EQ(filter(grid), 1);
        ASSERT_EQ(grid.GetRowCount(), 8);
        EXPECT_EQ(changeSummedColumn(grid), 1);
        EXPECT_EQ(grid.RecordCount, 7);
        EXPECT_EQ(grid.PageCount, 1);
        CSendData request;
        grid.FillExportRequest(request);
        CGetData reply;
        ASSERT_EQ(SubmitRequest(reply, request), 1);
        QStringList keys;
        ReadFirstColumnValues(reply.ResultXml, &keys);
        EXPECT_EQ(keys.size(), 7);
    }
    EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'|'));
}

// A grid inside a group box or on a tab page hands its totals to the panel's
// controls, and its questions to the panel, as it does lying on the panel
// itself; the group keeps its own value. Before, the page kept both to itself:
// only a field on the page took a total, and a question (the description of a
// detail grid a delete asks for) went unanswered.
TEST_P(GridBindingTest, AGridInAGroupBoxOrOnATabPageHandsItsTotalsToThePanel)
{
    enum Place { OnThePanel, InAGroupBox, OnATabPage };
    QString onPanel;
    for (const Place place : {OnThePanel, InAGroupBox, OnATabPage}) {
        SCOPED_TRACE(place == OnThePanel ? "on the panel" : place == InAGroupBox ? "in a group box" : "on a tab page");
        StoreOrderPanel([place](CDlgFile &panel) {
            ControlNamed(panel, QStringLiteral("明细")).String(7) = QStringLiteral("数量-合计");
            if (place == OnThePanel)
                return;
            for (qsizetype i = 0; i < panel.Children.GetSize(); ++i) {
                if (panel.Child(i)->Name != QStringLiteral("明细"))
                    continue;
                std::unique_ptr<CDlgFile> grid(static_cast<CDlgFile *>(panel.Children.RemoveAt(i).release()));
                grid->Left = 10;
                grid->Top = 16;
                if (place == InAGroupBox) {
                    AddControl(panel, 2, {10, 40, 620, 325}, QStringLiteral("明细组"), QStringLiteral("明细"))
                        .AddChild(std::move(grid));
                } else {
                    CDlgFile &tabs = AddControl(panel, 13, {10, 40, 620, 325}, QStringLiteral("明细页签"));
                    AddControl(tabs, 14, {}, QStringLiteral("明细页"), QStringLiteral("TAG")).AddChild(std::move(grid));
                }
                break;
            }
        });
        CMyLog dialog;
        OpenOrderPanel(dialog);
        CGridCtrl &grid = Grid(dialog);
        ASSERT_TRUE(waitUntil([&] { return grid.LoadBusy == 0 && grid.GetRowCount() > 1; }));
        const QString total = dialog.GetControlValue(QStringLiteral("合计"));
        if (place == OnThePanel) {
            onPanel = total;
            EXPECT_FALSE(onPanel.isEmpty());
            continue;
        }
        EXPECT_EQ(total, onPanel);
        if (place == InAGroupBox) {
            EXPECT_EQ(dialog.GetControlValue(QStringLiteral("明细组")), QString());
        }
        // A question the grid sends the window it lies in, as its delete does.
        QWidget *host = grid.parentWidget();
        while (host && !platform::hwndOf(host))
            host = host->parentWidget();
        ASSERT_NE(host, nullptr);
        ControlCommandRecord ask;
        ask.target = QStringLiteral("明细");
        ask.param = &grid;
        EXPECT_EQ(SendDataChange(host, CMD_QUERY_SOURCE, &ask), 1);
        EXPECT_TRUE(ask.value.contains(QStringLiteral("<DATALIST>订单明细</DATALIST>"))) << qPrintable(ask.value);
    }
    EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'|'));
}

TEST_P(GridBindingTest, ThePanelDescribesItsLoadedGridToOtherPanels)
{
    CMyLog dialog;
    OpenOrderPanel(dialog);
    CGridCtrl &grid = Grid(dialog);
    ASSERT_TRUE(waitUntil([&] { return grid.GetRowCount() > 1; }));
    const auto describe = [&](int code, const QString &target, const QString &value, QString *answer) {
        ControlCommandRecord record;
        record.target = target;
        record.value = value;
        const LRESULT result = SendDataChange(&dialog, code, &record);
        *answer = record.value;
        return result;
    };

    // A plain grid: the query it loaded, its filter once the grid filtered itself.
    QString answer;
    EXPECT_EQ(describe(CMD_QUERY_SOURCE, QStringLiteral("明细"), QString(), &answer), 1);
    EXPECT_EQ(answer, QStringLiteral("<Contents>\r\n<SQL>select * from 订单明细 where 订单=1</SQL>\r\n<FILTER/>\r\n"
                                     "<DATALIST>订单明细</DATALIST>\r\n<DATAKEY>ID</DATAKEY>\r\n"
                                     "<DATAKEYVAL>1</DATAKEYVAL>\r\n<RELATION/>\r\n</Contents>\r\n"));
    ControlCommandRecord filter;
    filter.value = QStringLiteral("品名 like '%品6%'");
    EXPECT_EQ(SendDataChange(&grid, CMD_FUZZY_FILTER, &filter), 1);
    ASSERT_TRUE(waitUntil([&] { return grid.GetRowCount() == 8; })); // 品6, 品60 to 品65
    EXPECT_EQ(describe(CMD_QUERY_SOURCE, QStringLiteral("明细"), QString(), &answer), 1);
    EXPECT_EQ(answer, QStringLiteral("<Contents>\r\n<SQL>select * from 订单明细 where 订单=1</SQL>\r\n"
                                     "<FILTER>品名 like '%品6%'</FILTER>\r\n<DATALIST>订单明细</DATALIST>\r\n"
                                     "<DATAKEY>ID</DATAKEY>\r\n<DATAKEYVAL>6</DATAKEYVAL>\r\n<RELATION/>\r\n"
                                     "</Contents>\r\n"));
    EXPECT_EQ(describe(CMD_DESCRIBE_DETAIL_GRID, QString(), QStringLiteral("明细"), &answer), 0);
    EXPECT_TRUE(answer.isEmpty());

    // As a detail grid of a relation it describes its relation and parameters.
    grid.GridType = 1;
    grid.LevelRelationDealWith = 1;
    grid.RelationRegulation = QStringLiteral("订单号=订单");
    EXPECT_EQ(describe(CMD_DESCRIBE_DETAIL_GRID, QString(), QStringLiteral("明细"), &answer), 1);
    EXPECT_EQ(answer, QStringLiteral("<Contents>\r\n<ID>%1</ID>\r\n<CTRLNAME>明细</CTRLNAME>\r\n"
                                     "<DATALIST>订单明细</DATALIST>\r\n<FIELDITEM>\r\n"
                                     "<ITEM KEY=\"订单号\">1</ITEM>\r\n</FIELDITEM>\r\n</Contents>\r\n")
                          .arg(dialog.NodeID));
    EXPECT_EQ(describe(CMD_QUERY_SOURCE, QStringLiteral("明细"), QString(), &answer), 1);
    // Its query as designed, its filter condition apart (a report puts it in
    // after filling the query's words).
    EXPECT_EQ(answer, QStringLiteral("<Contents>\r\n<SQL>select * from 订单明细 where 订单=?订单号</SQL>\r\n"
                                     "<FILTER/>\r\n<DATALIST>订单明细</DATALIST>\r\n<DATAKEY>ID</DATAKEY>\r\n"
                                     "<DATAKEYVAL>6</DATAKEYVAL>\r\n<RELATION>订单号=订单</RELATION>\r\n"
                                     "<CONDITION>品名 like '%品6%'</CONDITION>\r\n</Contents>\r\n"));
}

VESK_DATABASE_TEST_SUITE(GridBindingTest);

} // namespace
} // namespace vesk::test
