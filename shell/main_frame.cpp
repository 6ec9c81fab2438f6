#include "shell/main_frame.h"

#include "shell/ballon_wnd.h"
#include "shell/debug_dlg.h"
#include "shell/initial_update.h"
#include "shell/main_progress_status.h"
#include "shell/news_fetch.h"
#include "shell/open_designers.h"
#include "shell/resource_ids.h"
#include "shell/splitter_tab_wnd.h"
#include "shell/static_child_ctrl.h"
#include "shell/status_ctrl.h"
#include "shell/statusbar_animate.h"
#include "shell/transaction_runner.h"
#include "shell/view_class.h"

#include "core/login_state.h"
#include "core/request_command.h"
#include "core/request_environment.h"
#include "core/request_submission.h"
#include "core/request_workers.h"
#include "core/send_data.h"
#include "core/settings_file.h"
#include "core/show_message.h"
#include "core/status_text.h"
#include "data/backup_restore.h"
#include "data/debug_message_sink.h"
#include "data/startup_connection.h"
#include "platform/control_id.h"
#include "platform/db/database_copy.h"
#include "platform/message_box.h"
#include "platform/program_folder.h"

#include <QCloseEvent>
#include <QDate>
#include <QPixmap>
#include <QStatusBar>
#include <QThread>
#include <QToolBar>


namespace {

// The logout goes out on a worker of its own; it gets this long before the workers
// are told to stop.
constexpr int LogoutGraceMs = 1000;
constexpr int WorkerStopWaitMs = 500;
constexpr int NewsFetchStopWaitMs = 500;

} // namespace

CMainFrame::CMainFrame(QObject *document)
    : platform::MessageTarget(this)
    , document_(document)
{
}

CMainFrame::~CMainFrame()
{
    // Timers first: no automatic transaction or keep-alive may fire from here on.
    if (transactionTip_)
        transactionTip_->ClearTransactions();
    KillTimer(kKeepAliveTimerId);
    StopWorkers();
    RemoveSinks();
    DestroyWindows();
    // Local requests run on the holder's connection: none may start from here on.
    SetLocalExecutor(nullptr);
    // The database holder, declared first, goes last.
}

bool CMainFrame::LoadFrame()
{
    return OnCreate() >= 0;
}

void CMainFrame::CreateClientArea()
{
    splitter_ = new CSplitterTabWnd;
    splitter_->AddTab(FindViewClass(QStringLiteral("CVeskView")), CSplitterTabWnd::NavigationTitle, 0);
    ViewCreateContext context;
    context.CurrentDoc = document_;
    context.CurrentFrame = this;
    splitter_->CreateTabs(this, context);
    SetActiveView(splitter_->GetView());
}

int CMainFrame::OnCreate()
{
    // A frame that starts again starts its request workers again.
    ResumeRequestWorkers();
    SetMainWindow(hwnd());
    CreateClientArea();

    toolBar_ = new QToolBar(this);
    platform::setControlId(toolBar_, AFX_IDW_TOOLBAR);
    toolBar_->setMovable(false);
    toolBar_->setIconSize(QSize(32, 32));
    toolBar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    addToolBar(Qt::TopToolBarArea, toolBar_);
    toolbarImages_.reserve(9);

    const int quits = PostedQuitCount();
    if (!ConnectAtStartup(this, dbHolder_)) {
        ShowMessage(0, QStringLiteral("连接本地数据库失败！"));
        // Without its database there is nothing to log in to: the program ends here
        // (the start-up connection may have asked for that already).
        if (PostedQuitCount() == quits)
            PostQuitMessage(0);
        return 0;
    }
    databaseOpen_ = true;
    // The holder outlives every request: the destructor clears the executor before it goes.
    SetLocalExecutor(std::shared_ptr<LocalRequestExecutor>(&dbHolder_.Service(), [](LocalRequestExecutor *) {}));

    statusBar_ = new QStatusBar(this);
    platform::setControlId(statusBar_, AFX_IDW_STATUS_BAR);
    statusBar_->setSizeGripEnabled(false);
    // One height from the start: the panes are placed once, by the bar's first size.
    statusBar_->setFixedHeight(24);
    setStatusBar(statusBar_);

    transactionTip_ = CreateTransactionRunner();
    transactionTip_->Create(this);
    balloon_ = new CBallonWnd;
    balloon_->Create(this);
    balloon_->SetRunner(transactionTip_);

    const QString iconFile = platform::programPath(QStringLiteral("Res\\MainIcon.ico"));
    const QPixmap icon(iconFile);
    if (!icon.isNull())
        setWindowIcon(QIcon(icon.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation)));

    debugDlg_ = new CDebugDlg;
    debugDlg_->Create(this);
    debugDlg_->SetMainConnection(&dbHolder_.Connection());
    InstallSinks();
    return 0;
}

bool CMainFrame::InitialUpdateFrame()
{
    if (auto *view = dynamic_cast<InitialUpdateTarget *>(GetActiveView())) {
        const int quits = PostedQuitCount();
        view->OnInitialUpdate();
        return PostedQuitCount() == quits;
    }
    // The stand-in main view has no login: the frame comes up with its toolbar and
    // owns the program's boxes.
    LoadToolbar();
    SetMessageOwner(this);
    return true;
}

void CMainFrame::closeEvent(QCloseEvent *event)
{
    if (!OnClose()) {
        event->ignore();
        return;
    }
    event->accept();
    // The main window gone, the program ends, whatever window it still shows.
    PostQuitMessage(0);
}

bool CMainFrame::OnClose()
{
    if (platform::messageBox(this, QStringLiteral("真的要退出系统吗"), QStringLiteral("警示"), platform::MB_YESNO)
        != platform::IDYES)
        return false;
    // The designers close first, each asking about its unsaved changes; one that
    // stays open keeps the program running.
    if (!CloseOpenDesigners())
        return false;
    if (NetworkMode()) {
        const LoginState login = CurrentLogin();
        CSendData logout;
        logout.Command = RequestCommand::Logout;
        logout.FileName = login.UserName;
        logout.KeyValue = login.GroupLevel;
        SubmitRequestEx(0, 0, logout);
    } else {
        BackUpDatabase();
    }
    return true;
}

void CMainFrame::BackUpDatabase()
{
    const QString connection = dbHolder_.Connection().GetConnectionString();
    if (!connection.contains(QLatin1String("Provider=Microsoft.Jet.OLEDB"))
        || ReadIniString(QStringLiteral("BaseSet"), QStringLiteral("AutoBackUp")) != QStringLiteral("是"))
        return;
    if (!ShowMessage(1, QStringLiteral("是否备份数据库?")))
        return;
    const QLatin1String source("Data Source=");
    const qsizetype from = connection.indexOf(source);
    if (from < 0 || connection.indexOf(QLatin1String(".dvi"), from) < 0)
        return;
    // The file the connection opened: a relative name (".\data.dvi") is the
    // program folder's, as the connection reads it.
    const QString file = CurrentDatabaseFile(dbHolder_);
    if (file.isEmpty())
        return;
    const QString target = BackupFolder() + QLatin1Char('/') + BackupFileName(0, QDate::currentDate());
    // SQLite's online backup holds every committed row, those still in the
    // file's "-wal" (the server keeps it in write-ahead-log mode) too. The day's
    // copy is replaced only by a whole new one, so a copy that fails leaves it
    // as it was. A failure is not reported.
    platform::db::Error ignored;
    platform::db::copySqliteDatabase(file, target, &ignored);
}

void CMainFrame::StopWorkers()
{
    if (RequestWorkerCount() > 0)
        WaitForRequestWorkers(LogoutGraceMs);
    StopRequestWorkers();
    WaitForRequestWorkers(WorkerStopWaitMs);
}

void CMainFrame::DestroyWindows()
{
    // Reverse order of creation; the news line's stop flag goes with it, and its
    // fetches get a moment to end.
    delete debugDlg_.data();
    delete newsLine_.data();
    delete progressStatus_.data();
    delete animate_.data();
    delete companyPane_.data();
    delete welcomePane_.data();
    delete balloon_.data();
    delete transactionTip_.data();
    delete statusBar_.data();
    delete toolBar_.data();
    delete splitter_.data();
    for (int waited = 0; NewsFetchesRunning() > 0 && waited < NewsFetchStopWaitMs; waited += 10)
        QThread::msleep(10);
}
