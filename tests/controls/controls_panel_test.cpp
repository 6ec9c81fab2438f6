// The controls in real panels on both engines: a stored order panel with a
// numbers-only required amount, a check box, a single-choice group and date
// fields in three formats, one of them empty, opened in both hosts, given record
// 1, checked, saved and opened again (the engine's part by the record driver).
// The edit field's SQL rule runs on the engine's own database.
#include "control_test_support.h"
#include "order_panel.h"
#include "panel_record_driver.h"

#include "../runtime/panel_engine_fixture.h"
#include "support/event_wait.h"
#include "support/grab_png.h"

#include "controls/check_button.h"
#include "controls/date_time_ctrl_ch.h"
#include "controls/edit_ch.h"
#include "controls/group_box.h"
#include "controls/register_controls.h"
#include "runtime/my_log.h"
#include "runtime/sheet_form_view.h"

#include "core/get_data.h"
#include "core/request_command.h"
#include "core/request_submission.h"
#include "core/result_rows.h"
#include "core/send_data.h"
#include "core/xml_stream_writer.h"
#include "platform/control_id.h"

#include <QDateTimeEdit>
#include <QTest>

#include <map>

namespace vesk::test {
namespace {

constexpr int kOrderPanelNode = 301;
constexpr int kOrderOneNode = 302;

// The columns of the order table, in the order of its rows.
const QStringList kColumns = {QStringLiteral("金额"),     QStringLiteral("已审核"),   QStringLiteral("付款方式"),
                              QStringLiteral("下单日期"), QStringLiteral("下单时间"), QStringLiteral("提醒时刻"),
                              QStringLiteral("交货日期")};

class ControlsPanelTest : public LocalPanelTest {
protected:
    void SetUp() override
    {
        LocalPanelTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        RegisterControls();
        ASSERT_TRUE(WriteIniString(QStringLiteral("BaseSet"), QStringLiteral("SoftPrecision"), QStringLiteral("2")));
        LoadSettings();
        exec(pick("create table 订单(ID int primary key, 金额 numeric(12,2), 已审核 varchar(4), 付款方式 varchar(10), "
                  "下单日期 datetime, 下单时间 datetime, 提醒时刻 datetime, 交货日期 datetime)",
                  "create table 订单(ID int primary key, 金额 numeric(12,2), 已审核 varchar(4), 付款方式 varchar(10), "
                  "下单日期 timestamp, 下单时间 timestamp, 提醒时刻 timestamp, 交货日期 timestamp)"));
        exec(QStringLiteral("insert into 订单 values(1, 12.5, '否', '现金', '2024-03-05 00:00:00', "
                            "'2024-03-05 14:30:15', '2024-03-05 09:15:00', null)"));
        exec(QStringLiteral("create table 停用用户(用户名 varchar(20))"));
        const auto design = OrderPanel();
        ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{kOrderPanelNode, 0, QStringLiteral("订单"), 2, 1}, design.get()));
    }

    void TearDown() override
    {
        WriteIniString(QStringLiteral("BaseSet"), QStringLiteral("SoftPrecision"), QStringLiteral("0"));
        LoadSettings();
        LocalPanelTest::TearDown();
    }

    // The panel in the host of the given kind, loaded; the tab form as large as a tab.
    std::unique_ptr<QWidget> OpenPanel(bool dialog)
    {
        if (dialog) {
            auto host = std::make_unique<CMyLog>();
            host->SetNodeID(kOrderPanelNode);
            EXPECT_TRUE(host->LoadPanel());
            return host;
        }
        auto host = std::make_unique<CSheetFormView>(nullptr);
        host->resize(520, 305);
        host->NodeID = kOrderPanelNode;
        EXPECT_TRUE(host->LoadPanel());
        return host;
    }

    static PanelHost &Host(QWidget *window) { return PanelRecordDriver::Host(window); }

    template <class Control>
    static Control *Find(QWidget *window, const QString &name)
    {
        return PanelRecordDriver::Find<Control>(window, name);
    }

    // Record 1 in the panel's dialog, loaded by the panel itself and shown.
    std::unique_ptr<CMyLog> OpenRecordOne()
    {
        auto design = OrderPanel();
        design->Str3 = QStringLiteral("select * from 订单 where ID=1");
        StorePanel(db, ModelNodeRow{kOrderOneNode, 0, QStringLiteral("订单"), 2, 1}, design.get());
        auto dialog = std::make_unique<CMyLog>();
        dialog->SetNodeID(kOrderOneNode);
        EXPECT_TRUE(dialog->LoadPanel());
        dialog->RequestData(true);
        EXPECT_TRUE(waitUntil([&] { return dialog->CurrentKeyValue == QStringLiteral("1"); }));
        dialog->show();
        dialog->activateWindow();
        return dialog;
    }

    void LoadRecord(QWidget *window, int id) { driver.LoadRecord(window, id); }
    std::map<QString, QString> ShownValues(QWidget *window) { return driver.ShownValues(window); }
    bool SaveRecord(QWidget *window, int id) { return driver.SaveRecord(window, id); }

    const PanelRecordDriver driver{QStringLiteral("订单"), kColumns, kOrderPanelNode};

    QString Stored(const QString &column)
    {
        CADORecordset rs(db);
        EXPECT_TRUE(rs.OpenQuery(QStringLiteral("select * from 订单 where ID=1"))) << qPrintable(rs.GetLastErrorText());
        return rs.IsFieldNull(column) ? QStringLiteral("<null>") : rs.GetFieldText(column, 2, 1);
    }
};

TEST_P(ControlsPanelTest, TheControlsReplaceTheirStandInsWithIdsFromTheDesign)
{
    for (bool dialog : {true, false}) {
        SCOPED_TRACE(dialog ? "dialog" : "form");
        std::unique_ptr<QWidget> window = OpenPanel(dialog);
        const KeyValueArray &controls = Host(window.get()).Controls;
        QList<int> kinds, ids;
        for (const KeyValueItem &item : controls) {
            kinds << GetControlTypeCode(item.Value.data());
            ids << platform::controlId(item.Value.data());
        }
        // The group's boxes are registered before the group, which is made first and
        // registered once the controls inside it exist; ids follow the making.
        EXPECT_EQ(kinds, (QList<int>{1, 3, 5, 5, 5, 2, 1, 7, 1, 7, 1, 7, 1, 7, 12}));
        QList<int> controlIds;
        for (qsizetype i = 0; i < controls.GetSize(); ++i)
            if (dynamic_cast<RuntimeControl *>(controls[i].Value.data()))
                controlIds << ids[i];
        EXPECT_EQ(controlIds,
                  (QList<int>{1000, 1001, 1002, 1004, 1005, 1003, 1006, 1007, 1008, 1009, 1010, 1011, 1012, 1013, 1014}));
        auto *group = Find<CGroupBox>(window.get(), QStringLiteral("付款方式"));
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->ChildControls().GetSize(), 2);
        EXPECT_EQ(Find<QWidget>(window.get(), QStringLiteral("现金项"))->parentWidget(), group);
        EXPECT_EQ(Find<QWidget>(window.get(), QStringLiteral("金额"))->parentWidget(), Host(window.get()).ControlParent());
    }
}

TEST_P(ControlsPanelTest, RecordOneLoadsIsCheckedSavesAndComesBack)
{
    for (bool dialog : {true, false}) {
        SCOPED_TRACE(dialog ? "dialog" : "form");
        exec(QStringLiteral("update 订单 set 金额=12.5, 已审核='否', 付款方式='现金', 下单日期='2024-03-05 00:00:00', "
                            "下单时间='2024-03-05 14:30:15', 提醒时刻='2024-03-05 09:15:00', 交货日期=null where ID=1"));
        std::unique_ptr<QWidget> window = OpenPanel(dialog);
        ASSERT_NO_FATAL_FAILURE(LoadRecord(window.get(), 1));
        const std::map<QString, QString> loaded{
            {QStringLiteral("金额"), QStringLiteral("12.50")},
            {QStringLiteral("已审核"), QStringLiteral("否")},
            {QStringLiteral("付款方式"), QStringLiteral("现金")},
            {QStringLiteral("下单日期"), QStringLiteral("2024-03-05")},
            {QStringLiteral("下单时间"), QStringLiteral("2024-03-05 14:30:15")},
            {QStringLiteral("提醒时刻"), QStringLiteral("09:15:00")},
            {QStringLiteral("交货日期"), QString()},
        };
        EXPECT_EQ(ShownValues(window.get()), loaded);
        window->show();
        if (dialog)
            grabToPng(window.get(), QStringLiteral("controls-order-panel"));

        // Letters typed into the amount are refused; so is an empty amount.
        auto *amount = Find<CEditCh>(window.get(), QStringLiteral("金额"));
        ASSERT_NE(amount, nullptr);
        amount->setFocus();
        amount->selectAll();
        QTest::keyClicks(amount, QStringLiteral("abc"));
        EXPECT_EQ(amount->text(), QStringLiteral("12.50"));
        ControlCommandRecord empty;
        empty.target = QStringLiteral("金额");
        SendToWnd(window.get(), CMD_SET_VALUE, &empty);
        boxes.clear();
        EXPECT_FALSE(SaveRecord(window.get(), 1));
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("金额不能为空")});
        EXPECT_EQ(Stored(QStringLiteral("金额")), QStringLiteral("12.50"));

        // A typed number is shown with the system's two decimals.
        ControlCommandRecord pi;
        pi.target = QStringLiteral("金额");
        pi.value = QStringLiteral("3.14159");
        SendToWnd(window.get(), CMD_SET_VALUE, &pi);
        EXPECT_EQ(amount->text(), QStringLiteral("3.14"));

        // The amount's SQL rule refuses while the user is listed as stopped.
        exec(QStringLiteral("insert into 停用用户 values('管理员')"));
        boxes.clear();
        EXPECT_FALSE(SaveRecord(window.get(), 1));
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("当前用户已停用,不能修改订单")});
        EXPECT_EQ(Stored(QStringLiteral("金额")), QStringLiteral("12.50"));
        exec(QStringLiteral("delete from 停用用户"));

        // The user ticks the box; the group and the dates get new values.
        auto *approved = Find<CCheckButton>(window.get(), QStringLiteral("已审核"));
        QTest::mouseClick(approved, Qt::LeftButton, {}, QPoint(8, approved->height() / 2));
        for (const auto &[name, value] : {std::pair{"付款方式", "转账"}, {"下单日期", "2024-04-01"},
                                          {"下单时间", "2024-04-01 08:00:00"}, {"提醒时刻", "10:20:30"}}) {
            ControlCommandRecord set;
            set.target = QString::fromUtf8(name);
            set.value = QString::fromUtf8(value);
            EXPECT_EQ(SendToWnd(window.get(), CMD_SET_VALUE, &set), 1) << name;
        }
        const std::map<QString, QString> saved = ShownValues(window.get());
        const std::map<QString, QString> expected{
            {QStringLiteral("金额"), QStringLiteral("3.14")},
            {QStringLiteral("已审核"), QStringLiteral("是")},
            {QStringLiteral("付款方式"), QStringLiteral("转账")},
            {QStringLiteral("下单日期"), QStringLiteral("2024-04-01")},
            {QStringLiteral("下单时间"), QStringLiteral("2024-04-01 08:00:00")},
            {QStringLiteral("提醒时刻"), QStringLiteral("10:20:30")},
            {QStringLiteral("交货日期"), QString()},
        };
        EXPECT_EQ(saved, expected);
        boxes.clear();
        ASSERT_TRUE(SaveRecord(window.get(), 1));
        EXPECT_EQ(boxes.count(), 0);
        if (dialog)
            grabToPng(window.get(), QStringLiteral("controls-order-panel-saved"));
        window.reset();

        EXPECT_EQ(Stored(QStringLiteral("金额")), QStringLiteral("3.14"));
        EXPECT_EQ(Stored(QStringLiteral("已审核")), QStringLiteral("是"));
        EXPECT_EQ(Stored(QStringLiteral("付款方式")), QStringLiteral("转账"));
        EXPECT_EQ(Stored(QStringLiteral("交货日期")), QStringLiteral("<null>"));

        // Opened again, the panel shows what was saved.
        std::unique_ptr<QWidget> again = OpenPanel(dialog);
        ASSERT_NO_FATAL_FAILURE(LoadRecord(again.get(), 1));
        EXPECT_EQ(ShownValues(again.get()), saved);
        EXPECT_TRUE(Find<CCheckButton>(again.get(), QStringLiteral("转账项"))->isChecked());
        EXPECT_FALSE(Find<CCheckButton>(again.get(), QStringLiteral("现金项"))->isChecked());
        EXPECT_FALSE(Find<CDateTimeCtrlCh>(again.get(), QStringLiteral("交货日期"))->HasDate());
    }
}

// Dates of any age show as stored and are saved back unchanged, in both hosts.
TEST_P(ControlsPanelTest, OldDatesShowAndAreSavedBackAsStored)
{
    for (const char *day : {"1700-05-06", "0100-01-02", "1752-09-13"}) {
        SCOPED_TRACE(day);
        const QString date = QString::fromLatin1(day);
        exec(QStringLiteral("update 订单 set 下单日期='%1 00:00:00', 下单时间='%1 12:34:56' where ID=1").arg(date));
        std::unique_ptr<QWidget> window = OpenPanel(true);
        ASSERT_NO_FATAL_FAILURE(LoadRecord(window.get(), 1));
        std::map<QString, QString> shown = ShownValues(window.get());
        EXPECT_EQ(shown[QStringLiteral("下单日期")], date);
        EXPECT_EQ(shown[QStringLiteral("下单时间")], date + QStringLiteral(" 12:34:56"));
        ASSERT_TRUE(SaveRecord(window.get(), 1));
        EXPECT_EQ(Stored(QStringLiteral("下单日期")), date + QStringLiteral(" 00:00:00"));
        EXPECT_EQ(Stored(QStringLiteral("下单时间")), date + QStringLiteral(" 12:34:56"));
    }
}

// The dates of record 1 typed over key by key, as a user types them, and saved by
// the panel's own save.
TEST_P(ControlsPanelTest, TypedDatesAreSavedAsTyped)
{
    const auto dialog = OpenRecordOne();
    ASSERT_FALSE(HasFailure());

    const struct {
        const char *name;
        bool wholeText; // typed over the whole text, else from the first section on
        const char *keys, *shown, *stored;
    } cases[] = {
        {"下单日期", false, "2023", "2023-03-05", "2023-03-05 00:00:00"},
        {"下单时间", true, "2025-03-04 05:06:07", "2025-03-04 05:06:07", "2025-03-04 05:06:07"},
        // A time alone is kept on the system's day zero.
        {"提醒时刻", false, "23:45:01", "23:45:01", "1899-12-30 23:45:01"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto *field = Find<CDateTimeCtrlCh>(dialog.get(), QString::fromUtf8(c.name));
        ASSERT_NE(field, nullptr);
        // A plain date field beside it takes the same keys: they reach a field.
        QDateTimeEdit plain(field->dateTime(), dialog.get());
        plain.setDisplayFormat(field->displayFormat());
        plain.setGeometry(field->geometry().translated(200, 0));
        plain.show();
        const QString plainBefore = plain.text();
        for (QDateTimeEdit *typed : {static_cast<QDateTimeEdit *>(&plain), static_cast<QDateTimeEdit *>(field)}) {
            typed->setFocus();
            if (c.wholeText)
                QTest::keyClick(typed, Qt::Key_A, Qt::ControlModifier);
            else
                QTest::keyClick(typed, Qt::Key_Home);
            QTest::keyClicks(typed, QString::fromUtf8(c.keys));
        }
        if (c.wholeText) {
            EXPECT_NE(plain.text(), plainBefore);
        }
        EXPECT_EQ(field->text().toStdString(), c.shown) << "beside it: " << qPrintable(plain.text());
        grabToPng(dialog.get(), QStringLiteral("typed-date-%1").arg(&c - cases));
    }

    boxes.clear();
    ControlCommandRecord save;
    save.target = dialog->Name;
    SendToWnd(dialog.get(), CMD_SAVE, &save);
    ASSERT_TRUE(waitUntil([&] { return boxes.count() > 0; }));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("保存成功")});
    for (const auto &c : cases)
        EXPECT_EQ(Stored(QString::fromUtf8(c.name)).toStdString(), c.stored) << c.name;
}

// Another user changes every field of record 1 while the panel shows it: the
// panel's save writes only the field its user typed, whatever each control made
// of the value it was filled with (an amount with two decimals, a check box's
// word, a group's choice, dates with and without their time, an empty date); a
// field both changed is refused and keeps the other user's value.
TEST_P(ControlsPanelTest, ASaveWritesOnlyWhatTheUserChangedWhateverTheControlShows)
{
    const auto dialog = OpenRecordOne();
    ASSERT_FALSE(HasFailure());
    exec(QStringLiteral("update 订单 set 金额=99.99, 已审核='是', 付款方式='转账', 下单日期='2020-01-01 00:00:00', "
                        "提醒时刻='2020-01-01 10:00:00', 交货日期='2020-02-02 00:00:00' where ID=1"));

    auto *ordered = Find<CDateTimeCtrlCh>(dialog.get(), QStringLiteral("下单时间"));
    ASSERT_NE(ordered, nullptr);
    ordered->setFocus();
    QTest::keyClick(ordered, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(ordered, QStringLiteral("2025-03-04 05:06:07"));
    const auto save = [&] {
        boxes.clear();
        ControlCommandRecord record;
        record.target = dialog->Name;
        SendToWnd(dialog.get(), CMD_SAVE, &record);
        EXPECT_TRUE(waitUntil([&] { return boxes.count() > 0; }));
        return boxes.texts().join(u'|');
    };
    EXPECT_EQ(save(), QStringLiteral("保存成功"));
    const std::map<QString, QString> stored{
        {QStringLiteral("金额"), QStringLiteral("99.99")},
        {QStringLiteral("已审核"), QStringLiteral("是")},
        {QStringLiteral("付款方式"), QStringLiteral("转账")},
        {QStringLiteral("下单日期"), QStringLiteral("2020-01-01 00:00:00")},
        {QStringLiteral("下单时间"), QStringLiteral("2025-03-04 05:06:07")},
        {QStringLiteral("提醒时刻"), QStringLiteral("2020-01-01 10:00:00")},
        {QStringLiteral("交货日期"), QStringLiteral("2020-02-02 00:00:00")},
    };
    for (const auto &[column, value] : stored)
        EXPECT_EQ(Stored(column), value) << qPrintable(column);

    auto *amount = Find<CEditCh>(dialog.get(), QStringLiteral("金额"));
    ASSERT_NE(amount, nullptr);
    amount->setFocus();
    amount->selectAll();
    TypeText(amount, QStringLiteral("15"));
    EXPECT_EQ(save(), QStringLiteral("数据保存失败\r\n记录已被其他用户修改,请重新打开后再保存:金额"));
    for (const auto &[column, value] : stored)
        EXPECT_EQ(Stored(column), value) << qPrintable(column);
}

// The edit field's SQL rule by its condition, on the engine's own data.
TEST_P(ControlsPanelTest, AnSqlRulePassesByItsConditionAndRefusesWhenItCannotRun)
{
    exec(QStringLiteral("create table 规则表(名称 varchar(20), 标志 int)"));
    exec(QStringLiteral("insert into 规则表 values('甲', 0)"));
    exec(QStringLiteral("insert into 规则表 values('乙', 2)"));
    RecordingParent parent;
    const struct {
        const char *rule;
        int condition, afterTip;
        const char *answer;
        const char *box;
    } cases[] = {
        {"select 标志 from 规则表 where 名称='甲'", 0, 0, "1", nullptr},
        {"select 标志 from 规则表 where 名称='乙'", 0, 0, "0", "规则提示"},
        {"select 标志 from 规则表 where 名称='乙'", 1, 0, "1", nullptr},
        {"select 标志 from 规则表 where 名称='甲'", 1, 0, "0", "规则提示"},
        {"select 标志 from 规则表 where 名称='甲'", 1, 1, "1", "规则提示"}, // shown, then passes
        {"select 名称 from 规则表 where 标志>5", 2, 0, "1", nullptr},      // no row
        {"select 名称 from 规则表 where 标志>1", 2, 0, "0", "规则提示"},
        {"select 名称 from 规则表 where 标志>1", 3, 0, "1", nullptr},      // a row
        {"select 名称 from 规则表 where 标志>5", 3, 0, "0", "规则提示"},
        {"select 名称 from 规则表 where 标志>5", 9, 0, "1", nullptr},      // no such condition
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.rule << " / " << c.condition);
        auto record = ControlDesign(3, {10, 10, 100, 22}, QStringLiteral("值"), QStringLiteral("有值"));
        SlotI(*record, 4) = -1;
        SlotI(*record, 7) = CEditCh::EngineSql;
        SlotI(*record, 8) = c.condition;
        SlotI(*record, 9) = c.afterTip;
        SlotE(*record, 1) = 1;
        SlotS(*record, 2) = QStringLiteral("规则提示");
        SlotS(*record, 3) = QString::fromUtf8(c.rule);
        auto *edit = CreateFromDesign<CEditCh>(*record, &parent);
        boxes.clear();
        QString answer;
        EXPECT_EQ(Command(edit, CMD_VALIDATE, QString(), &answer), 1);
        EXPECT_EQ(answer, QString::fromUtf8(c.answer));
        EXPECT_EQ(boxes.texts(), c.box ? QStringList{QString::fromUtf8(c.box)} : QStringList());
        delete edit;
    }

    // A rule that cannot be run refuses, after-tip or not; the user reads the
    // database's words once, in the request's own failure box.
    auto broken = ControlDesign(3, {10, 10, 100, 22}, QStringLiteral("值"), QStringLiteral("有值"));
    SlotI(*broken, 7) = CEditCh::EngineSql;
    SlotI(*broken, 9) = 1;
    SlotE(*broken, 1) = 1;
    SlotS(*broken, 2) = QStringLiteral("规则提示");
    SlotS(*broken, 3) = QStringLiteral("select 标志 from 无此表");
    auto *edit = CreateFromDesign<CEditCh>(*broken, &parent);
    boxes.clear();
    QString answer;
    EXPECT_EQ(Command(edit, CMD_VALIDATE, QString(), &answer), 1);
    EXPECT_EQ(answer, QStringLiteral("0"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("无此表"))) << qPrintable(boxes.last().text);
}

// A control that runs a query of its own, as the check list and the map do.
class QueryingControl : public QWidget, public RuntimeControl {
public:
    explicit QueryingControl(QWidget *parent) : QWidget(parent), RuntimeControl(this, CONTROL_CHECKLIST) {}
    void ReadDesign(const CDlgFile &) override {}
    QString Value() const override { return values.join(u';'); }
    void SetValue(const QString &) override {}
    using RuntimeControl::SubmitOwnQuery;
    void OnOwnReply(int kind, const CGetData &reply) override
    {
        kinds << kind;
        if (kind == 5 && reply.Status == 1)
            values = FirstColumnValues(reply.ResultXml);
    }
    QList<int> kinds;
    QStringList values;
};

TEST_P(ControlsPanelTest, AControlsOwnQueryComesBackToItByItsKind)
{
    exec(QStringLiteral("create table 颜色(名称 varchar(10), 序号 int)"));
    exec(QStringLiteral("insert into 颜色 values('红', 1)"));
    exec(QStringLiteral("insert into 颜色 values('绿', 2)"));
    RecordingParent parent;
    QueryingControl control(&parent);
    control.SubmitOwnQuery(5, QStringLiteral("select 名称,序号 from 颜色 order by 序号"));
    EXPECT_EQ(control.kinds, QList<int>{5});
    EXPECT_EQ(control.values, (QStringList{QStringLiteral("红"), QStringLiteral("绿")}));

    // An expired login is told, and the control does not see the reply; no reply, nothing.
    CGetData expired;
    expired.Status = 2;
    platform::SendMessage(&control, WM_SOCKETRET, 5, LPARAM(&expired));
    EXPECT_EQ(platform::SendMessage(&control, WM_SOCKETRET, 5, 0), 0);
    EXPECT_EQ(control.kinds, QList<int>{5});
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("登陆身份过期,请重新登陆!")});
}

VESK_DATABASE_TEST_SUITE(ControlsPanelTest);

} // namespace
} // namespace vesk::test
