/*
 * Gives the SMS tests a server program file and a fresh outbox at the paths SmsServerPath and
 * SmsOutboxPath return, and reads the outbox back. Each outbox starts as a new SQLite file, is
 * opened through CADOConnection with a Jet-provider string, and gets an OutBox table whose number
 * column the caller chooses. SmsServerScope writes an empty server file and a plain outbox on
 * construction, and its recorder collects the shell-open requests that started() lists. ReadOutbox
 * returns an empty list when the file or table is missing.
 */
#include "sms_fixture.h"

#include "data/ado_connection.h"
#include "data/ado_recordset.h"
#include "data/sms_outbox.h"
#include "platform/db/driver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace vesk::test {

namespace {

QString outboxConnectionString()
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + SmsOutboxPath();
}

// A new outbox file in place of any there, its number column as given.
void createOutbox(const QString &numberColumn)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(SmsOutboxPath()).path()));
    // Removing the file first means createSqliteDatabase always starts from an empty file; a
    // remove that finds no file is ignored.
    QFile::remove(SmsOutboxPath());
    platform::db::Error error;
    ASSERT_TRUE(platform::db::createSqliteDatabase(SmsOutboxPath(), &error)) << qPrintable(error.description);
    CADOConnection c;
    ASSERT_TRUE(c.Open(outboxConnectionString())) << qPrintable(c.GetLastErrorText());
    ASSERT_TRUE(c.Execute(QStringLiteral("create table OutBox(ID INTEGER PRIMARY KEY AUTOINCREMENT, %1, Msg Memo, "
                                         "Report int)")
                              .arg(numberColumn)))
        << qPrintable(c.GetLastErrorText());
}

} // namespace

SmsServerScope::SmsServerScope()
{
    const QFileInfo server(SmsServerPath());
    EXPECT_TRUE(QDir().mkpath(server.path()));
    QFile file(server.filePath());
    // Opening for writing leaves an empty server file, which is closed when file goes out of
    // scope.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    createOutbox(QStringLiteral("Mbno Text(50)"));
}

QStringList SmsServerScope::started() const
{
    QStringList out;
    for (const platform::ShellOpenRequest &r : recorder.requests())
        out << r.target;
    return out;
}

QStringList ReadOutbox()
{
    QStringList out;
    if (!QFile::exists(SmsOutboxPath()))
        return out;
    CADOConnection c;
    if (!c.Open(outboxConnectionString())) {
        ADD_FAILURE() << qPrintable(c.GetLastErrorText());
        return out;
    }
    CADORecordset rs(c);
    // A missing OutBox table yields an empty list instead of a test failure.
    if (!rs.OpenQuery("select Mbno, Msg, Report from OutBox order by ID") || !rs.IsOpen())
        return out;
    for (rs.MoveFirst(); !rs.IsEof(); rs.MoveNext()) {
        // Every queued row must still have Report 0.
        EXPECT_EQ(rs.GetFieldTextAt(2, 6, 1), "0");
        out << rs.GetFieldTextAt(0, 6, 1) + ": " + rs.GetFieldTextAt(1, 6, 1);
    }
    return out;
}

void CreateOutboxWithOneMessagePerNumber()
{
    // With the number column unique, a second message for the same number is refused by the
    // insert.
    createOutbox(QStringLiteral("Mbno Text(50) unique"));
}

} // namespace vesk::test
