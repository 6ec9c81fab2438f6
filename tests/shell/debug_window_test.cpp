/*
 * Exercises the debug window: saving its text (code page 936, ".txt" added only when the chosen
 * path has no dot, UTF-8 with a byte-order mark when a character does not fit, an error box when
 * the file cannot be created), and the system check, which asks first, needs an open main
 * connection, and then runs the statements stored in rule tables and form designs. A
 * MessageBoxRecorder captures each box and supplies the answers. The definition tests share a
 * database fixture and expect the check to leave every seeded row as it was, and to report only
 * the first failing statement along with where it is stored.
 */
#include "shell/debug_dlg.h"
#include "shell/definition_check.h"

#include "data/database_fixture.h"
#include "support/test_env.h"

#include "core/dlg_file.h"
#include "core/object_encoding.h"
#include "data/ado_recordset.h"
#include "data/new_database.h"
#include "platform/codepage.h"
#include "platform/db/value.h"
#include "platform/message_box_recorder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The confirmation the system check shows before doing anything; each check test expects it as the
// first recorded box.
const QString Question = QStringLiteral("系统监测只监测当前系统连接的本地数据库,您确认要监测本地数据库吗?");

// For "logs.d/log" the only dot is in the directory name, yet no ".txt" is added, so the dot test
// looks at the whole path rather than the file name alone. Each written file starts with "\r\n"
// before the appended line.
TEST(DebugWindowTest, SavesTheTextInCodePage936AddingTxtOnlyToAPathWithoutDot)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("logs.d"));
    CDebugDlg debug;
    debug.Create(nullptr);
    debug.AppendMessage(QStringLiteral("第一行"));
    const struct {
        const char *chosen;
        const char *written;
    } cases[] = {{"log", "log.txt"}, {"log.dat", "log.dat"}, {"logs.d/log", "logs.d/log"}};
    for (const auto &c : cases) {
        const QString chosen = dir.filePath(QString::fromUtf8(c.chosen));
        // SetSaveFileChooser swaps the save dialog for a lambda that returns the prepared path,
        // and it hands back the previous chooser, which is put back straight after OnSave so later
        // cases and tests see the usual chooser.
        const auto previous = CDebugDlg::SetSaveFileChooser([&](QWidget *) { return chosen; });
        debug.OnSave();
        CDebugDlg::SetSaveFileChooser(previous);
        QFile file(dir.filePath(QString::fromUtf8(c.written)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.chosen;
        EXPECT_EQ(file.readAll(), platform::toCodePage936(QStringLiteral("\r\n第一行"))) << c.chosen;
    }
    platform::MessageBoxRecorder boxes;
    // The "missing" directory was never created, so SaveTo returns false and shows exactly one
    // box.
    EXPECT_FALSE(debug.SaveTo(dir.filePath(QStringLiteral("missing/x.txt"))));
    EXPECT_EQ(boxes.texts(), QStringList({"创建文件失败!"}));
}

// A text with characters code page 936 lacks is saved whole, in UTF-8 after a
// byte-order mark, never with "?" in their place.
TEST(DebugWindowTest, TextBeyondCodePage936IsSavedWhole)
{
    QTemporaryDir dir;
    CDebugDlg debug;
    debug.Create(nullptr);
    debug.AppendMessage(QStringLiteral("表 Größe ø 한 😀"));
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    platform::MessageBoxRecorder boxes;
    ASSERT_TRUE(debug.SaveTo(path));
    EXPECT_EQ(boxes.count(), 0);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // EF BB BF is the UTF-8 byte-order mark; the text after it is the same "\r\n"-prefixed line,
    // encoded as UTF-8.
    EXPECT_EQ(file.readAll(), QByteArray("\xEF\xBB\xBF") + QStringLiteral("\r\n表 Größe ø 한 😀").toUtf8());
}

TEST(DebugWindowTest, CheckAsksFirstAndNeedsTheConnection)
{
    platform::MessageBoxRecorder boxes;
    CDebugDlg debug;
    debug.Create(nullptr);
    // Answering No stops the check after the question, before any connection is needed (none has
    // been set yet).
    boxes.answerWith(platform::IDNO);
    debug.OnSystemCheck();
    EXPECT_EQ(boxes.texts(), QStringList({Question}));
    EXPECT_EQ(boxes.last().buttons(), platform::MB_YESNO);

    boxes.clear();
    boxes.answerWith(platform::IDYES);
    // A CADOConnection that was never opened: after a Yes, the check adds a second box saying the
    // local database is not connected.
    CADOConnection closed;
    debug.SetMainConnection(&closed);
    debug.OnSystemCheck();
    EXPECT_EQ(boxes.texts(), QStringList({Question, "本地数据库未正确连接,请连接好本地数据库"}));
}

// Stored definitions in a system database of either engine.
class DefinitionCheckTest : public vesk::test::DatabaseTest {
protected:
    // The base SetUp may skip the test or fail; returning early then keeps the table creation and
    // the connection hand-off from running against a database that is not there. Pre-answering Yes
    // lets each OnSystemCheck go past its question.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(CreateSystemTables(db)) << qPrintable(db.GetLastErrorText());
        debug.Create(nullptr);
        debug.SetMainConnection(&db);
        boxes.answerWith(platform::IDYES);
    }

    // Makes an SQL string literal by doubling single quotes and wrapping the text, e.g. O'K
    // becomes 'O''K'.
    static QString quoted(const QString &text) { return QStringLiteral("'") + QString(text).replace("'", "''") + "'"; }

    // Adds one row with the given AutoID to a rule table, putting the text into the named column
    // as a quoted literal.
    void rule(const char *table, const char *column, int autoId, const QString &text)
    {
        exec(QStringLiteral("insert into %1(AutoID,%2) values(%3,%4)")
                 .arg(QString::fromUtf8(table), QString::fromUtf8(column))
                 .arg(autoId)
                 .arg(quoted(text)));
    }

    // The design goes in as a bound parameter, using the placeholder syntax the connection reports
    // for position 1, rather than inline in the SQL. A null QByteArray is stored as SQL NULL; any
    // other array, even an invalid one, is stored as bytes. Every node gets ParentID 0.
    void node(int id, const QString &name, int type, const QByteArray &design)
    {
        const auto &connection = db.GetConnection();
        platform::db::Error error;
        const QString sql = QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowObject) values(%1,0,%2,%3,%4)")
                                .arg(id)
                                .arg(quoted(name))
                                .arg(type)
                                .arg(connection->placeholder(1));
        ASSERT_TRUE(connection->execute(sql, {design.isNull() ? platform::db::Value::null() : platform::db::Value::fromBytes(design)},
                                        nullptr, nullptr, nullptr, &error))
            << qPrintable(error.description);
    }

    static std::unique_ptr<CDlgFile> control(int kind, const QString &name)
    {
        auto record = std::make_unique<CDlgFile>();
        record->ControlKind = kind;
        record->Name = name;
        return record;
    }

    // Reads the single N column of a count(*) query; a failed open is recorded as a test failure
    // but still returns.
    int count(const QString &table)
    {
        CADORecordset rows(db);
        EXPECT_TRUE(rows.Open(QStringLiteral("select count(*) as N from ") + table, db.GetConnection()))
            << qPrintable(rows.GetLastErrorText());
        int n = -1;
        rows.GetFieldInt(QStringLiteral("N"), n);
        return n;
    }

    QString first(const QString &sql, const QString &column)
    {
        CADORecordset rows(db);
        EXPECT_TRUE(rows.Open(sql, db.GetConnection())) << qPrintable(rows.GetLastErrorText());
        QString value;
        rows.GetFieldString(column, value);
        return value;
    }

    CDebugDlg debug;
    platform::MessageBoxRecorder boxes;
};

// The stored rules delete, update and insert, some after commit, end, begin or rollback words. The
// checks after OnSystemCheck expect every seeded row to be unchanged, with Log still empty, so no
// statement's effect outlasts the check.
TEST_P(DefinitionCheckTest, StoredStatementsAreOpenedButChangeNothing)
{
    rule("Auto", "SQLText", 1, QStringLiteral("delete from UserList"));
    rule("SQLCal", "Command", 2, QStringLiteral("update UserList set UserName='改了' where GroupLevel='?level'"));
    rule("SQLCal", "Command", 3, QStringLiteral("update UserList set UserName='改了'"));
    rule("TheTrigger", "SQLText", 4, QStringLiteral("delete from model\r\ngo\r\ncommit"));
    rule("TheTrigger", "SQLText", 5, QStringLiteral("insert into Log(AutoID) values(99)"));
    // The stored row's "~" words stand for neutral literals too, without any "?".
    rule("TheTrigger", "SQLText", 6, QStringLiteral("update UserList set UserName='改了' where AutoID=~用户号"));
    // Transaction words anywhere in a text, not only on lines of their own.
    rule("SQLCal", "Command", 6,
         QStringLiteral("update UserList set UserName='改了'; commit; update UserOption set GroupName='改了'"));
    rule("Auto", "SQLText", 7,
         QStringLiteral("insert into Log(AutoID) values(7);end;begin;insert into Log(AutoID) values(8);\r\n"
                        "-- 提交\r\ncommit;\r\ninsert into Log(AutoID) values(9)"));
    rule("TheTrigger", "SQLText", 8, QStringLiteral("delete from UserOption; ROLLBACK ; delete from UserList"));

    // The panel's own statement, the grid, edit and label inside a tab all use "?" parameters. The
    // check still ends with "核查完毕", so the ENGINE="0" item and the edit's Str4 (with Int8 not set
    // to 1) are not run as statements.
    CDlgFile panel;
    panel.ControlKind = 0;
    panel.Name = QStringLiteral("客户");
    panel.Str3 = QStringLiteral("select * from UserList where UserName='?name'");
    panel.Str10 = QStringLiteral("<Contents>\r\n<ITEM ENGINE=\"1\">delete from UserOption</ITEM>\r\n"
                                 "<ITEM ENGINE=\"0\">this is no statement</ITEM>\r\n</Contents>");
    auto grid = control(8, QStringLiteral("grid1"));
    grid->Caption = QStringLiteral("select * from model where ID=?id");
    panel.AddChild(std::move(grid));
    auto options = control(6, QStringLiteral("combo1"));
    options->Caption = QStringLiteral("甲;乙;丙");
    panel.AddChild(std::move(options));
    auto edit = control(3, QStringLiteral("edit1"));
    edit->Str4 = QStringLiteral("no statement while Int8 is not 1");
    edit->Str6 = QStringLiteral("select UserName from UserList");
    panel.AddChild(std::move(edit));
    auto tab = control(13, QStringLiteral("tab1"));
    auto label = control(1, QStringLiteral("label1"));
    label->Str3 = QStringLiteral("select count(*) from Log");
    tab->AddChild(std::move(label));
    panel.AddChild(std::move(tab));
    auto button = control(12, QStringLiteral("button1"));
    button->Str3 = QStringLiteral("update model set NodeName='按钮改的'");
    panel.AddChild(std::move(button));
    node(12, QStringLiteral("客户"), 2, ObjectToBytes(&panel));

    CDlgFile broken;
    broken.ControlKind = 0;
    broken.Str3 = QStringLiteral("select * from NoSuchTable");
    // Node 13 would fail if checked, 14 has no design and 15 has bytes that are not a design; none
    // of them stops the check from completing.
    node(13, QStringLiteral("报表"), 4, ObjectToBytes(&broken)); // reports are not checked
    node(14, QStringLiteral("空"), 5, QByteArray());             // no design
    node(15, QStringLiteral("坏"), 3, QByteArray("not a design"));

    debug.OnSystemCheck();
    EXPECT_EQ(boxes.texts(), QStringList({Question, "核查完毕"}));

    EXPECT_EQ(count("UserList"), 1);
    EXPECT_EQ(first("select UserName from UserList", "UserName"), QStringLiteral("管理员"));
    EXPECT_EQ(count("UserOption"), 1);
    EXPECT_EQ(first("select GroupName from UserOption", "GroupName"), QStringLiteral("管理员组"));
    EXPECT_EQ(count("model"), 4);
    // The button's update would rename node 12; the unchanged name shows it was not kept.
    EXPECT_EQ(first("select NodeName from model where ID=12", "NodeName"), QStringLiteral("客户"));
    EXPECT_EQ(count("Log"), 0);
    // The connection is usable afterwards, outside any transaction.
    exec(QStringLiteral("insert into Log(AutoID) values(1)"));
    EXPECT_EQ(count("Log"), 1);
}

// A date between "#" marks is written as the engine reads a date, and a word that
// stands both inside quotes and outside them gets the literal of each place.
TEST_P(DefinitionCheckTest, JetDatesAndRepeatedWordsAreLookedAtAsTheEngineReadsThem)
{
    rule("SQLCal", "Command", 1,
         QStringLiteral("select * from System where LastTime<#?d# and (MainWndCaption='?c' or IsLevel=?c)"));
    rule("TheTrigger", "SQLText", 2, QStringLiteral("update System set IsLevel=1 where LastTime>=#~d 08:00:00#"));
    CDlgFile panel;
    panel.ControlKind = 0;
    panel.Name = QStringLiteral("form1");
    panel.Str3 = QStringLiteral("select * from System where LastTime between #?from# and #?to# and IsLevel=?n");
    node(12, QStringLiteral("客户"), 2, ObjectToBytes(&panel));

    debug.OnSystemCheck();
    EXPECT_EQ(boxes.texts(), QStringList({Question, "核查完毕"}));
}

// A parameter written in quotes for a number or a date column, as the form
// fills it at run time, is a sound text on every engine: it is looked at with
// a value that column takes.
TEST_P(DefinitionCheckTest, QuotedParametersOfNumberAndDateColumnsAreSound)
{
    // Quoted parameters stand against number columns (AutoID, ID, IsLevel) and a date column
    // (LastTime), as well as inside a LIKE pattern; the check must pass and the delete must still
    // leave UserList untouched.
    rule("TheTrigger", "SQLText", 1, QStringLiteral("update UserList set UserName='改了' where AutoID='?编号'"));
    rule("SQLCal", "Command", 2,
         QStringLiteral("select count(*) as N from System where LastTime>='?起始' and LastTime<'~截止' and IsLevel='?级'"));
    rule("Auto", "SQLText", 3, QStringLiteral("delete from model where ID='?编号' and NodeName like '%?名%'"));
    CDlgFile panel;
    panel.ControlKind = 0;
    panel.Name = QStringLiteral("form1");
    panel.Str3 = QStringLiteral("select * from model where ID='?编号' and ParentID=?上级");
    node(12, QStringLiteral("客户"), 2, ObjectToBytes(&panel));

    debug.OnSystemCheck();
    EXPECT_EQ(boxes.texts(), QStringList({Question, "核查完毕"}));
    EXPECT_EQ(count("UserList"), 1);
    EXPECT_EQ(first("select UserName from UserList", "UserName"), QStringLiteral("管理员"));
}

// Each case stores one bad statement, runs the check and expects a second box that starts with
// "CADORecordset Error" and ends with where the statement lives: table and AutoID for rules, or
// node ID, node name, control name and the source label for designs.
TEST_P(DefinitionCheckTest, FirstFailureIsReportedWithWhereItLives)
{
    const QString bad = QStringLiteral("select * from NoSuchTable");
    const auto panelWith = [&](const std::function<void(CDlgFile &)> &fill) {
        CDlgFile panel;
        panel.ControlKind = 0;
        panel.Name = QStringLiteral("form1");
        fill(panel);
        return ObjectToBytes(&panel);
    };
    struct Case {
        const char *name;
        std::function<void()> store;
        QString ending;
    } cases[] = {
        {"trigger",
         [&] {
             rule("TheTrigger", "SQLText", 5, bad);
             rule("TheTrigger", "SQLText", 6, QStringLiteral("select * from AlsoMissing"));
         },
         QStringLiteral("\r\n表:TheTrigger\r\nAutoID:5")},
        {"calculation with parameters", [&] { rule("SQLCal", "Command", 8, QStringLiteral("select * from T where A=?a")); },
         QStringLiteral("\r\n表:SQLCal\r\nAutoID:8")},
        {"statement after a commit",
         [&] {
             rule("Auto", "SQLText", 9,
                  QStringLiteral("delete from UserList; commit; select * from NoSuchTable; delete from UserOption"));
         },
         QStringLiteral("\r\n表:Auto\r\nAutoID:9")},
        {"grid source",
         [&] {
             node(21, QStringLiteral("客户"), 2, panelWith([&](CDlgFile &p) {
                      auto grid = control(8, QStringLiteral("grid1"));
                      grid->Caption = bad;
                      p.AddChild(std::move(grid));
                  }));
         },
         QStringLiteral("\r\nID:21\r\n节点名称:客户\r\n控件:grid1\r\n错误来源:表格数据源")},
        {"grid verification",
         [&] {
             node(22, QStringLiteral("订单"), 5, panelWith([&](CDlgFile &p) {
                      auto grid = control(8, QStringLiteral("grid2"));
                      grid->Str19 = QStringLiteral("<Contents><ITEM ENGINE=\"1\">") + bad + "</ITEM></Contents>";
                      p.AddChild(std::move(grid));
                  }));
         },
         QStringLiteral("\r\nID:22\r\n节点名称:订单\r\n控件:grid2\r\n错误来源:操作前验证")},
        {"label inside a tab",
         [&] {
             node(23, QStringLiteral("库存"), 3, panelWith([&](CDlgFile &p) {
                      auto tab = control(13, QStringLiteral("tab1"));
                      auto label = control(1, QStringLiteral("label1"));
                      label->Str3 = bad;
                      tab->AddChild(std::move(label));
                      p.AddChild(std::move(tab));
                  }));
         },
         QStringLiteral("\r\nID:23\r\n节点名称:库存\r\n控件:label1\r\n错误来源:静态控件数据源")},
        {"edit validation",
         [&] {
             node(24, QStringLiteral("员工"), 2, panelWith([&](CDlgFile &p) {
                      auto edit = control(3, QStringLiteral("edit1"));
                      edit->Int8 = 1;
                      edit->Str4 = bad;
                      p.AddChild(std::move(edit));
                  }));
         },
         QStringLiteral("\r\nID:24\r\n节点名称:员工\r\n控件:edit1\r\n错误来源:验证规则")},
        {"drop-down source",
         [&] {
             node(25, QStringLiteral("产品"), 2, panelWith([&](CDlgFile &p) {
                      auto combo = control(6, QStringLiteral("combo1"));
                      combo->Caption = bad;
                      p.AddChild(std::move(combo));
                  }));
         },
         QStringLiteral("\r\nID:25\r\n节点名称:产品\r\n控件:combo1\r\n错误来源:下拉选项数据源")},
        {"panel calculation",
         [&] {
             node(26, QStringLiteral("合同"), 2, panelWith([&](CDlgFile &p) {
                      // The ENGINE value " 1" has a leading space, and the report still names this
                      // item, so that value selects it.
                      p.Str11 = QStringLiteral("<Contents><ITEM ENGINE=\" 1\">") + bad + "</ITEM></Contents>";
                  }));
         },
         QStringLiteral("\r\nID:26\r\n节点名称:合同\r\n控件:form1\r\n错误来源:字段计算")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing all four tables before each case keeps rows from earlier cases from being
        // checked or producing the reported failure.
        for (const char *table : {"Auto", "SQLCal", "TheTrigger", "model"})
            exec(QStringLiteral("delete from ") + QString::fromUtf8(table));
        c.store();
        boxes.clear();
        debug.OnSystemCheck();
        ASSERT_EQ(boxes.count(), 2) << qPrintable(boxes.texts().join(QStringLiteral(" | ")));
        const QString report = boxes.last().text;
        EXPECT_TRUE(report.endsWith(c.ending)) << qPrintable(report);
        EXPECT_TRUE(report.startsWith(QStringLiteral("CADORecordset Error"))) << qPrintable(report);
        EXPECT_EQ(boxes.last().caption, QStringLiteral("提示"));
        EXPECT_EQ(count("UserList"), 1);
        EXPECT_EQ(count("UserOption"), 1);
    }
}

// Supplies the parameters for the TEST_P cases of DefinitionCheckTest; without it they would not
// run.
VESK_DATABASE_TEST_SUITE(DefinitionCheckTest);

} // namespace
