/*
 * Checks how SyncDesignCache brings a network client's local design tables up to date from the
 * server. SetUp gives the server a folder, three panels and a navigation row stamped in March,
 * with a LastTime of 10 March. It gives a local database rows that are older, gone from the
 * server, extra or unstamped, with a LastTime of 1 February. Each test calls SyncDesignCache,
 * sometimes after making the server refuse requests through refuse or adding a local trigger. It
 * then reads the local tables back through Local, LocalBlob and LocalStamp. The local stamp
 * reaching 10 March shows that every row was stored.
 */
#include "core/request_command.h"
#include "data/ado_recordset.h"
#include "network_test_support.h"
#include "platform/control_id.h"
#include "rights/design_cache.h"
#include "rights/login_dialog.h"
#include "rights/session_info.h"

#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QPushButton>

namespace {

using namespace vesk::test;

// The explicit length keeps the bytes after the embedded zero byte, which the C-string constructor
// would cut off; every download returns these bytes, so a stored blob equal to kDesign shows it
// came from a download.
const QByteArray kDesign("design record bytes \x01\x02\x00\xff", 24);

// The server (the fixture's database) and a network client's own database, each
// with design rows whose stamps put every case of the comparison side by side.
class DesignCacheTest : public NetworkLoginEnvironment {
protected:
    void SetUp() override
    {
        // The base SetUp runs first because it provides server, db and folder, which the steps
        // below use.
        NetworkLoginEnvironment::SetUp();
        // From here on every DownloadFile reply carries kDesign.
        server.setDownloadContent(kDesign);
        // Server side: folder 10 (NodeType 1), panels 11, 12 (ShowType 1) and 14, stamped a day
        // apart, one navigation row, and a LastTime of 10 March that session.LastTime repeats
        // below.
        Exec(db, QStringLiteral(
                     "insert into model(ID,ParentID,NodeName,NodeType,ShowType,ModifyTime) "
                     "values(10,0,'文件夹',1,0,'2024-03-01 10:00:00')\r\ngo\r\n"
                     "insert into model(ID,ParentID,NodeName,NodeType,ShowType,ModifyTime) "
                     "values(11,10,'面板甲',2,0,'2024-03-02 10:00:00')\r\ngo\r\n"
                     "insert into model(ID,ParentID,NodeName,NodeType,ShowType,ModifyTime) "
                     "values(12,10,'面板乙',2,1,'2024-03-03 10:00:00')\r\ngo\r\n"
                     "insert into model(ID,ParentID,NodeName,NodeType,ShowType,ModifyTime) "
                     "values(14,10,'服务器名',2,0,'2024-03-04 10:00:00')\r\ngo\r\n"
                     "insert into Navigate(NavigateName,ModifyTime) values('主导航','2024-03-05 10:00:00')\r\ngo\r\n"
                     "update System set LastTime='2024-03-10 00:00:00'"));

        // The client's own database is a separate system database in the test folder, opened apart
        // from db.
        const QString local = MakeSystemDatabase(folder.file(QStringLiteral("local.db")));
        ASSERT_TRUE(localDb.Open(local)) << qPrintable(localDb.GetLastErrorText());
        // One local row per case: 11 older than the server's, 13 gone from the server, 14 on both
        // but with no local stamp, and 15 unstamped and not on the server; also a stale navigation
        // row and a local LastTime of 1 February, earlier than the server's.
        Exec(localDb, QStringLiteral(
                          "insert into model(ID,ParentID,NodeName,NodeType,ShowType,ModifyTime) "
                          "values(11,10,'旧名',2,0,'2024-01-01 00:00:00')\r\ngo\r\n"
                          "insert into model(ID,ParentID,NodeName,NodeType,ShowType,ModifyTime) "
                          "values(13,10,'已删除',2,0,'2024-01-01 00:00:00')\r\ngo\r\n"
                          "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(14,10,'本地',2,0)\r\ngo\r\n"
                          "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(15,10,'无时间',2,0)\r\ngo\r\n"
                          "insert into Navigate(NavigateName,ModifyTime) values('旧导航','2024-01-01 00:00:00')\r\ngo\r\n"
                          "update System set LastTime='2024-02-01 00:00:00'"));

        // The caption must equal the client's system name, or the sync only warns (see
        // OtherSystemOrOwnDatabaseTouchesNothing).
        session.MainWndCaption = QStringLiteral("新管理系统");
        session.LastTime = QDateTime(QDate(2024, 3, 10), QTime(0, 0));
    }

    void TearDown() override
    {
        // The local connection is closed before the base teardown runs, so no handle to local.db
        // stays open past it.
        localDb.Close();
        NetworkLoginEnvironment::TearDown();
    }

    // The first column of every row the local query gives, as text ("<null>" for null).
    QStringList Local(const QString &sql)
    {
        CADORecordset rs(localDb);
        // A failed query is recorded as a test failure; the loop then sees a closed recordset and
        // the list comes back empty.
        EXPECT_TRUE(rs.OpenQuery(sql)) << qPrintable(rs.GetLastErrorText());
        QStringList out;
        for (; rs.IsOpen() && !rs.IsEof(); rs.MoveNext()) {
            QString text;
            // The comma operator calls GetFieldString to fill text and then yields text.
            out << (rs.IsFieldNull(0) ? QStringLiteral("<null>") : (rs.GetFieldString(0, text), text));
        }
        return out;
    }

    // Copies the named field of the first row into an in-memory buffer; no row, a null field or a
    // failed query all give an empty array, which is how a folder's missing design shows.
    QByteArray LocalBlob(const QString &sql, const QString &field)
    {
        CADORecordset rs(localDb);
        EXPECT_TRUE(rs.OpenQuery(sql)) << qPrintable(rs.GetLastErrorText());
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        if (rs.IsOpen() && !rs.IsEof() && !rs.IsFieldNull(field))
            rs.ReadFieldToFile(field, buffer);
        return buffer.data();
    }

    // value(0) gives an empty string when System has no row.
    QString LocalStamp() { return Local(QStringLiteral("select LastTime from System")).value(0); }

    CADOConnection localDb;
    SessionInfo session;
};

TEST_F(DesignCacheTest, LaterServerStampBringsTheTablesUpToDate)
{
    // One sync from a February local stamp to the March server stamp.
    SyncDesignCache(localDb, session);

    // 13 and 15 are removed because the server has no such rows; 14 stays.
    EXPECT_EQ(Local(QStringLiteral("select ID from model order by ID")),
              (QStringList{"10", "11", "12", "14"}));
    EXPECT_EQ(Local(QStringLiteral("select NodeName from model order by ID")),
              (QStringList{"文件夹", "面板甲", "面板乙", "本地"}));
    EXPECT_EQ(Local(QStringLiteral("select ModifyTime from model order by ID")),
              (QStringList{"2024-03-01 10:00:00", "2024-03-02 10:00:00", "2024-03-03 10:00:00", "<null>"}));
    EXPECT_EQ(Local(QStringLiteral("select ShowType from model where ID=12")), QStringList{"1"});
    // A folder is taken from its row alone; panels carry the downloaded design.
    EXPECT_TRUE(LocalBlob(QStringLiteral("select ShowObject from model where ID=10"), QStringLiteral("ShowObject")).isEmpty());
    EXPECT_EQ(LocalBlob(QStringLiteral("select ShowObject from model where ID=11"), QStringLiteral("ShowObject")), kDesign);
    EXPECT_EQ(LocalBlob(QStringLiteral("select ShowObject from model where ID=12"), QStringLiteral("ShowObject")), kDesign);
    EXPECT_EQ(Local(QStringLiteral("select NavigateName from Navigate")), QStringList{"主导航"});
    EXPECT_EQ(LocalBlob(QStringLiteral("select Navigate from Navigate"), QStringLiteral("Navigate")), kDesign);
    EXPECT_EQ(LocalStamp(), QStringLiteral("2024-03-10 00:00:00"));
    // Each downloaded panel is also written as a file Model<ID>.xsy, and the navigation as a file
    // named after its NavigateName; the folder gets no file.
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("Assist/SystemFile/Model11.xsy"))));
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("Assist/SystemFile/主导航.xsy"))));
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("Assist/SystemFile/Model10.xsy"))));
    // Requests counts the exchanges of a command whose text contains the given part; zero means
    // row 14 was never fetched.
    EXPECT_EQ(Requests(RequestCommand::Query, QStringLiteral("where ID=14")), 0);

    // Equal stamps: nothing is asked.
    const size_t before = server.exchanges().size();
    SyncDesignCache(localDb, session);
    EXPECT_EQ(server.exchanges().size(), before);
}

TEST_F(DesignCacheTest, FailedDownloadKeepsTheStampAndIsFetchedNextTime)
{
    // Only the design download of panel 12 is refused.
    refuse = [](const CSendData &r) {
        return r.Command == RequestCommand::DownloadFile && r.FileName == QStringLiteral("Model12.xsy");
    };
    SyncDesignCache(localDb, session);
    // With the queries taken away only downloads remain: five refused tries for Model12.xsy plus
    // one each for panel 11 and the navigation, 5 + 2 = 7.
    EXPECT_EQ(server.exchanges().size() - size_t(Requests(RequestCommand::Query)), 5u + 2u); // five tries, two good
    // Panel 12 is not added while the others are, and the stamp stays at February, so the next
    // sync compares again.
    EXPECT_EQ(Local(QStringLiteral("select ID from model order by ID")), (QStringList{"10", "11", "14"}));
    EXPECT_EQ(LocalStamp(), QStringLiteral("2024-02-01 00:00:00"));

    refuse = nullptr;
    SyncDesignCache(localDb, session);
    EXPECT_EQ(Local(QStringLiteral("select ID from model order by ID")), (QStringList{"10", "11", "12", "14"}));
    EXPECT_EQ(LocalBlob(QStringLiteral("select ShowObject from model where ID=12"), QStringLiteral("ShowObject")), kDesign);
    // Over both syncs panel 11 is queried once: on the second run its local stamp already equals
    // the server's.
    EXPECT_EQ(Requests(RequestCommand::Query, QStringLiteral("where ID=11")), 1); // up to date: not fetched again
    EXPECT_EQ(LocalStamp(), QStringLiteral("2024-03-10 00:00:00"));
}

// A row that was to be added, updated or removed and was not, because its own
// request failed or the local write was refused, keeps the local stamp; the
// next login brings every row and stamps.
struct RowFailure {
    // Also used as the suffix of each instance's test name.
    const char *name;
    const char *refusedQuery; // part of a request the server refuses
    const char *localTrigger; // a trigger of the local database that refuses a write
};

// Runs the fixture once for each RowFailure given below.
class DesignCacheFailureTest : public DesignCacheTest, public testing::WithParamInterface<RowFailure> {};

TEST_P(DesignCacheFailureTest, ARowNotStoredKeepsTheStamp)
{
    const RowFailure failure = GetParam();
    // Each case sets only one of the two ways to fail; a null pointer leaves that way unused.
    if (failure.refusedQuery) {
        const QString part = QString::fromUtf8(failure.refusedQuery);
        // part is captured by value because refuse outlives this block.
        refuse = [part](const CSendData &r) { return r.Command == RequestCommand::Query && r.SqlText.contains(part); };
    }
    // raise(abort) makes the matching local write fail; the trigger is named refused so it can be
    // dropped by name later.
    if (failure.localTrigger)
        Exec(localDb, QStringLiteral("create trigger refused %1 begin select raise(abort, 'refused'); end")
                          .arg(QString::fromUtf8(failure.localTrigger)));
    SyncDesignCache(localDb, session);
    // One row not stored is enough to keep the whole local stamp at February.
    EXPECT_EQ(LocalStamp(), QStringLiteral("2024-02-01 00:00:00"));

    refuse = nullptr;
    // The trigger is dropped so the second sync can write.
    if (failure.localTrigger)
        Exec(localDb, QStringLiteral("drop trigger refused"));
    SyncDesignCache(localDb, session);
    // In every case the second sync brings all rows, the changed name, the navigation and the
    // stamp into line with the server.
    EXPECT_EQ(Local(QStringLiteral("select ID from model order by ID")), (QStringList{"10", "11", "12", "14"}));
    EXPECT_EQ(Local(QStringLiteral("select NodeName from model where ID=11")), QStringList{"面板甲"});
    EXPECT_EQ(Local(QStringLiteral("select NavigateName from Navigate")), QStringList{"主导航"});
    EXPECT_EQ(LocalStamp(), QStringLiteral("2024-03-10 00:00:00"));
}

// Each instance is named after its name field; RemovedPanel fails the delete of row 13, which the
// first test shows is normally removed.
INSTANTIATE_TEST_SUITE_P(
    Failures, DesignCacheFailureTest,
    testing::Values(RowFailure{"NodeRequest", "where ID=12", nullptr},
                    RowFailure{"NewPanel", nullptr, "before insert on model when new.ID=12"},
                    RowFailure{"ChangedPanel", nullptr, "before update on model when new.ID=11"},
                    RowFailure{"NavigationPanel", nullptr, "before insert on Navigate"},
                    RowFailure{"RemovedPanel", nullptr, "before delete on model when old.ID=13"}),
    [](const testing::TestParamInfo<RowFailure> &info) { return std::string(info.param.name); });

TEST_F(DesignCacheTest, FailedListRemovesNoLocalRows)
{
    // Refuses exactly the query that lists the server's model IDs and stamps.
    refuse = [](const CSendData &r) { return r.SqlText == QStringLiteral("select ID,ModifyTime from model"); };
    SyncDesignCache(localDb, session);
    // Without that list no model row is removed or changed, not even 13 or 15.
    EXPECT_EQ(Local(QStringLiteral("select ID from model order by ID")), (QStringList{"11", "13", "14", "15"}));
    EXPECT_EQ(Local(QStringLiteral("select NodeName from model where ID=11")), QStringList{"旧名"});
    // The navigation row is still synced, so its step does not hang on the model list.
    EXPECT_EQ(Local(QStringLiteral("select NavigateName from Navigate")), QStringList{"主导航"});
    EXPECT_EQ(LocalStamp(), QStringLiteral("2024-02-01 00:00:00"));
}

TEST_F(DesignCacheTest, OtherSystemOrOwnDatabaseTouchesNothing)
{
    // A server caption that differs from the client's system name.
    session.MainWndCaption = QStringLiteral("别的系统");
    SyncDesignCache(localDb, session);
    // Exactly one warning box, naming both the server's and the client's system.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("当前客户端数据库与服务器不是一个系统\r\n服务器系统名称为:别的系统。\r\n"
                                                 "客户端系统为:新管理系统。\r\n请与开发商联系配置"));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("警告"));

    session.MainWndCaption = QStringLiteral("新管理系统");
    // Network mode 0: the client works on its own database.
    SetNetworkMode(0);
    SyncDesignCache(localDb, session);
    // No exchange at all, and the local rows and stamp are as SetUp left them after both calls.
    EXPECT_EQ(server.exchanges().size(), 0u);
    EXPECT_EQ(Local(QStringLiteral("select ID from model order by ID")), (QStringList{"11", "13", "14", "15"}));
    EXPECT_EQ(LocalStamp(), QStringLiteral("2024-02-01 00:00:00"));
}

// A network client logs in through the protocol and leaves the dialog with its
// design cache up to date.
TEST_F(DesignCacheTest, NetworkClientLogsInAndSynchronises)
{
    LoginFrame frame;
    // Database points the dialog at the local database it is to sync.
    frame.Database = &localDb;
    CLogin login(nullptr, frame);
    login.show();
    auto *user = platform::controlById<QComboBox>(&login, CLogin::IDC_USER);
    // The user list arrives asynchronously, so the test waits for it before logging in.
    ASSERT_TRUE(waitUntil([&] { return user->count() > 0; }));
    platform::controlById<QPushButton>(&login, CLogin::IDC_LOGIN)->click();
    EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'|'));
    ASSERT_EQ(login.result(), QDialog::Accepted);
    EXPECT_EQ(CurrentLogin().UserName, QStringLiteral("管理员"));
    // Exactly one Login request goes out.
    EXPECT_EQ(Requests(RequestCommand::Login), 1);
    EXPECT_EQ(Local(QStringLiteral("select ID from model order by ID")), (QStringList{"10", "11", "12", "14"}));
    EXPECT_EQ(LocalStamp(), QStringLiteral("2024-03-10 00:00:00"));
    // The status label is hidden once the dialog is done.
    EXPECT_FALSE(platform::controlById<QWidget>(&login, CLogin::IDC_STATUS)->isVisible());
}

} // namespace
