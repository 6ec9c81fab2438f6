/*
 * Exercises backup and restore of the program's database, on SQLite and on PostgreSQL, both
 * through the helper functions and through the CBackupDlg dialog. Each test starts with the system
 * tables and a two-row goods table. The fixture's own connection is then closed and the database
 * is reopened through a connection file in a fresh program folder, so the holder's connection is
 * the one a restore has to end and reopen. Message boxes go to a recorder instead of the screen,
 * so tests assert on their exact texts. Most tests back up, change rows, restore, and compare the
 * goods rows with the original two.
 */
#include "data/ado_recordset.h"
#include "data/backup_dialog.h"
#include "data/backup_restore.h"
#include "data/data_link_file.h"
#include "data/db_holder.h"
#include "data/new_database.h"
#include "database_fixture.h"
#include "platform/control_id.h"
#include "platform/db/database_copy.h"
#include "platform/message_box_recorder.h"
#include "startup_support.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTableWidget>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using vesk::test::DatabaseTest;

// The dialog's backups, run on the test's own system database through a
// connection file in a fresh program folder.
class BackupRestoreTest : public DatabaseTest {
protected:
    // Builds the starting database and then moves from the fixture's connection to one opened from
    // a connection file; the order matters because the holder's connection must be the program
    // connection that a restore ends and reopens.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // A skipped or failed base setup leaves no database to fill, so nothing more is done.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(CreateSystemTables(db)) << qPrintable(db.GetLastErrorText());
        // Two batches split by go lines; one name is non-ASCII, so each round trip also shows that
        // restores keep such text.
        exec(QStringLiteral("create table goods(id int, name varchar(20))\r\ngo\r\n"
                            "insert into goods values(1, '苹果')\r\ngo\r\ninsert into goods values(2, 'pear')"));
        // The fixture's own connection would be ended by a restore.
        db.Close();
        // The connection file points at the same database the fixture built, so the holder reopens
        // it the way the program connects.
        ASSERT_TRUE(WriteDataLinkString(DataLinkFilePath(), connectionString()));
        ASSERT_TRUE(holder.Connection().OpenFromUdl(DataLinkFilePath())) << qPrintable(holder.Connection().GetLastErrorText());
    }

    void TearDown() override
    {
        // Closed first so the holder no longer has the database open when the base fixture tears
        // it down.
        holder.Connection().Close();
        DatabaseTest::TearDown();
    }

    // 0 selects the file-based helpers and 1 the PostgreSQL ones; the same number picks the backup
    // file name and extension.
    int kind() const { return onPostgres() ? 1 : 0; }
    // An empty target lets the helper write the day's file in BackupFolder(), which the round-trip
    // test relies on.
    bool backup(const QString &target)
    {
        return kind() == 0 ? BackupJetDatabase(nullptr, holder, target) : BackupSqlDatabase(nullptr, holder, target);
    }
    bool restore(const QString &path)
    {
        return kind() == 0 ? RestoreJetDatabase(nullptr, holder, path) : RestoreSqlDatabase(nullptr, holder, path);
    }

    // Reads the goods rows in id order as id:name strings, e.g. the starting rows give 1:苹果 and
    // 2:pear; a failed query yields a one-item list holding the error text, which never equals the
    // original list, so comparisons fail visibly.
    QStringList goods()
    {
        CADORecordset rows(holder.Connection());
        if (!rows.OpenQuery(QStringLiteral("select id, name from goods order by id")))
            return {rows.GetLastErrorText()};
        QStringList out;
        for (; !rows.IsEof(); rows.MoveNext()) {
            QString id, name;
            rows.GetFieldString(QStringLiteral("id"), id);
            rows.GetFieldString(QStringLiteral("name"), name);
            out << id + QLatin1Char(':') + name;
        }
        return out;
    }

    // Renames every row and adds row 3, so the table differs from original and holds three rows;
    // because the assertion sits in a void helper, a failure returns from this helper only and the
    // calling test goes on.
    void change()
    {
        ASSERT_TRUE(holder.Connection().Execute(QStringLiteral("update goods set name = 'changed'\r\ngo\r\n"
                                                               "insert into goods values(3, 'plum')")))
            << qPrintable(holder.Connection().GetLastErrorText());
    }

    // Scoped program folder for the test; file() gives paths for scratch files inside it.
    vesk::test::ProgramFolderScope folder;
    // Catches message boxes instead of showing them; its texts are what the tests assert on.
    platform::MessageBoxRecorder boxes;
    CDbHolder holder;
    // The goods rows as SetUp leaves them, in the form goods() returns.
    const QStringList original{QStringLiteral("1:苹果"), QStringLiteral("2:pear")};
};
// Instantiates the parameterised suite; onPostgres() tells each run which engine it is on.
VESK_DATABASE_TEST_SUITE(BackupRestoreTest);

TEST_P(BackupRestoreTest, RoundTripRestoresTheBackedUpRows)
{
    // The path the helper is expected to write when given no target: the backup folder plus
    // today's file name for this engine.
    const QString today = BackupFolder() + QLatin1Char('/') + BackupFileName(kind(), QDate::currentDate());
    ASSERT_TRUE(backup(QString())) << qPrintable(boxes.texts().join('|'));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("备份成功完成!")});
    ASSERT_TRUE(QFile::exists(today));

    change();
    // Proves change() took effect, so the later equality shows the restore worked and not an
    // untouched table.
    ASSERT_NE(goods(), original);
    ASSERT_TRUE(restore(today)) << qPrintable(boxes.texts().join('|'));
    // A restore must leave the holder connected again.
    EXPECT_TRUE(holder.Connection().IsOpen());
    EXPECT_EQ(goods(), original);
    // Only the PostgreSQL path reports a successful restore with a box; the file path shows none,
    // as the write-ahead-log test checks.
    if (onPostgres()) {
        EXPECT_EQ(boxes.last().text, QStringLiteral("成功恢复数据库"));
    }

    // A second backup of the day replaces the first.
    change();
    // Same day, same file name: the second backup overwrites the first, so the restore brings back
    // the three changed rows.
    ASSERT_TRUE(backup(QString()));
    ASSERT_TRUE(restore(today));
    EXPECT_EQ(goods().size(), 3);
    // No .part file is left in the backup folder once the backups are done.
    EXPECT_FALSE(QDir(BackupFolder()).entryList(QDir::Files).join(' ').contains(QStringLiteral(".part")));
}

TEST_P(BackupRestoreTest, FailedRestoreLeavesTheDatabaseOpenAndUnchanged)
{
    // 4096 bytes of 'x' make a corrupt backup; the missing path added below covers input that does
    // not exist.
    const QString broken = folder.file(QStringLiteral("broken.bak"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    // Each bad path must fail with exactly one failure box and leave the connection open with the
    // original rows.
    for (const QString &path : {broken, folder.file(QStringLiteral("missing.bak"))}) {
        boxes.clear();
        EXPECT_FALSE(restore(path));
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("恢复数据库失败\n"))) << qPrintable(boxes.last().text);
        EXPECT_TRUE(holder.Connection().IsOpen());
        EXPECT_EQ(goods(), original);
    }
    // A backup that cannot be written changes nothing and says so.
    boxes.clear();
    // A target under folders that do not exist cannot be written; the two engines word the failure
    // differently, so the expected prefix depends on onPostgres().
    EXPECT_FALSE(backup(folder.file(QStringLiteral("no/such/folder/x.bak"))));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.startsWith(onPostgres() ? QStringLiteral("备份失败!") : QStringLiteral("备份失败.原文件位置:")))
        << qPrintable(boxes.last().text);
    EXPECT_EQ(goods(), original);
}

namespace {

// What a connection of its own (the server's, say) reads and writes.
QString OnConnection(sqlite3 *db, const char *sql)
{
    // Collects column 0 of each result row and joins the values with commas, e.g. rows 1:a and 2:b
    // give 1:a,2:b; a statement with no rows gives an empty string, which the tests treat as
    // success, and a prepare or step failure gives error: followed by SQLite's message.
    QStringList values;
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        return QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db));
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        values << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    // Any code other than DONE means stepping stopped on an error.
    if (rc != SQLITE_DONE)
        return QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db));
    return values.join(QLatin1Char(','));
}

} // namespace

// A restore while another connection (the server) holds the database in
// write-ahead-log mode, with rows of its own still in the "-wal": every
// connection reads the backed-up rows afterwards, and the other connection's
// next write lands in the restored database.
TEST_P(BackupRestoreTest, RestoreReachesEveryConnectionOfAFileInWalMode)
{
    if (onPostgres())
        GTEST_SKIP() << "write-ahead logging is SQLite's";
    // The SQLite file behind the holder's connection, opened a second time by a separate
    // connection that plays the server.
    const QString path = CurrentDatabaseFile(holder);
    sqlite3 *server = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &server, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // In WAL mode, later writes go first to the -wal file beside the database.
    EXPECT_EQ(OnConnection(server, "pragma journal_mode=wal"), QStringLiteral("wal"));
    // With automatic checkpoints off, the server's writes stay in the -wal and are not copied into
    // the main file; this is the case the restore must handle.
    OnConnection(server, "pragma wal_autocheckpoint=0");
    const QString today = BackupFolder() + QLatin1Char('/') + BackupFileName(0, QDate::currentDate());
    // The backup is taken before the server's changes, so it holds the two original rows.
    ASSERT_TRUE(backup(QString())) << qPrintable(boxes.texts().join('|'));

    const char *rows = "select id||':'||name from goods order by id";
    EXPECT_EQ(OnConnection(server, "update goods set name='changed'"), QString());
    EXPECT_EQ(OnConnection(server, "insert into goods values(3, 'plum')"), QString());
    // Proves the server's changes are still only in the -wal.
    ASSERT_GT(QFileInfo(path + QStringLiteral("-wal")).size(), 0);
    // The holder's connection already sees the server's three rows through the shared log.
    ASSERT_EQ(goods().size(), 3);

    boxes.clear();
    ASSERT_TRUE(restore(today)) << qPrintable(boxes.texts().join('|'));
    // The file-based restore shows no box when it succeeds.
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(goods(), original);
    // The server's connection, open across the restore, now reads the restored rows and not its
    // own earlier -wal content.
    EXPECT_EQ(OnConnection(server, rows), original.join(QLatin1Char(',')));
    // Row 4 written by the server brings the holder to three rows, the two restored plus kiwi, so
    // both connections share one database after the restore.
    EXPECT_EQ(OnConnection(server, "insert into goods values(4, 'kiwi')"), QString());
    EXPECT_EQ(goods().size(), 3);
    sqlite3_close_v2(server);

    // A connection opened after the server closes sees an intact file with exactly the restored
    // rows and the server's kiwi.
    sqlite3 *fresh = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &fresh, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    EXPECT_EQ(OnConnection(fresh, "pragma integrity_check"), QStringLiteral("ok"));
    EXPECT_EQ(OnConnection(fresh, rows), QStringLiteral("1:苹果,2:pear,4:kiwi"));
    sqlite3_close_v2(fresh);
}

// A backup of another page size cannot go into a database in write-ahead-log
// mode that another connection holds: the restore says so and changes nothing,
// and succeeds once the file is free, which keeps its mode.
TEST_P(BackupRestoreTest, ABackupOfAnotherPageSizeWaitsForAFileNoOtherConnectionHolds)
{
    if (onPostgres())
        GTEST_SKIP() << "write-ahead logging is SQLite's";
    const QString path = CurrentDatabaseFile(holder);
    // A separate database with 1024-byte pages and a single goods row 5:小; the system tables added
    // below make it pass as a database of this system.
    const QString small = folder.file(QStringLiteral("small.dbf"));
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(small).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
                  SQLITE_OK);
        // Set before the first table is created, since SQLite fixes the page size once the file
        // has content.
        OnConnection(db, "pragma page_size=1024");
        EXPECT_EQ(OnConnection(db, "create table goods(id int, name varchar(20))"), QString());
        EXPECT_EQ(OnConnection(db, "insert into goods values(5, '小')"), QString());
        sqlite3_close_v2(db);
        CADOConnection design;
        VESK_DB_ASSERT(design, Open(FileConnectionString(small)));
        ASSERT_TRUE(CreateSystemTables(design)) << qPrintable(design.GetLastErrorText());
    }
    sqlite3 *server = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &server, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // The server keeps the live database open in WAL mode during the first restore attempt.
    EXPECT_EQ(OnConnection(server, "pragma journal_mode=wal"), QStringLiteral("wal"));
    EXPECT_EQ(OnConnection(server, "select count(*) from goods"), QStringLiteral("2"));

    // With the server still open, the restore must fail with one box that names the other
    // connection and leave both views of the data unchanged.
    EXPECT_FALSE(restore(small));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("恢复数据库失败\n"))) << qPrintable(boxes.last().text);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("正被其他连接"))) << qPrintable(boxes.last().text);
    EXPECT_TRUE(holder.Connection().IsOpen());
    EXPECT_EQ(goods(), original);
    EXPECT_EQ(OnConnection(server, "select count(*) from goods"), QStringLiteral("2"));
    sqlite3_close_v2(server);

    boxes.clear();
    // Once the server has closed, the same restore succeeds.
    ASSERT_TRUE(restore(small)) << qPrintable(boxes.texts().join('|'));
    EXPECT_EQ(goods(), QStringList{QStringLiteral("5:小")});
    // Closing the holder lets the read-only connection see the file as it is on disk.
    holder.Connection().Close();
    sqlite3 *fresh = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &fresh, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // The restored file keeps WAL mode although the backup was never put in that mode.
    EXPECT_EQ(OnConnection(fresh, "pragma journal_mode"), QStringLiteral("wal"));
    EXPECT_EQ(OnConnection(fresh, "pragma integrity_check"), QStringLiteral("ok"));
    sqlite3_close_v2(fresh);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-journal")));
}

TEST_P(BackupRestoreTest, DialogListsRestoresAndDeletesBackups)
{
    // A five-byte stray file with the other engine's extension is in the folder before the dialog
    // opens.
    QDir().mkpath(BackupFolder());
    const QString other = kind() == 0 ? QStringLiteral("2001-2-3.bak") : QStringLiteral("2001-2-3.dbf");
    QFile stray(BackupFolder() + QLatin1Char('/') + other);
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.write("12345");
    stray.close();

    CBackupDlg dialog(holder);
    dialog.DbKind = kind();
    dialog.show();
    auto *list = platform::controlById<QTableWidget>(&dialog, CBackupDlg::IDC_BACKUP_LIST);
    ASSERT_NE(list, nullptr);
    // At first the list holds only the stray file.
    EXPECT_EQ(list->rowCount(), 1);
    // Backing up from the dialog writes today's file and refreshes the list.
    platform::controlById<QPushButton>(&dialog, CBackupDlg::IDC_BACKUP_CURRENT)->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("备份成功完成!")});
    ASSERT_EQ(list->rowCount(), 2);
    // ".bak" files are listed before ".dbf" files; column 1 holds the size.
    const QString today = BackupFileName(kind(), QDate::currentDate());
    // Today's file is .dbf for kind 0 and so sorts after the stray .bak at row 1; for kind 1 it is
    // .bak at row 0 and the stray .dbf is row 1.
    const int todayRow = kind() == 0 ? 1 : 0;
    EXPECT_EQ(list->item(todayRow, 0)->text(), today);
    EXPECT_EQ(list->item(1 - todayRow, 1)->text(), QStringLiteral("5"));
    vesk::test::grabToPng(&dialog, QStringLiteral("backup_dialog"));

    // A backup of the other engine is refused.
    boxes.clear();
    // The stray has the other engine's extension, so restoring it is refused with a message.
    list->selectRow(1 - todayRow);
    platform::controlById<QPushButton>(&dialog, CBackupDlg::IDC_RESTORE_SELECTED)->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("当前文件不是数据库的备份文件")});

    change();
    boxes.clear();
    // Restoring today's backup must undo change().
    list->selectRow(todayRow);
    platform::controlById<QPushButton>(&dialog, CBackupDlg::IDC_RESTORE_SELECTED)->click();
    EXPECT_EQ(goods(), original) << qPrintable(boxes.texts().join('|'));

    // Deleting takes the entry and the file at once, without a question.
    boxes.clear();
    // The stray is deleted with no confirmation box.
    list->selectRow(1 - todayRow);
    platform::controlById<QPushButton>(&dialog, CBackupDlg::IDC_DELETE_SELECTED)->click();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(list->rowCount(), 1);
    EXPECT_FALSE(QFile::exists(BackupFolder() + QLatin1Char('/') + other));
}

// A backup of 2 GiB and more shows its whole size, never a negative or cut one.
// (Files without data blocks: only their length counts.)
TEST_P(BackupRestoreTest, TheListShowsLargeBackupsWithTheirWholeSize)
{
    QDir().mkpath(BackupFolder());
    // Kind 0 backups end in dbf and kind 1 backups in bak, so both files are listed for the
    // dialog's engine.
    const QString extension = kind() == 0 ? QStringLiteral("dbf") : QStringLiteral("bak");
    const struct {
        const char *name;
        qint64 size;
    } files[] = {{"2001-1-1", Q_INT64_C(2147483648)}, {"2001-1-2", Q_INT64_C(4294967301)}};
    for (const auto &f : files) {
        QFile file(BackupFolder() + QStringLiteral("/%1.%2").arg(QString::fromLatin1(f.name), extension));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(f.size)) << qPrintable(file.errorString());
    }
    CBackupDlg dialog(holder);
    dialog.DbKind = kind();
    dialog.show();
    auto *list = platform::controlById<QTableWidget>(&dialog, CBackupDlg::IDC_BACKUP_LIST);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->rowCount(), 2);
    // No row order is assumed: each row is matched to its file by name prefix, and its size column
    // must show the full number in decimal.
    for (int row = 0; row < 2; ++row) {
        const QString name = list->item(row, 0)->text();
        const auto f = std::find_if(std::begin(files), std::end(files),
                                    [&](const auto &file) { return name.startsWith(QString::fromLatin1(file.name)); });
        ASSERT_NE(f, std::end(files)) << qPrintable(name);
        EXPECT_EQ(list->item(row, 1)->text(), QString::number(f->size)) << qPrintable(name);
    }
}

// What is no database of this system never replaces the one in use: an empty
// file (an empty database to SQLite), junk, or a database without the design
// tables. The restore says so and the database is as it was.
TEST_P(BackupRestoreTest, ARestoreRefusesWhatIsNoDatabaseOfThisSystem)
{
    const QString empty = folder.file(QStringLiteral("empty.bak"));
    // The temporary QFile creates the file and closes it at once, leaving zero bytes.
    QFile(empty).open(QIODevice::WriteOnly);
    ASSERT_EQ(QFileInfo(empty).size(), 0);
    // A database holding only a table of goods.
    const QString foreign = folder.file(QStringLiteral("foreign.bak"));
    if (onPostgres()) {
        // A random suffix keeps concurrent or repeated runs from clashing on the database name.
        const QString name = QStringLiteral("vesk_foreign_%1").arg(QRandomGenerator::global()->bounded(1000000));
        CADOConnection admin;
        VESK_DB_ASSERT(admin, Open(vesk::test::postgresConnectionString(QStringLiteral("postgres"))));
        VESK_DB_ASSERT(admin, Execute(QStringLiteral("create database ") + name));
        {
            CADOConnection other;
            VESK_DB_ASSERT(other, Open(vesk::test::postgresConnectionString(name)));
            VESK_DB_ASSERT(other, Execute(QStringLiteral("create table goods(id int, name varchar(20))")));
        }
        platform::db::ConnectionParams params;
        platform::db::Error error;
        ASSERT_TRUE(platform::db::connectionParams(vesk::test::postgresConnectionString(name), QString(), QString(),
                                                   &params, &error));
        // Dumps a database that has goods but no system tables; it is then dropped, so only the
        // dump file remains.
        EXPECT_TRUE(platform::db::dumpPostgresDatabase(params, foreign, &error)) << qPrintable(error.description);
        VESK_DB_ASSERT(admin, Execute(QStringLiteral("drop database %1 with (force)").arg(name)));
    } else {
        sqlite3 *other = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(foreign).constData(), &other,
                                  SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
                  SQLITE_OK);
        EXPECT_EQ(OnConnection(other, "create table goods(id int, name varchar(20))"), QString());
        sqlite3_close_v2(other);
    }
    ASSERT_TRUE(QFile::exists(foreign));
    // Each file must fail with one failure box and leave the connection open with the original
    // rows.
    for (const QString &path : {empty, foreign}) {
        SCOPED_TRACE(qPrintable(path));
        boxes.clear();
        EXPECT_FALSE(restore(path));
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("恢复数据库失败\n"))) << qPrintable(boxes.last().text);
        EXPECT_TRUE(holder.Connection().IsOpen());
        EXPECT_EQ(goods(), original);
    }
}

// A backup of full size whose second half is zeros (an interrupted copy, a
// damaged stick) still names every design table; it replaces nothing, and the
// database in use keeps its rows and stays readable. On SQLite a backup copied
// from such a file never replaces an earlier, sound one either.
TEST_P(BackupRestoreTest, ABackupWithDamagedPagesReplacesNothing)
{
    const QString today = BackupFolder() + QLatin1Char('/') + BackupFileName(kind(), QDate::currentDate());
    ASSERT_TRUE(backup(QString())) << qPrintable(boxes.texts().join('|'));
    // The copy has the extension this engine's backups use.
    const QString damaged = folder.file(kind() == 0 ? QStringLiteral("damaged.dbf") : QStringLiteral("damaged.bak"));
    ASSERT_TRUE(QFile::copy(today, damaged));
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const qint64 size = file.size();
        // The zeroing starts at size/2 and writes size - size/2 bytes, so an odd size is fully
        // covered, e.g. 16385 bytes gives 8193 zeros from byte 8192 to the end.
        ASSERT_GT(size, 8192);
        ASSERT_TRUE(file.seek(size / 2));
        ASSERT_EQ(file.write(QByteArray(size - size / 2, '\0')), size - size / 2);
    }
    // The changed rows are what must survive the failed restore.
    change();
    const QStringList changed = goods();
    ASSERT_EQ(changed.size(), 3);

    boxes.clear();
    EXPECT_FALSE(restore(damaged));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("恢复数据库失败\n"))) << qPrintable(boxes.last().text);
    EXPECT_TRUE(holder.Connection().IsOpen());
    EXPECT_EQ(goods(), changed);
    // On PostgreSQL the checks end here; the rest inspects the SQLite files.
    if (onPostgres())
        return;
    const QString path = CurrentDatabaseFile(holder);
    sqlite3 *live = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &live, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    EXPECT_EQ(OnConnection(live, "pragma integrity_check"), QStringLiteral("ok"));
    sqlite3_close_v2(live);

    // Today's backup is read in full so it can be compared byte for byte after a failed copy onto
    // it.
    QFile sound(today);
    ASSERT_TRUE(sound.open(QIODevice::ReadOnly));
    const QByteArray before = sound.readAll();
    sound.close();
    platform::db::Error error;
    // The copy must refuse the damaged source with an error mentioning integrity, leave today's
    // backup unchanged and leave no .part file.
    EXPECT_FALSE(platform::db::copySqliteDatabase(damaged, today, &error));
    EXPECT_TRUE(error.description.contains(QStringLiteral("integrity"))) << qPrintable(error.description);
    ASSERT_TRUE(sound.open(QIODevice::ReadOnly));
    EXPECT_EQ(sound.readAll(), before);
    EXPECT_FALSE(QFile::exists(today + QStringLiteral(".part")));
}

// PostgreSQL keeps 63 bytes of a name. A database whose name takes 60, 62 or 63
// of them (a Chinese character takes three) is restored like any other: the
// restore's own databases are never given its name or each other's, so the
// database in use is never dropped and the restored copy takes its place.
TEST_P(BackupRestoreTest, ADatabaseWhoseNameFillsWhatPostgresKeepsIsRestored)
{
    if (!onPostgres())
        GTEST_SKIP() << "PostgreSQL cuts long names";
    // A six-digit tag starts each name, so databasesOfTag finds only this run's databases.
    const QString tag = QString::number(QRandomGenerator::global()->bounded(100000, 1000000));
    const QString chinese = QStringLiteral("恢复数据库名称测试用的很长的名字一二三四五六");
    // Byte lengths: the tag takes 6 and each Chinese character 3, so 6+54=60, 6+2+54=62 and
    // 6+57=63.
    const QString names[] = {tag + chinese.left(18), tag + QStringLiteral("ab") + chinese.left(18),
                             tag + chinese.left(19)};
    CADOConnection admin;
    VESK_DB_ASSERT(admin, Open(vesk::test::postgresConnectionString(QStringLiteral("postgres"))));
    // Lists the databases whose names begin with the tag, in name order; a failed query gives an
    // empty list.
    const auto databasesOfTag = [&] {
        CADORecordset rows(admin);
        QStringList found;
        if (rows.OpenQuery(QStringLiteral("select datname from pg_database where datname like '%1%%' order by datname")
                               .arg(tag)))
            for (; !rows.IsEof(); rows.MoveNext()) {
                QString name;
                rows.GetFieldString(0, name);
                found << name;
            }
        return found;
    };
    for (const QString &name : names) {
        SCOPED_TRACE(name.toUtf8().size());
        // Double quotes keep the name exactly as written, Chinese characters included.
        const QString quoted = QLatin1Char('"') + name + QLatin1Char('"');
        VESK_DB_ASSERT(admin, Execute(QStringLiteral("create database ") + quoted));
        {
            CADOConnection fresh;
            VESK_DB_ASSERT(fresh, Open(vesk::test::postgresConnectionString(name)));
            ASSERT_TRUE(CreateSystemTables(fresh)) << qPrintable(fresh.GetLastErrorText());
            VESK_DB_ASSERT(fresh, Execute(QStringLiteral("create table goods(id int, name varchar(20))\r\ngo\r\n"
                                                         "insert into goods values(1, '苹果')\r\ngo\r\n"
                                                         "insert into goods values(2, 'pear')")));
        }
        // The holder moves to the new database through the connection file, as SetUp does.
        holder.Connection().Close();
        ASSERT_TRUE(WriteDataLinkString(DataLinkFilePath(), vesk::test::postgresConnectionString(name)));
        ASSERT_TRUE(holder.Connection().OpenFromUdl(DataLinkFilePath())) << qPrintable(holder.Connection().GetLastErrorText());
        // The current database name must come back whole before any backup.
        ASSERT_EQ(GetCurrentDatabaseName(holder), name);

        const QString target = folder.file(QStringLiteral("long.bak"));
        boxes.clear();
        ASSERT_TRUE(backup(target)) << qPrintable(boxes.texts().join('|'));
        change();
        boxes.clear();
        EXPECT_TRUE(restore(target)) << qPrintable(boxes.texts().join('|'));
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("成功恢复数据库")});
        EXPECT_TRUE(holder.Connection().IsOpen());
        EXPECT_EQ(goods(), original);
        // The database under its name, and no copy of it under a cut name.
        EXPECT_EQ(databasesOfTag(), QStringList{name});

        holder.Connection().Close();
        // Dropped once the holder is closed, so the next name starts from a clean server.
        VESK_DB_ASSERT(admin, Execute(QStringLiteral("drop database if exists %1 with (force)").arg(quoted)));
    }
}

} // namespace
