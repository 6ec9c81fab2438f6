/*
 * Tests the main frame window that the fixture's createFrame builds and shows. They cover its
 * toolbar, status panes and hidden windows, and how it behaves when its database is missing or
 * damaged. They also cover the exit question, the dated backup taken on close, debug-message
 * collection, the animation, the reminder balloon, the message that ends the program, status text
 * from worker threads, the order of teardown, and local requests served by the frame. Each test
 * drives the frame through OnCommand, platform::SendMessage or Qt events. Results are read back
 * from the widgets and from the fixture's recorded message boxes (boxes) and quit requests
 * (quitCodes).
 */
#include "frame_fixture.h"
#include "support/grab_png.h"

#include "shell/resource_ids.h"
#include "shell/status_resources.h"
#include "shell/toolbar_icons.h"
#include "shell/login_runner.h"
#include "shell/vesk_app.h"
#include "shell/vesk_view.h"

#include "core/get_data.h"
#include "core/request_submission.h"
#include "core/send_data.h"

#include "core/registered_messages.h"
#include "core/status_text.h"
#include "data/backup_restore.h"
#include "data/debug_message_sink.h"
#include "platform/control_id.h"
#include "platform/window_message.h"
#include "platform/window_registry.h"

#include <QAction>
#include <QDate>
#include <QDir>
#include <QEnterEvent>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTableWidget>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <atomic>
#include <thread>

using vesk::test::waitUntil;

namespace {

// Counts the pixels in area whose grey level differs by more than 60 from the pixel at the area's
// top-left corner, which serves as the background. For example, a 140 x 20 strip of white holding
// 50 dark glyph pixels returns 50. Tests use it to tell a drawn region from an empty one without
// comparing exact images.
int inkIn(const QImage &image, const QRect &area)
{
    int ink = 0;
    // The area is clipped to the image first, so the loops below never read a pixel outside it.
    const QRect clipped = area & image.rect();
    const QRgb background = image.pixel(clipped.topLeft());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            ink += qAbs(qGray(image.pixel(x, y)) - qGray(background)) > 60;
    return ink;
}

TEST_F(FrameTest, CreatesToolbarStatusPanesAndHiddenWindows)
{
    // The company tip is written before the frame is made, so the news line inside the company
    // pane can show it once the frame is built.
    setting("StatusCompanyTip", "欢迎使用本系统");
    CMainFrame &f = createFrame();
    // The window registry's main window is the frame's own handle once it is created.
    EXPECT_EQ(MainWindow(), f.hwnd());
    EXPECT_TRUE(f.DbHolder().Connection().IsOpen());

    // Toolbar 130: 17 buttons in the fixed order, separators between the groups.
    ASSERT_NE(f.ToolBar(), nullptr);
    // The toolbar carries the standard toolbar control id, as the frame's layout expects.
    EXPECT_EQ(platform::controlId(f.ToolBar()), AFX_IDW_TOOLBAR);
    QList<int> ids;
    QHash<int, QAction *> byId;
    for (QAction *action : f.ToolBar()->actions()) {
        // Separators are recorded as 0, so the expected list shows where each group ends. Its 21
        // entries are 17 buttons and 4 separators.
        ids << (action->isSeparator() ? 0 : action->data().toInt());
        if (!action->isSeparator())
            byId.insert(action->data().toInt(), action);
    }
    EXPECT_EQ(ids, QList<int>({32871, 32781, 32771, 0, 32772, 32773, 32774, 32775, 32782, 32783, 0, 32776, 32865, 0,
                               32778, 32866, 32779, 57670, 0, 32872, 32780}));
    // An empty status entry means the action's status tip must be empty, because the check below
    // is an exact comparison.
    const struct {
        int id;
        const char *tooltip;
        const char *status;
    } texts[] = {{32771, "视图转换", "视图转换"}, {32775, "权限管理", ""},
                 {32779, "短信平台,发送短信", "短信平台,发送短信"}, {57670, "查看帮助文件", "帮助"},
                 {32872, "关于我们", ""}, {32780, "退出系统", "退出系统"}};
    for (const auto &t : texts) {
        ASSERT_TRUE(byId.contains(t.id)) << t.id;
        EXPECT_EQ(byId[t.id]->toolTip(), QString::fromUtf8(t.tooltip)) << t.id;
        EXPECT_EQ(byId[t.id]->statusTip(), QString::fromUtf8(t.status)) << t.id;
    }
    // Our own pictures, 32 x 32 and each one different.
    ASSERT_EQ(f.ToolbarImages().size(), 17);
    // QImage equality compares pixel content, so two buttons given identical pictures fail here
    // even when their icons are separate objects.
    QList<QImage> pictures;
    for (const QIcon &icon : f.ToolbarImages()) {
        const QImage image = icon.pixmap(32, 32).toImage();
        EXPECT_EQ(image.size(), QSize(32, 32));
        EXPECT_FALSE(pictures.contains(image)) << "two buttons share a picture";
        pictures << image;
    }

    // Status bar with its panes where the layout puts them.
    ASSERT_NE(f.StatusBar(), nullptr);
    // Every pane sits 4 pixels below the bar's top and is h - 6 tall, so the expected rectangles
    // follow the bar's actual height.
    const int h = f.StatusBar()->height();
    ASSERT_NE(f.WelcomePane(), nullptr);
    EXPECT_EQ(f.WelcomePane()->geometry(), QRect(2, 4, 165, h - 6));
    EXPECT_EQ(f.WelcomePane()->text(), QStringLiteral("张三,欢迎您"));
    ASSERT_NE(f.CompanyPane(), nullptr);
    EXPECT_EQ(f.CompanyPane()->geometry(), QRect(152, 4, 555, h - 6));
    ASSERT_NE(f.NewsLine(), nullptr);
    // The news line is a child of the company pane, so it moves and clips with that pane.
    EXPECT_EQ(f.NewsLine()->parentWidget(), f.CompanyPane());
    EXPECT_EQ(f.NewsLine()->ShownText(), QStringLiteral("欢迎使用本系统"));
    ASSERT_NE(f.Animate(), nullptr);
    EXPECT_EQ(f.Animate()->geometry(), QRect(709, 4, 25, h - 6));
    ASSERT_NE(f.ProgressStatus(), nullptr);
    EXPECT_EQ(f.ProgressStatus()->geometry(), QRect(750, 4, 250, h - 6));
    // The progress pane is visible from the start, before any worker reports progress.
    EXPECT_TRUE(f.ProgressStatus()->isVisible());

    // The hidden windows exist from the start.
    ASSERT_NE(f.TransactionTip(), nullptr);
    ASSERT_NE(f.Balloon(), nullptr);
    ASSERT_NE(f.DebugWindow(), nullptr);
    EXPECT_FALSE(f.TransactionTip()->isVisible());
    EXPECT_FALSE(f.Balloon()->isVisible());
    EXPECT_FALSE(f.DebugWindow()->isVisible());
    ASSERT_NE(f.Splitter(), nullptr);
    // The splitter's first pane carries the navigation view title.
    EXPECT_EQ(f.Splitter()->GetTitle(0), QStringLiteral("导航视图"));

    // Panes are made once: a resize moves nothing.
    CStatusCtrl *welcome = f.WelcomePane();
    // The resize and the event processing let any layout pass run. The pane is still the same
    // object with the same rectangle afterwards, which shows panes are placed once rather than
    // rebuilt on resize.
    f.resize(900, 500);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.WelcomePane(), welcome);
    EXPECT_EQ(f.WelcomePane()->geometry(), QRect(2, 4, 165, h - 6));

    // The whole frame drawn: the icons of the toolbar and the Chinese welcome text.
    f.resize(1100, 600);
    QCoreApplication::processEvents();
    // The whole frame is grabbed after a second resize, and the picture is saved beside the test
    // executable so it can be looked at by hand.
    const QImage shot = f.grab().toImage();
    shot.save(QCoreApplication::applicationDirPath() + QStringLiteral("/main_frame.png"));
    const QPoint bar = f.StatusBar()->mapTo(&f, QPoint(0, 0));
    // The strip starts 20 pixels into the status bar, inside the welcome pane. More than 30
    // differing pixels means the greeting glyphs were drawn.
    EXPECT_GT(inkIn(shot, QRect(bar + QPoint(20, 4), QSize(140, h - 6))), 30) << "welcome text";
    const QPoint tools = f.ToolBar()->mapTo(&f, QPoint(0, 0));
    // The first 300 pixels of the toolbar need more than 300 differing pixels, which blank buttons
    // would not give.
    EXPECT_GT(inkIn(shot, QRect(tools, QSize(300, f.ToolBar()->height()))), 300) << "toolbar pictures";
    // No message box may come up while the frame is created. Any box texts that did appear are
    // joined into the failure message.
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
}

// The mouse over a toolbar button: its help shows in the welcome pane instead of the
// greeting, not drawn by the bar over the panes, and the greeting comes back after.
TEST_F(FrameTest, ToolbarHelpTakesTheWelcomePaneAndGivesItBack)
{
    CMainFrame &f = createFrame();
    ASSERT_NE(f.WelcomePane(), nullptr);
    // The compact-database button is found by the command id stored in its action data, not by its
    // position.
    QAction *compact = nullptr;
    for (QAction *action : f.ToolBar()->actions())
        if (action->data().toInt() == ID_COMPACT_DATABASE)
            compact = action;
    ASSERT_NE(compact, nullptr);
    QWidget *button = f.ToolBar()->widgetForAction(compact);
    ASSERT_NE(button, nullptr);
    const QString greeting = QStringLiteral("张三,欢迎您");
    const QImage before = f.StatusBar()->grab().toImage();

    // A synthetic enter event with local, scene and global positions all at (5, 5) puts the button
    // in the hover state without moving the real cursor.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(button, &enter);
    QCoreApplication::processEvents();
    // An empty current message shows the status bar did not paint the help over its panes itself.
    EXPECT_EQ(f.StatusBar()->currentMessage(), QString()) << "drawn by the bar over the panes";
    // The pane shows the help while its stored text stays the greeting, which is what lets the
    // greeting come back.
    EXPECT_EQ(f.WelcomePane()->ShownText(), QStringLiteral("压缩数据库"));
    EXPECT_EQ(f.WelcomePane()->text(), greeting);
    const QImage hovered = f.StatusBar()->grab().toImage();
    vesk::test::grabToPng(f.StatusBar(), QStringLiteral("status_bar_toolbar_help"));
    EXPECT_NE(hovered, before);
    // Only the welcome pane changes.
    const QRect pane = f.WelcomePane()->geometry();
    // Everything to the right of the welcome pane, at full bar height, is compared against the
    // picture taken before the hover.
    const QRect rest(pane.right() + 1, 0, hovered.width() - pane.right() - 1, hovered.height());
    EXPECT_EQ(hovered.copy(rest), before.copy(rest));

    // The leave event ends the hover. After it the whole bar must match its earlier picture pixel
    // for pixel.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(button, &leave);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.WelcomePane()->ShownText(), greeting);
    EXPECT_EQ(f.StatusBar()->grab().toImage(), before);
}

TEST_F(FrameTest, WithoutDatabaseTheFrameStandsWithoutItsWindowsAndIgnoresTheirMessages)
{
    // Removing the connection file makes the frame fail to open its database.
    QFile::remove(folder.file("Data.dlk"));
    CMainFrame &f = createFrame();
    EXPECT_EQ(boxes.texts(), QStringList({"连接本地数据库失败！"}));
    // One quit request with code 0 is expected, made after the message box.
    EXPECT_EQ(quitCodes, QList<int>({0})) << "without its connection file the program ends";
    EXPECT_EQ(f.StatusBar(), nullptr);
    EXPECT_EQ(f.TransactionTip(), nullptr);
    EXPECT_EQ(f.Balloon(), nullptr);
    EXPECT_EQ(f.DebugWindow(), nullptr);
    EXPECT_EQ(f.WelcomePane(), nullptr);

    // No debug window: its command does not start collecting.
    f.OnCommand(ID_DEBUG_WINDOW);
    EXPECT_EQ(DebugFlag(), 0);
    f.OnCommand(ID_TRANSACTION_LIST);
    const QString text = QStringLiteral("x");
    // The flag is raised so the debug-message path would be taken if the window existed. Each
    // message below must still return 0 and reach no missing window.
    SetDebugFlag(1);
    for (UINT msg : {WM_ANIMATE, WM_TRANSACTIONTIP, WM_SETDEBUGMESSAGE})
        EXPECT_EQ(platform::SendMessage(f.hwnd(), msg, 1, LPARAM(&text)), 0);
    // Status text and progress calls with no progress pane must do nothing. SetProgressPos then
    // reports 0.
    SetStatusText(5, text);
    EXPECT_EQ(SetProgressPos(2), 0);
}

// A connection file whose database does not open (a damaged file here) ends the
// program after its message, as a missing one does: no login window follows it.
TEST_F(FrameTest, ADatabaseThatDoesNotOpenEndsTheProgramBeforeTheLogin)
{
    struct Case {
        const char *what;
        bool dataLink;
    };
    for (const Case &c : {Case{"damaged database", true}, Case{"no connection file", false}}) {
        SCOPED_TRACE(c.what);
        // A file of 4096 'x' bytes is not a database, so opening it fails.
        QFile damaged(folder.file("damaged.db"));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write(QByteArray(4096, 'x'));
        damaged.close();
        // One case points the connection file at the damaged file. The other removes the
        // connection file altogether.
        if (c.dataLink)
            writeDataLink(FileConnectionString(damaged.fileName()));
        else
            QFile::remove(folder.file("Data.dlk"));
        // Both records are cleared so each case checks only its own boxes and quits.
        boxes.clear();
        quitCodes.clear();
        RegisterVeskView();
        int logins = 0;
        // The login runner counts calls and would accept the login. The count must stay 0, proving
        // no login was started.
        RegisterLoginRunner([&logins](QWidget *) {
            ++logins;
            return platform::IDOK;
        });
        // The frame is made by hand rather than through createFrame, so LoadFrame and
        // ShowMainFrame can be checked one at a time.
        frame = std::make_unique<CMainFrame>();
        ASSERT_TRUE(frame->LoadFrame());
        EXPECT_FALSE(frame->DatabaseOpen());
        EXPECT_FALSE(ShowMainFrame(*frame));
        // The runner is unregistered inside the loop body, because its lambda holds a reference to
        // logins, which ends with this iteration.
        RegisterLoginRunner(nullptr);
        EXPECT_EQ(boxes.texts(), QStringList({"连接本地数据库失败！"}));
        EXPECT_EQ(quitCodes, QList<int>({0}));
        EXPECT_EQ(logins, 0);
        EXPECT_FALSE(frame->isVisible());
        // The frame is destroyed before the next case writes its files.
        frame.reset();
    }
}

namespace {

// The marks a database file holds, as a new connection reads them.
QString StoredMarks(const QString &path)
{
    // A new read-only connection is used, so the result reflects what is stored in the file
    // itself, not what an open connection holds in memory.
    sqlite3 *db = nullptr;
    QString marks = QStringLiteral("not readable");
    sqlite3_stmt *statement = nullptr;
    // group_concat over the sorted rows gives for example "1,2". If the open, the prepare or the
    // step fails, the text stays "not readable".
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(db, "select group_concat(n) from (select n from Marks order by n)", -1, &statement, nullptr)
               == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        marks = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    // Both cleanup calls accept null handles, so they run on every path, including a failed open.
    sqlite3_finalize(statement);
    sqlite3_close_v2(db);
    return marks;
}

bool ExecOn(sqlite3 *db, const char *sql)
{
    char *message = nullptr;
    // sqlite3_exec runs every statement in sql in turn. Its error text goes into the expectation's
    // failure message.
    const bool ok = sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK;
    EXPECT_TRUE(ok) << (message ? message : "") << " in " << sql;
    // sqlite3_free accepts null, so this also runs when there was no error text.
    sqlite3_free(message);
    return ok;
}

} // namespace

TEST_F(FrameTest, ExitQuestionAndBackupOfTheFileDatabase)
{
    // The expected backup name is year-month-day with ".dbf" and no zero padding, so month 3 is
    // written "3".
    const QString today = [] {
        const QDate d = QDate::currentDate();
        return QStringLiteral("%1-%2-%3.dbf").arg(d.year()).arg(d.month()).arg(d.day());
    }();
    // Work is done on a .dvi copy of the fixture database, so the original file is never touched.
    const QString dvi = folder.file("data.dvi");
    ASSERT_TRUE(QFile::copy(databasePath, dvi));
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(dvi).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        // Two rows in a table of the test's own let StoredMarks tell a real backup ("1,2") from
        // the stale placeholder.
        ExecOn(db, "create table Marks(n int); insert into Marks values(1),(2)");
        sqlite3_close_v2(db);
    }
    QDir(folder.path()).mkdir(QStringLiteral("BackUp"));
    const QString backup = folder.file(QStringLiteral("BackUp/") + today);

    // answers are handed to the message boxes in order: first the exit question, then the backup
    // question when it is asked.
    struct Case {
        const char *name;
        QString connection;
        QString autoBackUp;
        QList<int> answers; // exit question, then the backup question
        QStringList expectedBoxes;
        bool closes;
        bool backedUp;
        bool copyFails = false; // the database file is gone when the copy is made
    } cases[] = {
        {"no keeps it running", FileConnectionString(dvi), "是", {platform::IDNO}, {"真的要退出系统吗"}, false, false},
        {"backup off", FileConnectionString(dvi), "否", {platform::IDYES}, {"真的要退出系统吗"}, true, false},
        {"backup declined", FileConnectionString(dvi), "是", {platform::IDYES, platform::IDNO},
         {"真的要退出系统吗", "是否备份数据库?"}, true, false},
        {"backup", FileConnectionString(dvi), "是", {platform::IDYES, platform::IDYES},
         {"真的要退出系统吗", "是否备份数据库?"}, true, true},
        {"no .dvi file", FileConnectionString(databasePath), "是", {platform::IDYES, platform::IDYES},
         {"真的要退出系统吗", "是否备份数据库?"}, true, false},
        // The day's copy stays when no new one could be made.
        {"the copy fails", FileConnectionString(dvi), "是", {platform::IDYES, platform::IDYES},
         {"真的要退出系统吗", "是否备份数据库?"}, true, false, true},
        {"not the Jet provider", QStringLiteral("Provider=SQLite;Data Source=") + dvi, "是", {platform::IDYES},
         {"真的要退出系统吗"}, true, false},
    };
    // The cases cover these outcomes: a refusal keeps the frame open, and the backup is off,
    // declined or made. A database that is not the .dvi copy, or a connection under another
    // provider, gets no backup even after a yes; for the other provider the backup question is not
    // asked at all. A failed copy leaves the old file.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A copy of the same day is there already: a backup replaces it.
        QFile::remove(backup);
        QFile stale(backup);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("old");
        stale.close();
        writeDataLink(c.connection);
        setting("AutoBackUp", c.autoBackUp);
        CMainFrame &f = createFrame();
        boxes.clear();
        // The answers are queued after the boxes are cleared, so creating the frame cannot consume
        // them.
        boxes.answerInTurn(c.answers);
        const QString moved = dvi + QStringLiteral(".moved");
        // The database file is moved away only for the duration of close, and moved back
        // afterwards so later cases find it.
        if (c.copyFails)
            ASSERT_TRUE(QFile::rename(dvi, moved));

        // close returns whether the frame really closed. A "no" to the exit question keeps it
        // open.
        EXPECT_EQ(f.close(), c.closes);
        if (c.copyFails)
            ASSERT_TRUE(QFile::rename(moved, dvi));
        EXPECT_EQ(boxes.texts(), c.expectedBoxes);
        // The caption is checked on the first box, which is always the exit question.
        EXPECT_EQ(boxes.boxes().first().caption, QStringLiteral("警示"));
        EXPECT_EQ(f.isVisible(), !c.closes);
        if (c.backedUp) {
            EXPECT_EQ(StoredMarks(backup), QStringLiteral("1,2"));
        } else {
            QFile copy(backup);
            ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
            EXPECT_EQ(copy.readAll(), QByteArray("old"));
        }
        // The folder must hold only the day's file, so neither a second copy nor a leftover
        // temporary file remains.
        EXPECT_EQ(QDir(folder.file(QStringLiteral("BackUp"))).entryList(QDir::Files), QStringList{today});
        frame.reset();
    }
}

// The backup at shutdown holds every committed row, those that another
// connection (the server, in write-ahead-log mode) keeps in the file's "-wal"
// among them; a relative name in the connection text is the program folder's
// file, as the connection opened it, whatever folder the program started in.
TEST_F(FrameTest, ShutdownBackupHoldsEveryCommittedRowOfTheDatabaseOpened)
{
    // The expected path comes from the program's own BackupFolder and BackupFileName, so the test
    // follows their naming.
    const QString today = BackupFolder() + QLatin1Char('/') + BackupFileName(0, QDate::currentDate());
    const QString dvi = folder.file("data.dvi");
    ASSERT_TRUE(QFile::copy(databasePath, dvi));
    QDir(folder.path()).mkdir(QStringLiteral("BackUp"));
    // A file of the same name where the program was started from.
    QTemporaryDir elsewhere;
    QFile stranger(elsewhere.filePath(QStringLiteral("data.dvi")));
    ASSERT_TRUE(stranger.open(QIODevice::WriteOnly));
    stranger.write("another file of that name");
    stranger.close();
    // The starting directory is saved and restored at the end, so later tests run where they
    // began.
    const QString started = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));

    sqlite3 *server = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(dvi).constData(), &server, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // Write-ahead-log mode with automatic checkpoints off keeps every commit in the "-wal" file
    // rather than the main file. The backup must still contain them.
    ExecOn(server, "pragma journal_mode=wal; pragma wal_autocheckpoint=0; create table Marks(n int)");
    int mark = 0;
    // Two relative spellings of the name, then nullptr, which stands for the absolute path of the
    // copy.
    const char *const dataSources[] = {".\\data.dvi", "data.dvi", nullptr};
    for (const char *dataSource : dataSources) {
        const QString connection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=")
                                   + (dataSource ? QString::fromUtf8(dataSource) : dvi);
        SCOPED_TRACE(qPrintable(connection));
        // Each pass commits one more row while the server connection stays open. After the third
        // pass the backup must hold "1,2,3".
        ExecOn(server, QStringLiteral("insert into Marks values(%1)").arg(++mark).toUtf8().constData());
        // A non-empty "-wal" file confirms the rows are not yet in the main database file.
        ASSERT_TRUE(QFileInfo(dvi + QStringLiteral("-wal")).size() > 0);
        // The day's backup is removed first, so each pass reads a file it made itself.
        QFile::remove(today);
        writeDataLink(connection);
        setting("AutoBackUp", QStringLiteral("是"));
        CMainFrame &f = createFrame();
        boxes.clear();
        boxes.answerInTurn({platform::IDYES, platform::IDYES});
        EXPECT_TRUE(f.close());
        EXPECT_EQ(boxes.texts(), (QStringList{"真的要退出系统吗", "是否备份数据库?"}));
        // The frame is destroyed before the backup is read, so its connection is closed by then.
        frame.reset();
        QStringList marks;
        for (int n = 1; n <= mark; ++n)
            marks << QString::number(n);
        EXPECT_EQ(StoredMarks(today), marks.join(QLatin1Char(',')));
    }
    sqlite3_close_v2(server);
    QDir::setCurrent(started);
    // The stranger file is unchanged, so the relative names never reached the current directory.
    QFile check(elsewhere.filePath(QStringLiteral("data.dvi")));
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("another file of that name"));
}

TEST_F(FrameTest, ExitCommandAsksTheQuestionToo)
{
    CMainFrame &f = createFrame();
    // Every box is answered "no", so the frame must stay open.
    boxes.answerWith(platform::IDNO);
    EXPECT_TRUE(f.OnCommand(ID_EXIT_SYSTEM));
    // The question may come after OnCommand has returned, so the test waits for the box to appear.
    EXPECT_TRUE(waitUntil([&] { return boxes.count() == 1; }));
    EXPECT_EQ(boxes.last().text, QStringLiteral("真的要退出系统吗"));
    EXPECT_TRUE(f.isVisible());
}

TEST_F(FrameTest, DebugMessagesAreCollectedOnlyWhileTheDebugWindowIsShown)
{
    CMainFrame &f = createFrame();
    CDebugDlg *debug = f.DebugWindow();
    // The text is passed by address in lParam. SendMessage is synchronous, so the local string
    // outlives its use.
    const auto send = [&](const QString &text) {
        return platform::SendMessage(f.hwnd(), WM_SETDEBUGMESSAGE, 0, LPARAM(&text));
    };
    // Before the window is shown, messages are dropped and return 0.
    EXPECT_EQ(send(QStringLiteral("before")), 0);
    EXPECT_TRUE(debug->DebugText().isEmpty());
    // A null text pointer also returns 0.
    EXPECT_EQ(platform::SendMessage(f.hwnd(), WM_SETDEBUGMESSAGE, 0, 0), 0);

    // Showing the debug window raises the collection flag to 1.
    ASSERT_TRUE(f.OnCommand(ID_DEBUG_WINDOW));
    EXPECT_TRUE(debug->isVisible());
    EXPECT_EQ(DebugFlag(), 1);
    send(QStringLiteral("请求数据失败"));
    // From the data layer on a worker thread: the line waits for the user-interface thread.
    std::atomic<bool> sent{false};
    // The data layer's call from another thread only comes back once the line has been handed to
    // the user-interface thread. After the wait it is in the text, with the password value masked
    // by asterisks.
    std::thread worker([&] {
        SendDebugMessage(QStringLiteral("连接失败:Provider=SQLOLEDB;User ID=sa;Password=geheim;Data Source=x"));
        sent = true;
    });
    EXPECT_TRUE(waitUntil([&] { return sent.load(); }));
    worker.join();
    // Each collected line is preceded by a carriage return and line feed.
    EXPECT_EQ(debug->DebugText(),
              QStringLiteral("\r\n请求数据失败\r\n连接失败:Provider=SQLOLEDB;User ID=sa;Password=******;Data Source=x"));

    // Closing empties it and stops collecting.
    debug->close();
    EXPECT_FALSE(debug->isVisible());
    EXPECT_EQ(DebugFlag(), 0);
    EXPECT_TRUE(debug->DebugText().isEmpty());
    send(QStringLiteral("after"));
    EXPECT_TRUE(debug->DebugText().isEmpty());
}

TEST_F(FrameTest, AnimationReminderBalloonAndDevelopSign)
{
    // The frame is loaded but not shown, and there is no animation control yet. The animate
    // message then does nothing and returns 0.
    frame = std::make_unique<CMainFrame>();
    ASSERT_TRUE(frame->LoadFrame());
    // Not shown yet: no animation to start.
    EXPECT_EQ(frame->Animate(), nullptr);
    EXPECT_EQ(platform::SendMessage(frame->hwnd(), WM_ANIMATE, 0, 0), 0);
    frame->resize(1100, 600);
    // Showing the frame creates the animation control.
    frame->show();
    QCoreApplication::processEvents();
    CMainFrame &f = *frame;

    ASSERT_NE(f.Animate(), nullptr);
    // wParam 1 starts the animation and wParam 0 stops it.
    platform::SendMessage(f.hwnd(), WM_ANIMATE, 1, 0);
    EXPECT_TRUE(f.Animate()->IsPlaying());
    platform::SendMessage(f.hwnd(), WM_ANIMATE, 0, 0);
    EXPECT_FALSE(f.Animate()->IsPlaying());

    QTableWidget *lines = f.Balloon()->TipList();
    // Three ITEM elements in the notice list give three rows in the balloon's table and show the
    // balloon.
    const QString notices = QStringLiteral("<Contents>\r\n<ITEM ID=\"3\">待审批</ITEM>\r\n<ITEM ID=\"4\">待发货</ITEM>\r\n"
                                           "<ITEM ID=\"9\">待付款</ITEM>\r\n</Contents>");
    EXPECT_EQ(platform::SendMessage(f.hwnd(), WM_TRANSACTIONTIP, 0, LPARAM(&notices)), 0);
    EXPECT_EQ(lines->rowCount(), 3);
    EXPECT_TRUE(f.Balloon()->isVisible());
    const QString tip = QStringLiteral("库存不足");
    // Sending the same id and text twice adds only one row: 3 + 1 + 1 gives 5 rows. A null lParam
    // leaves the text column empty.
    platform::SendMessage(f.hwnd(), WM_TRANSACTIONTIP, 12, LPARAM(&tip));
    platform::SendMessage(f.hwnd(), WM_TRANSACTIONTIP, 12, LPARAM(&tip));
    platform::SendMessage(f.hwnd(), WM_TRANSACTIONTIP, 13, 0);
    ASSERT_EQ(lines->rowCount(), 5);
    EXPECT_EQ(lines->item(3, 1)->text(), tip);
    EXPECT_EQ(lines->item(4, 0)->text(), QStringLiteral("13"));
    EXPECT_TRUE(lines->item(4, 1)->text().isEmpty());

    // Another process may end the program, only with lParam 0, and nobody is asked.
    platform::SendMessage(f.hwnd(), WM_DEVELOPSIGN, 0, 1);
    EXPECT_TRUE(quitCodes.isEmpty());
    platform::SendMessage(f.hwnd(), WM_DEVELOPSIGN, 5, 0);
    EXPECT_EQ(quitCodes, QList<int>({0}));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(FrameTest, StatusTextFromAWorkerReachesTheProgressPane)
{
    CMainFrame &f = createFrame();
    std::atomic<bool> done{false};
    LRESULT before = -1;
    // SetStatusText sets the pane's text and the bar's maximum, here 10. SetProgressPos returns
    // the previous position, so moving from 4 to 6 returns 4.
    std::thread worker([&] {
        SetStatusText(10, QStringLiteral("正在查询"));
        SetProgressPos(4);
        before = SetProgressPos(6);
        done = true;
    });
    // The worker's calls are carried out on the user-interface thread, so the test pumps events
    // until the worker is done.
    EXPECT_TRUE(waitUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(f.ProgressStatus()->StaticText()->text(), QStringLiteral("正在查询"));
    EXPECT_EQ(f.ProgressStatus()->ProgressBar()->maximum(), 10);
    EXPECT_EQ(f.ProgressStatus()->ProgressBar()->value(), 6);
    EXPECT_EQ(before, 4);
}

TEST_F(FrameTest, ShutdownReleasesTheDatabaseLastAndLeavesNothingBehind)
{
    CMainFrame &f = createFrame();
    const HWND hwnd = f.hwnd();
    // The connection object is kept beyond the frame's life, so its closing can be checked after
    // the frame is gone.
    const auto connection = f.DbHolder().Connection().GetConnection();
    ASSERT_TRUE(connection->isOpen());
    // The QPointer becomes null once the tip window is deleted.
    const QPointer<QWidget> tip = f.TransactionTip();

    // Destroying the frame closes the connection, destroys the window, unregisters the main window
    // and stops the request workers.
    frame.reset();
    EXPECT_FALSE(connection->isOpen());
    EXPECT_FALSE(platform::IsWindow(hwnd));
    EXPECT_TRUE(tip.isNull());
    EXPECT_EQ(MainWindow(), 0u);
    EXPECT_TRUE(RequestWorkersStopping());
    // Nothing reaches into the frame that is gone.
    SetStatusText(3, QStringLiteral("x"));
    SendDebugMessage(QStringLiteral("x"));
}

} // namespace

namespace {

TEST_F(FrameTest, LocalRequestsRunInTheFramesDataService)
{
    createFrame();
    CSendData request;
    // The frame's data service answers the request locally. Status 1 with ROW elements and a
    // server date shows it ran the query.
    request.Command = 0; // the user list, also the connection test
    CGetData reply;
    ASSERT_EQ(SubmitRequest(reply, request), 1);
    EXPECT_EQ(reply.Status, 1) << qPrintable(reply.Message);
    EXPECT_TRUE(reply.ResultXml.contains(QStringLiteral("ROW"))) << qPrintable(reply.ResultXml);
    EXPECT_FALSE(reply.ServerDate.isEmpty());
}

} // namespace
