// What a control asks its panel for (code 31) is the value as the record holds
// it, on both engines, on the client's own database and through the
// application server: a numeric(12,4) balance its edit shows with the
// program's two decimals (1234.57) and a timestamp its date field shows
// without the time reach the queries of a drop-down, a check list and a static
// text, a button's statement, the fuzzy filters of the panel and of an icon
// board and a configured message whole (1234.5678, 08:30:00), so that each
// finds the row the record names and not the one the shown values name. A
// message's script condition reads the person's form. A value the user typed
// goes as typed.
#include "control_test_support.h"
#include "server/server_fixture.h"

#include "support/event_wait.h"

#include "controls/check_list_box_ch.h"
#include "controls/icon_view.h"
#include "controls/img_button.h"
#include "controls/list_box_ch.h"
#include "controls/register_controls.h"
#include "controls/static_ch.h"
#include "controls/wb_button.h"
#include "runtime/control_command.h"
#include "runtime/control_type_code.h"
#include "runtime/my_log.h"
#include "runtime/panel_engine.h"
#include "runtime/panel_steps.h"

#include "core/request_workers.h"
#include "core/settings_file.h"
#include "data/ado_connection.h"
#include "shell/app_settings.h"

#include <QGuiApplication>

#include <functional>

namespace vesk::test {
namespace {

constexpr int kPanelNode = 531;

// Both placeholders are filled from what the record holds: "余额=1234.5678 and 建档='2023-05-06
// 08:30:00'". Only row 1 (准确) matches this. The shown values, 1234.57 and midnight, would match
// row 2 (显示) instead.
const QString kCondition = QStringLiteral("余额=?余额 and 建档='?建档'");

std::unique_ptr<CDlgFile> BalancePanel()
{
    auto root = PanelDesign(QSize(520, 420), QStringLiteral("客户面板"), QStringLiteral("客户"), 2);
    // The panel's own query carries Filter(). The panel fuzzy filter reader checks the filled
    // condition recorded in RequestExtraText, not the rows it loads.
    root->Str3 = QStringLiteral("select * from 客户 where Filter() order by ID");
    root->Str4 = QStringLiteral("客户");
    root->Str5 = QStringLiteral("ID");
    int top = 20;
    for (const char *name : {"名称", "余额"}) {
        CDlgFile &edit = AddControl(*root, CONTROL_EDIT, {20, top, 160, 22}, QString::fromUtf8(name));
        SlotE(edit, 0) = -1; // no input assist
        top += 30;
    }
    AddControl(*root, CONTROL_DATETIME, {20, 80, 160, 22}, QStringLiteral("建档"));
    // One options query is shared by the drop-down (as its text), the check list and the static
    // text. Each reader then lists the names of the rows the filled condition found.
    const QString options = QStringLiteral("select 名称 from 选项 where ") + kCondition + QStringLiteral(" order by ID");
    AddControl(*root, CONTROL_DROPDOWN, {200, 20, 160, 88}, QStringLiteral("下拉"), options);
    CDlgFile &checks = AddControl(*root, CONTROL_CHECKLIST, {200, 60, 160, 80}, QStringLiteral("清单"));
    SlotS(checks, 1) = options;
    CDlgFile &label = AddControl(*root, CONTROL_STATIC, {200, 150, 160, 22}, QStringLiteral("说明"), QStringLiteral("-"));
    SlotS(label, 2) = options;
    SlotS(label, 4) = QStringLiteral("<Contents/>");
    CDlgFile &button = AddControl(*root, CONTROL_BUTTON, {200, 180, 90, 30}, QStringLiteral("按钮"), QStringLiteral("标记"));
    SlotI(button, 4) = -1;
    SlotI(button, 7) = -1;
    // The button marks every matching row. The reader reads the mark back, so a wrongly filled
    // condition marks 显示 instead of 准确.
    SlotS(button, 2) = QStringLiteral("update 选项 set 标记='按' where ") + kCondition;
    CDlgFile &board = AddControl(*root, CONTROL_ICONBOARD, {20, 220, 300, 180}, QStringLiteral("选项图"));
    SlotI(board, 4) = 0; // no refresh
    SlotS(board, 1) = QStringLiteral("select ID,名称 from 选项 where Filter() order by ID");
    SlotS(board, 6) = QStringLiteral("?名称");
    SlotS(board, 7) = QStringLiteral("名称");
    SlotS(board, 10) = QStringLiteral("选项");
    SlotS(board, 11) = QStringLiteral("ID");
    return root;
}

// Returns nullptr both when no control has the name and when the first one that does is not a T.
template<typename T>
T *ControlOf(const PanelHost &host, const QString &name)
{
    for (const KeyValueItem &item : host.Controls)
        if (item.Name == name)
            return dynamic_cast<T *>(item.Value.data());
    return nullptr;
}

class PanelValueReadersTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // Panels are created and destroyed inside the test, so closing the last window must not
        // end the application.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        RegisterPanelEngine();
        RegisterControls();
        // Two program decimals make the balance edit show 1234.57 while the record holds
        // 1234.5678. TearDown sets the setting back to 0.
        ASSERT_TRUE(WriteIniString(QStringLiteral("BaseSet"), QStringLiteral("SoftPrecision"), QStringLiteral("2")));
        LoadSettings();
        const bool pg = GetParam() == platform::db::Engine::Postgres;
        const QString stamp = pg ? QStringLiteral("timestamp") : QStringLiteral("datetime");
        exec(QStringLiteral("create table 客户(ID int primary key, 名称 varchar(20), 余额 numeric(12,4), 建档 %1)").arg(stamp));
        exec(QStringLiteral("insert into 客户 values(1,'华北贸易',1234.5678,'2023-05-06 08:30:00')"));
        exec(QStringLiteral("create table 选项(ID int primary key, 余额 numeric(12,4), 建档 %1, 名称 varchar(20), "
                            "标记 varchar(10))")
                 .arg(stamp));
        // The row the record holds, the row its shown values name (on PostgreSQL
        // '2023-05-06' is that midnight), and the row of the typed balance.
        exec(QStringLiteral("insert into 选项 values(1,1234.5678,'2023-05-06 08:30:00','准确','')\r\ngo\r\n"
                            "insert into 选项 values(2,1234.57,'2023-05-06 00:00:00','显示','')\r\ngo\r\n"
                            "insert into 选项 values(3,99.5,'2023-05-06 08:30:00','改后','')"));
        // StorePanel needs its own connection, opened on the test database's connection string.
        CADOConnection db;
        ASSERT_TRUE(db.Open(database->connectionString())) << qPrintable(db.GetLastErrorText());
        const auto design = BalancePanel();
        ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{kPanelNode, 0, QStringLiteral("客户"), 2, 1}, design.get()));
        ASSERT_NO_FATAL_FAILURE(startServer());
    }

    void TearDown() override
    {
        // Waits until no request worker is running, so the setting reset and the fixture teardown
        // do not start while a request is still in flight.
        waitUntil([] { return RequestWorkerCount() == 0; });
        WriteIniString(QStringLiteral("BaseSet"), QStringLiteral("SoftPrecision"), QStringLiteral("0"));
        LoadSettings();
        ServerTest::TearDown();
    }
};

TEST_P(PanelValueReadersTest, EveryReaderOfAControlsValueTakesItAsTheRecordHoldsIt)
{
    // What each reader made of the condition: the names of the rows it found,
    // or the condition it filled.
    struct Reader {
        const char *name;
        std::function<QString(CMyLog &)> read;
    };
    const auto settled = [] { return RequestWorkerCount() == 0; };
    const auto captions = [](const CIconView &board) {
        QStringList texts;
        for (const CImgButton *button : board.Icons())
            texts << button->text();
        return texts.join(u';');
    };
    // The captions of all three rows in ID order; this is what the board shows with no filter.
    const QString all = QStringLiteral("准确;显示;改后");
    // The board with every row again, before a filter.
    const auto AllIcons = [&](CMyLog &panel) {
        auto *board = ControlOf<CIconView>(panel, QStringLiteral("选项图"));
        ControlCommandRecord record;
        record.value = QStringLiteral("ID>0");
        SendDataChange(board, CMD_FUZZY_FILTER, &record);
        EXPECT_TRUE(waitUntil([&] { return settled() && captions(*board) == all; })) << qPrintable(captions(*board));
        return board;
    };
    const auto Filtered = [&](const CIconView &board) {
        // If the wait times out, the captions current at that point are returned, and the
        // expectation reports them.
        waitUntil([&] { return settled() && captions(board) != all; });
        return captions(board);
    };
    const Reader readers[] = {
        {"drop-down options",
         [&](CMyLog &panel) {
             auto *list = ControlOf<CListBoxCh>(panel, QStringLiteral("下拉"));
             ControlCommandRecord reload;
             SendDataChange(list, CMD_RELOAD, &reload);
             waitUntil([&] { return settled() && list->count() > 0; });
             QStringList texts;
             for (int i = 0; i < list->count(); ++i)
                 texts << list->itemText(i);
             return texts.join(u';');
         }},
        {"check list items",
         [&](CMyLog &panel) {
             auto *list = ControlOf<CCheckListBoxCh>(panel, QStringLiteral("清单"));
             ControlCommandRecord reload;
             SendDataChange(list, CMD_RELOAD, &reload);
             waitUntil([&] { return settled() && !list->ItemTexts().isEmpty(); });
             return list->ItemTexts().join(u';');
         }},
        {"static text",
         [&](CMyLog &panel) {
             auto *label = ControlOf<CStaticCh>(panel, QStringLiteral("说明"));
             ControlCommandRecord reload;
             SendDataChange(label, CMD_RELOAD, &reload);
             return label->CurrentText();
         }},
        {"button statement",
         [&](CMyLog &panel) {
             // Marks are cleared first because the readers run four times: two connection modes,
             // each as loaded and typed. Only this run's marks may be counted.
             exec(QStringLiteral("update 选项 set 标记=''"));
             auto *button = ControlOf<CWBButton>(panel, QStringLiteral("按钮"));
             QString parameters;
             button->RunButtonAction(parameters);
             button->RunCommand(parameters);
             // min picks one name among the marked rows. With the right condition, exactly one row
             // carries the mark.
             return scalar(QStringLiteral("select min(名称) from 选项 where 标记='按'"));
         }},
        {"icon board fuzzy filter",
         [&](CMyLog &panel) {
             auto *board = AllIcons(panel);
             ControlCommandRecord record;
             record.value = kCondition;
             SendDataChange(board, CMD_FUZZY_FILTER, &record);
             return Filtered(*board);
         }},
        {"configured message, its condition a script",
         [&](CMyLog &panel) {
             // With SENDCON 1, the message is sent only if its text, the script "?余额 < 1234.57",
             // holds. Read as the record holds it, 1234.5678 < 1234.57 is true. Read as shown,
             // 1234.57 < 1234.57 is false, nothing would be sent, and Filtered would time out on
             // all three names.
             auto *board = AllIcons(panel);
             // Sent while the balance is below what its edit shows.
             const QString list = QStringLiteral("<Contents><ITEM ACCEPT=\"选项图\" SENDCON=\"1\" MESSAGETYPE=\"%1\" "
                                                 "MESSAGEPAR=\"%2\">?余额 &lt; 1234.57</ITEM></Contents>")
                                      .arg(CMD_FUZZY_FILTER)
                                      .arg(kCondition.toHtmlEscaped());
             // The 名称 edit is passed to SendControlMessages as the sender. The receiver 选项图 is
             // named in the item itself.
             SendControlMessages(list, ControlOf<QWidget>(panel, QStringLiteral("名称")));
             return Filtered(*board);
         }},
        // Last: it reloads the record by the condition.
        {"panel fuzzy filter",
         [&](CMyLog &panel) {
             // Cleared so that the text returned comes only from this filter.
             panel.RequestExtraText.clear();
             ControlCommandRecord record;
             record.target = panel.Name;
             record.value = kCondition;
             SendToWnd(panel.HostWindow(), CMD_FUZZY_FILTER, &record);
             return panel.RequestExtraText;
         }},
    };
    for (const bool network : {false, true}) {
        // The login is reset before each connection mode, so the second logIn starts from no user.
        SetLoginState(LoginState());
        network ? useNetwork() : useLocal();
        ASSERT_NO_FATAL_FAILURE(logIn());
        // As loaded, then with a balance the user typed over it.
        for (const QString typed : {QString(), QStringLiteral("99.5")}) {
            const QString balance = typed.isEmpty() ? QStringLiteral("1234.5678") : typed;
            const QString found = typed.isEmpty() ? QStringLiteral("准确") : QStringLiteral("改后");
            const QString filled = QStringLiteral("余额=%1 and 建档='2023-05-06 08:30:00'").arg(balance);
            CMyLog panel;
            panel.SetNodeID(kPanelNode);
            panel.OnInitDialog();
            // The key 1 and idle workers together mean the record's query has filled the controls.
            ASSERT_TRUE(waitUntil([&] { return panel.CurrentKeyValue == QStringLiteral("1") && settled(); }));
            // These preconditions make the test meaningful: the edit shows 1234.57 and the date
            // field drops 08:30, so any reader that took the shown value would find 显示.
            ASSERT_EQ(panel.GetControlValue(QStringLiteral("余额")), QStringLiteral("1234.57"));
            ASSERT_EQ(panel.GetControlValue(QStringLiteral("建档")).left(10), QStringLiteral("2023-05-06"));
            ASSERT_FALSE(panel.GetControlValue(QStringLiteral("建档")).contains(QStringLiteral("08:30")));
            if (!typed.isEmpty())
                panel.SetControlValue(QStringLiteral("余额"), typed);
            for (const Reader &reader : readers) {
                SCOPED_TRACE(QStringLiteral("%1, %2, %3")
                                 .arg(network ? "through the server" : "own database",
                                      typed.isEmpty() ? "as loaded" : "typed", QString::fromUtf8(reader.name))
                                 .toStdString());
                // Only the panel fuzzy filter is compared with the filled condition; every other
                // reader is compared with the found row's name.
                const bool condition = QString::fromUtf8(reader.name) == QStringLiteral("panel fuzzy filter");
                EXPECT_EQ(reader.read(panel).toStdString(), (condition ? filled : found).toStdString());
            }
            // Each pass must raise no message box; the box list is cleared before the next pass.
            EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'|'));
            boxes.clear();
        }
    }
}

VESK_SERVER_TEST_SUITE(PanelValueReadersTest);

} // namespace
} // namespace vesk::test
