/*
 * Drives the CDataLinkPrompt dialog the way a user would, then checks the string it returns.
 * Prompt starts a timer before calling PromptDataLink; once the dialog becomes the active modal
 * widget, the timer stops and passes the dialog to a fill callback that clicks controls by their
 * ids. A MessageBoxRecorder collects each message box text, so every test checks the refusal, the
 * failed test connection and the successful one in that order. The returned string is then opened
 * to prove it works, and cancelling must give an empty string.
 */
#include "data/ado_connection.h"
#include "data/data_link_prompt.h"
#include "data/new_database.h"
#include "database_fixture.h"
#include "platform/control_id.h"
#include "platform/db/init_string.h"
#include "platform/message_box_recorder.h"
#include "support/grab_png.h"
#include "support/test_env.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using vesk::test::ProgramFolderScope;

// Looks a control up by its id and records a non-fatal failure that names the id when the control
// is not found.
template <class W>
W *control(QWidget *dialog, int id)
{
    W *w = platform::controlById<W>(dialog, id);
    EXPECT_NE(w, nullptr) << id;
    return w;
}

// PromptDataLink with its dialog filled in by `fill` once it runs modally.
QString Prompt(const std::function<void(CDataLinkPrompt &)> &fill)
{
    // PromptDataLink blocks in its modal loop, so the dialog can only be reached from events that
    // loop runs; the timer checks for it every 5 ms.
    QTimer filler;
    filler.setInterval(5);
    QObject::connect(&filler, &QTimer::timeout, [&] {
        // Keeps polling until the dialog has appeared.
        auto *prompt = qobject_cast<CDataLinkPrompt *>(QApplication::activeModalWidget());
        if (!prompt)
            return;
        // Stopped before fill runs, so the callback runs once even though fill itself processes
        // further events.
        filler.stop();
        fill(*prompt);
    });
    filler.start();
    return PromptDataLink();
}

// The frame's connection settings on its own database: an SQLite file is chosen,
// tested and given back as the string the connection file holds; cancelling gives
// nothing.
TEST(DataLinkPromptTest, ComposesAndTestsAnSqliteFile)
{
    ProgramFolderScope folder;
    platform::MessageBoxRecorder boxes;
    // The space and the ';' in the path check that the composed string keeps the path as one
    // value; opening the returned string then proves it.
    const QString path = folder.file(QStringLiteral("新 数据;库.db"));
    QString error;
    ASSERT_TRUE(CreateSystemDatabaseFile(path, &error)) << qPrintable(error);

    const QString chosen = Prompt([&](CDataLinkPrompt &prompt) {
        // SQLite is the default choice, and it disables the server field.
        EXPECT_TRUE(control<QRadioButton>(&prompt, CDataLinkPrompt::IDC_SQLITE)->isChecked());
        EXPECT_FALSE(control<QLineEdit>(&prompt, CDataLinkPrompt::IDC_SERVER)->isEnabled());
        // OK with an empty file field, a test on a folder that does not exist, and a test on the
        // real file each raise one box, in the order checked below.
        control<QPushButton>(&prompt, IDC_OK)->click(); // no file yet: refused
        control<QLineEdit>(&prompt, CDataLinkPrompt::IDC_FILE)->setText(folder.file(QStringLiteral("无此目录/x.db")));
        control<QPushButton>(&prompt, CDataLinkPrompt::IDC_TEST)->click();
        control<QLineEdit>(&prompt, CDataLinkPrompt::IDC_FILE)->setText(path);
        control<QPushButton>(&prompt, CDataLinkPrompt::IDC_TEST)->click();
        vesk::test::grabToPng(&prompt, QStringLiteral("data_link_prompt_sqlite"));
        control<QPushButton>(&prompt, IDC_OK)->click();
    });
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("数据库文件不能为空"), QStringLiteral("测试连接失败"),
                                          QStringLiteral("测试连接成功")}));
    // An SQLite choice is written with the Jet provider name, and engineForInitString still
    // recognises it as SQLite.
    EXPECT_TRUE(chosen.startsWith(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;"))) << qPrintable(chosen);
    EXPECT_EQ(platform::db::engineForInitString(chosen), platform::db::Engine::Sqlite);
    CADOConnection opened;
    EXPECT_TRUE(opened.Open(chosen)) << qPrintable(opened.GetLastErrorText());
    // Querying UserList proves the connection reaches the system tables that
    // CreateSystemDatabaseFile created.
    EXPECT_TRUE(opened.Execute(QStringLiteral("select * from UserList"))) << qPrintable(opened.GetLastErrorText());

    // Cancel gives an empty string even after a valid file has been entered.
    const QString cancelled = Prompt([&](CDataLinkPrompt &prompt) {
        control<QLineEdit>(&prompt, CDataLinkPrompt::IDC_FILE)->setText(path);
        control<QPushButton>(&prompt, IDC_CANCEL)->click();
    });
    EXPECT_EQ(cancelled, QString());
}

// The same for a PostgreSQL server: server, login and database give the SQL Server
// provider's string, which opens that database.
TEST(DataLinkPromptTest, ComposesAndTestsAPostgresServer)
{
    // Skipped when no PostgreSQL server is available for the tests; the server and user come from
    // the test cluster's own string.
    VESK_REQUIRE_POSTGRES();
    const auto pairs = platform::db::splitInitString(vesk::test::postgresConnectionString(QStringLiteral("postgres")));
    const QString server = platform::db::initStringValue(pairs, QStringLiteral("Data Source"));
    const QString user = platform::db::initStringValue(pairs, QStringLiteral("User ID"));
    platform::MessageBoxRecorder boxes;

    const QString chosen = Prompt([&](CDataLinkPrompt &prompt) {
        // Switching to PostgreSQL disables the file field, which is the opposite of the SQLite
        // case.
        control<QRadioButton>(&prompt, CDataLinkPrompt::IDC_POSTGRES)->click();
        EXPECT_FALSE(control<QLineEdit>(&prompt, CDataLinkPrompt::IDC_FILE)->isEnabled());
        control<QPushButton>(&prompt, IDC_OK)->click(); // no server yet: refused
        control<QLineEdit>(&prompt, CDataLinkPrompt::IDC_SERVER)->setText(server);
        control<QLineEdit>(&prompt, CDataLinkPrompt::IDC_USER)->setText(user);
        control<QLineEdit>(&prompt, CDataLinkPrompt::IDC_DATABASE)->setText(QStringLiteral("no_such_database"));
        control<QPushButton>(&prompt, CDataLinkPrompt::IDC_TEST)->click();
        control<QLineEdit>(&prompt, CDataLinkPrompt::IDC_DATABASE)->setText(QStringLiteral("postgres"));
        control<QPushButton>(&prompt, CDataLinkPrompt::IDC_TEST)->click();
        vesk::test::grabToPng(&prompt, QStringLiteral("data_link_prompt_postgres"));
        control<QPushButton>(&prompt, IDC_OK)->click();
    });
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("服务器名称不能为空"), QStringLiteral("测试连接失败"),
                                          QStringLiteral("测试连接成功")}));
    // The engine is detected from the string alone, without opening it.
    EXPECT_EQ(platform::db::engineForInitString(chosen), platform::db::Engine::Postgres) << qPrintable(chosen);
    CADOConnection opened;
    EXPECT_TRUE(opened.Open(chosen)) << qPrintable(opened.GetLastErrorText());
}

} // namespace
