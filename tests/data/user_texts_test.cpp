// Failures a user reads are told in Chinese, the database's own words allowed
// after a Chinese lead: a database file another program holds, a damaged data
// link, a new database that cannot take its name, a compaction without a file.
#include "core/get_data.h"
#include "core/request_command.h"
#include "core/send_data.h"
#include "data/ado_connection.h"
#include "data/ado_recordset.h"
#include "data/data_link_file.h"
#include "data/data_service.h"
#include "data/database_compaction.h"
#include "data/db_holder.h"
#include "data/last_database_error.h"
#include "data/new_database.h"
#include "data/startup_connection.h"
#include "startup_support.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace {

using vesk::test::ProgramFolderScope;

// Tests only the first UTF-16 unit against the CJK Unified Ideographs block U+4E00 to U+9FFF;
// empty text is false, and a text led by punctuation, a digit or a character outside that block
// also fails.
bool LedInChinese(const QString &text)
{
    return !text.isEmpty() && text.front().unicode() >= 0x4E00 && text.front().unicode() <= 0x9FFF;
}

TEST(UserTextsTest, FailuresAUserReadsAreLedInChinese)
{
    ProgramFolderScope folder;
    vesk::test::QuitRecorder quit;
    QString error;
    const QString file = folder.file(QStringLiteral("vesk.db"));
    ASSERT_TRUE(CreateSystemDatabaseFile(file, &error)) << qPrintable(error);
    // Each case produces its text lazily, so its setup runs inside the loop below and in table
    // order.
    const struct {
        const char *what;
        std::function<QString()> text;
        const char *detail; // the database's own words kept after the lead
    } cases[] = {
        {"a save while another program holds the file",
         [&] {
             CADOConnection other;
             EXPECT_TRUE(other.Open(FileConnectionString(file)));
             // A second connection creates the table and then holds an open write transaction on
             // it, so the service's own insert finds the database locked.
             EXPECT_TRUE(other.Execute(QStringLiteral("create table notes(ID int primary key, Note varchar(20))")));
             EXPECT_TRUE(other.BeginTrans());
             EXPECT_TRUE(other.Execute(QStringLiteral("insert into notes values(1,'held')")));
             CDataService service;
             EXPECT_TRUE(service.m_MainConnection.Open(FileConnectionString(file)));
             CSendData save;
             save.Command = RequestCommand::Query;
             save.SqlText = QStringLiteral("insert into notes values(2,'mine')");
             const auto reply = service.ExecuteLocalRequest(save);
             // Rolled back before the reply is checked, so the file is released whether or not the
             // expectations hold.
             other.RollbackTrans();
             EXPECT_EQ(reply->Status, 0);
             return DatabaseErrorDescription(reply->Message);
         },
         "database is locked"},
        {"a damaged data link",
         [&] {
             CDbHolder holder;
             // An unknown provider in the data link makes the startup connection fail and return
             // 0.
             EXPECT_TRUE(WriteDataLinkString(DataLinkFilePath(), QStringLiteral("Provider=Broken.9;Data Source=x")));
             EXPECT_EQ(ConnectAtStartup(nullptr, holder), 0);
             return DatabaseErrorDescription(holder.Connection().GetLastErrorText());
         },
         ""},
        {"a new database whose name a folder holds",
         [&] {
             const QString taken = folder.file(QStringLiteral("taken.dvi"));
             // A folder holding the name makes creation fail with the CreateFile failure kind.
             QDir().mkpath(taken + QStringLiteral("/inside"));
             QString why;
             NewDatabaseFailure failure = NewDatabaseFailure::None;
             EXPECT_FALSE(CreateSystemDatabaseFile(taken, &why, &failure));
             EXPECT_EQ(failure, NewDatabaseFailure::CreateFile);
             return why;
         },
         ""},
        {"a compaction without a database file",
         [&] {
             CDbHolder holder;
             QString why;
             // A holder with no connection has no database file to compact.
             EXPECT_FALSE(CompactMainDatabase(holder, &why));
             return why;
         },
         ""},
    };
    for (const auto &c : cases) {
        const QString text = c.text();
        EXPECT_TRUE(LedInChinese(text)) << c.what << ": " << qPrintable(text);
        // An empty detail is contained in every text, so those cases check only the Chinese lead.
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.detail))) << c.what << ": " << qPrintable(text);
    }
}

} // namespace
