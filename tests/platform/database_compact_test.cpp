/*
 * Tests the compaction of a SQLite file, which copies the database, verifies the copy and swaps it
 * in, reporting each step to a callback. The fixture builds a file with many freed pages and
 * records its Contents first; each test then compares the Contents read afterwards through a fresh
 * connection. The cases cover both journal modes, a forked child killed at a chosen step, writers
 * active during the compaction, a log held open by another connection, and files that are no
 * database.
 */
#include "platform/db/database_compact.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using platform::db::CompactStep;

namespace {

// What the test database holds, read through its own connection: the integrity
// check, the rows and the journal mode.
struct Contents {
    QString integrity;
    // One text summing up the rows, so that any lost, added or changed row shows as a difference.
    QString rows;
    // Kept so that a compaction that changed the journal mode fails the comparison.
    QString mode;
    // Defaulted, so EXPECT_EQ compares all three texts at once.
    bool operator==(const Contents &) const = default;
};

// Found by googletest to print a Contents in failure messages as its three texts.
void PrintTo(const Contents &c, std::ostream *out)
{
    *out << c.integrity.toStdString() << " / " << c.rows.toStdString() << " / " << c.mode.toStdString();
}

// Returns the first column of the first row as text, or "error: " and the connection's message
// when the statement fails to prepare or gives no row, so a failure shows up in the compared
// Contents.
QString scalar(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    QString value;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
        value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    else
        value = QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(statement);
    return value;
}

// Opens read-write without the create flag, so a missing file leaves all three texts empty instead
// of making a new database.
Contents read(const QString &path)
{
    sqlite3 *db = nullptr;
    Contents contents;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        contents.integrity = scalar(db, "pragma integrity_check");
        // After make this gives 3000 rows, the odd ids summing to 3000 squared, 9000000, each
        // value 240 hex characters for a total of 720000, and 2 schema objects, the table and its
        // index.
        contents.rows = scalar(db, "select count(*)||'/'||sum(id)||'/'||sum(length(v))||'/'||"
                                   "(select count(*) from sqlite_master) from t");
        contents.mode = scalar(db, "pragma journal_mode");
    }
    sqlite3_close_v2(db);
    return contents;
}

// Creates the file when it is missing; a failed open ends the helper early through ASSERT_EQ.
void exec(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                              nullptr),
              SQLITE_OK);
    char *message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close_v2(db);
}

class DatabaseCompactTest : public ::testing::Test {
protected:
    // Thousands of rows with every other one deleted again, so the file has free
    // pages to give back.
    void make(bool wal = false)
    {
        // Set before the table exists; a wal mode stays recorded in the file itself.
        exec(path, wal ? "pragma journal_mode=wal" : "pragma journal_mode=delete");
        // Makes 6000 rows of 240 hex characters each and deletes the even ids, leaving about half
        // the pages free.
        exec(path, "create table t(id integer primary key, v text);"
                   "create index t_v on t(v);"
                   "with recursive n(i) as (select 1 union all select i+1 from n where i<6000) "
                   "insert into t select i, hex(randomblob(120)) from n;"
                   "delete from t where id % 2 = 0;");
        // The reference every later read of the file is compared with.
        before = read(path);
        ASSERT_EQ(before.integrity, QStringLiteral("ok"));
    }

    // Measures the main file only, not any -wal file beside it.
    qint64 size() const { return QFileInfo(path).size(); }

    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("数据.db"));
    Contents before;
};

TEST_F(DatabaseCompactTest, GivesBackFreePagesAndKeepsEveryRowInBothJournalModes)
{
    for (const bool wal : {false, true}) {
        SCOPED_TRACE(wal ? "wal" : "delete");
        // Removed so that each round starts from a new file in the mode being tested.
        QFile::remove(path);
        make(wal);
        const qint64 was = size();
        QList<CompactStep> steps;
        platform::db::Error error;
        ASSERT_TRUE(platform::db::compactSqliteDatabase(path, &error, [&](CompactStep step) {
            // Copying is reported many times while the copy is written, so repeats are folded to
            // show just the order of distinct steps.
            if (steps.isEmpty() || steps.last() != step)
                steps << step;
        })) << qPrintable(error.description);
        // Half the rows are gone, so the file must shrink well below its old size.
        EXPECT_LT(size(), was * 2 / 3);
        EXPECT_EQ(read(path), before) << "same rows, same journal mode";
        EXPECT_EQ(steps, (QList<CompactStep>{CompactStep::Copying, CompactStep::Copied, CompactStep::Verified,
                                              CompactStep::Swapped}));
        EXPECT_FALSE(QFile::exists(platform::db::compactCopyName(path)));
    }
}

// Each moment is a step report at which a forked child kills itself; copyLeft tells whether the
// copy file must still lie beside the database afterwards.
TEST_F(DatabaseCompactTest, KilledAtAnyMomentLeavesAWholeDatabase)
{
    // Where the program dies: the n-th report of the copy being written, or a later step.
    const struct {
        CompactStep step;
        int occurrence;
        bool copyLeft;
    } moments[] = {
        {CompactStep::Copying, 1, true},   {CompactStep::Copying, 20, true}, {CompactStep::Copied, 1, true},
        {CompactStep::Verified, 1, true},  {CompactStep::Swapped, 1, false},
    };
    for (const auto &moment : moments) {
        SCOPED_TRACE(testing::Message() << "step " << int(moment.step) << " #" << moment.occurrence);
        QFile::remove(path);
        make();
        // The child runs the compaction and dies by SIGKILL inside the callback, so no cleanup of
        // its own runs.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int seen = 0;
            platform::db::compactSqliteDatabase(path, nullptr, [&](CompactStep step) {
                if (step == moment.step && ++seen == moment.occurrence)
                    raise(SIGKILL);
            });
            // Exit code 3 fails the parent's check for SIGKILL, telling that the chosen report
            // never came.
            _exit(3); // the moment never came
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "exit " << WEXITSTATUS(status);
        // Up to the Verified report the copy is still there; once Swapped is reported it is gone.
        EXPECT_EQ(QFile::exists(platform::db::compactCopyName(path)), moment.copyLeft);
        EXPECT_EQ(read(path), before);

        // The next compaction takes over what the killed one left.
        platform::db::Error error;
        // A plain compaction after the kill must cope with the leftover copy and finish with
        // nothing left beside the file.
        ASSERT_TRUE(platform::db::compactSqliteDatabase(path, &error)) << qPrintable(error.description);
        EXPECT_EQ(read(path), before);
        EXPECT_FALSE(QFile::exists(platform::db::compactCopyName(path)));
    }
}

TEST_F(DatabaseCompactTest, OtherWritersWaitForTheCompactionAndLandInTheNewFile)
{
    make();
    sqlite3 *writer = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &writer, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    int duringCopy = SQLITE_OK;
    platform::db::Error error;
    ASSERT_TRUE(platform::db::compactSqliteDatabase(path, &error, [&](CompactStep step) {
        // The writer has no busy timeout, so an insert during the copy fails at once instead of
        // waiting.
        if (step == CompactStep::Copied)
            duringCopy = sqlite3_exec(writer, "insert into t values(1000000, 'lost?')", nullptr, nullptr, nullptr);
    })) << qPrintable(error.description);
    EXPECT_EQ(duringCopy, SQLITE_BUSY) << "nobody writes into the old file while it is copied";
    sqlite3_close_v2(writer);
    // The refused insert is not in the compacted file either.
    EXPECT_EQ(read(path), before);

    // A writer that holds its transaction when the compaction starts is waited for.
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &writer, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // begin immediate takes the write lock at once, so the compaction starts while another
    // connection holds it.
    ASSERT_EQ(sqlite3_exec(writer, "begin immediate; insert into t values(1000001, 'kept')", nullptr, nullptr, nullptr),
              SQLITE_OK);
    // The commit comes 300 ms later from another thread; the compaction must wait for it rather
    // than fail.
    std::thread commit([writer] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(writer, "commit", nullptr, nullptr, nullptr);
    });
    const bool compacted = platform::db::compactSqliteDatabase(path, &error);
    commit.join();
    sqlite3_close_v2(writer);
    ASSERT_TRUE(compacted) << qPrintable(error.description);
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    // The row committed during the wait is found in the compacted file.
    EXPECT_EQ(scalar(db, "select v from t where id=1000001"), QStringLiteral("kept"));
    sqlite3_close_v2(db);
}

// A database that another connection (the server) holds in write-ahead-log
// mode is not compacted under it: the compaction says why and changes nothing,
// and the other connection's writes stay. Once it is free, nothing of the old
// file's log stays beside the compacted one.
TEST_F(DatabaseCompactTest, AFileHeldInWalModeIsRefusedUntilItIsFree)
{
    make(true);
    sqlite3 *server = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &server, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // With automatic checkpoints off the insert stays in the -wal file and the main file keeps its
    // size.
    ASSERT_EQ(sqlite3_exec(server, "pragma wal_autocheckpoint=0; insert into t values(100001, 'acknowledged')", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    ASSERT_TRUE(QFile::exists(path + QStringLiteral("-wal")));
    const qint64 was = size();

    platform::db::Error error;
    EXPECT_FALSE(platform::db::compactSqliteDatabase(path, &error));
    // The refusal must name the reason, the phrase in the check.
    EXPECT_TRUE(error.description.contains(QStringLiteral("正被其他连接"))) << qPrintable(error.description);
    EXPECT_FALSE(QFile::exists(platform::db::compactCopyName(path)));
    // The main file is untouched by the refused attempt.
    EXPECT_EQ(size(), was);
    // The holding connection can still write after the refusal.
    ASSERT_EQ(sqlite3_exec(server, "insert into t values(100002, 'after')", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(scalar(server, "select count(*) from t where id>100000"), QStringLiteral("2"));
    EXPECT_EQ(scalar(server, "pragma journal_mode"), QStringLiteral("wal"));
    sqlite3_close_v2(server);

    // The server's close has folded its log into the file; this read is the reference for the
    // compaction that follows.
    Contents now = read(path);
    EXPECT_EQ(now.integrity, QStringLiteral("ok"));
    ASSERT_TRUE(platform::db::compactSqliteDatabase(path, &error)) << qPrintable(error.description);
    // Neither log, shared memory nor rollback journal may remain beside the compacted file.
    for (const char *journal : {"-wal", "-shm", "-journal"})
        EXPECT_FALSE(QFile::exists(path + QLatin1String(journal))) << journal;
    EXPECT_EQ(read(path), now);
}

TEST_F(DatabaseCompactTest, WhatIsNoDatabaseFailsAndStaysAsItWas)
{
    platform::db::Error error;
    // The file does not exist yet, so this checks the message for a missing file.
    EXPECT_FALSE(platform::db::compactSqliteDatabase(path, &error));
    EXPECT_TRUE(error.description.contains(QStringLiteral("文件不存在"))) << qPrintable(error.description);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' carry no SQLite header, so the second attempt must fail on the content.
    const QByteArray text(4096, 'x');
    file.write(text);
    file.close();
    // Cleared so that the second description is known to come from the second call.
    error.clear();
    EXPECT_FALSE(platform::db::compactSqliteDatabase(path, &error));
    EXPECT_FALSE(error.description.isEmpty());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The failed attempt must leave the bytes as they were.
    EXPECT_EQ(file.readAll(), text);
    EXPECT_FALSE(QFile::exists(platform::db::compactCopyName(path)));
}

} // namespace
