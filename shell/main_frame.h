#pragma once

#include "shell/ballon_wnd.h"
#include "shell/debug_dlg.h"
#include "shell/main_progress_status.h"
#include "shell/menu_node_item.h"
#include "shell/sheet_frame.h"
#include "shell/splitter_tab_wnd.h"
#include "shell/static_child_ctrl.h"
#include "shell/status_ctrl.h"
#include "shell/statusbar_animate.h"
#include "shell/transaction_runner.h"

#include "data/db_holder.h"
#include "platform/message_target.h"

#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QStatusBar>
#include <QToolBar>

#include <functional>
#include <memory>
#include <vector>

// The one main window: toolbar, tabbed client area, status bar with its panes, the
// hidden transaction, balloon and debug windows, and the main database connection.
// Other parts reach it as the main window, by messages. Closing is always confirmed;
// destruction stops timers first, then the worker threads, then the windows, and
// releases the database last.
class CMainFrame : public QMainWindow, public platform::MessageTarget, public SheetFrame {
public:
    explicit CMainFrame(QObject *document = nullptr);
    ~CMainFrame() override;

    // Creates the frame (OnCreate); false when it cannot exist.
    bool LoadFrame();
    // The first update of the first view; false when it ended the program (the
    // login was cancelled), so that the frame is never shown.
    bool InitialUpdateFrame();

    // Buttons, pictures and tooltips of the toolbar; then the status panes.
    void LoadToolbar();
    // Creates the status-bar panes once, when the bar has a size.
    void UpdateStatusPanes();

    // A command of the toolbar or menu; true when something handled it.
    bool OnCommand(int id);

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(int id) override;

    // Asks "真的要退出系统吗" and on yes sends the logout or offers the backup; true
    // when the frame is to close.
    bool OnClose();

    // The view's schema-upgrade request after login.
    static void RequestDatabaseUpgrade();

    // The set-up that follows a successful login: the view's main mode (the view
    // passes it), the toolbar, the main menu from the user's nodes, the group's
    // automatic transactions and the status panes, in that order.
    void PostLoginSetup(const std::function<void()> &showMainMode);
    // The menu bar from the user's nodes, with the help popup last; an empty node
    // list keeps the menu the frame has.
    void BuildMainMenu();
    // Hands the transactions the group is assigned to the runner and starts them.
    void LoadAutoTransactions();

    // Non-zero when the node `id` and every ancestor up to a top node are in the
    // node list and shown; `flag` is the visibility of the node below it.
    int IsNodeVisible(int id, int flag) const;

    // The node list and the menu follow the tree edits of this session, as the
    // next login would list them: a node added with its group's rights row, a
    // node whose design was saved (its type and show type) or renamed, a subtree
    // deleted.
    void AddListedNode(const MenuNodeItem &item);
    void UpdateListedNode(int id, int nodeType, int showType);
    void RenameListedNode(int id, const QString &name);
    void RemoveListedNodes(const QList<int> &ids);

    // Members other parts read and the login fills.
    QList<MenuNodeItem> NodeList;
    int AdminFlag = 0;
    QString GroupAutoSet;
    QString GroupNavigateName;
    int NavigatePage = 0;

    CDbHolder &DbHolder() { return dbHolder_; }
    // False after "连接本地数据库失败！": the frame then stands without its windows.
    bool DatabaseOpen() const { return databaseOpen_; }
    QToolBar *ToolBar() const { return toolBar_; }
    QStatusBar *StatusBar() const { return statusBar_; }
    CSplitterTabWnd *Splitter() const { return splitter_; }
    TransactionRunner *TransactionTip() const { return transactionTip_; }
    CBallonWnd *Balloon() const { return balloon_; }
    CDebugDlg *DebugWindow() const { return debugDlg_; }
    CStatusCtrl *WelcomePane() const { return welcomePane_; }
    CStatusCtrl *CompanyPane() const { return companyPane_; }
    CMainProgressStatus *ProgressStatus() const { return progressStatus_; }
    CStatusbarAnimate *Animate() const { return animate_; }
    CStaticChildCtrl *NewsLine() const { return newsLine_; }
    const QList<QIcon> &ToolbarImages() const { return toolbarImages_; }

protected:
    int OnCreate();
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void CreateClientArea();
    void BackUpDatabase();
    // The frame's own commands of the toolbar and the help menu.
    bool OnFrameCommand(int id);
    void OnExitSystem();
    void OnDebugWindow();
    void OnTransactionList();
    void OnServerSet();
    void OnCompactDatabase();
    void OnBackupRestore();
    void OnRights();
    void OnBackgroundPicture();
    void OnSqlWindow();
    void OnSystemSettings();
    void OnHelp();
    void OnWebSite();
    void OnSendMail();
    void OnNewSystemDatabase();
    void OnConvertDesigns();
    LRESULT OnTransactionTip(WPARAM wParam, LPARAM lParam);
    LRESULT OnAnimate(WPARAM wParam);
    LRESULT OnSetDebugMessage(LPARAM lParam);
    LRESULT OnDevelopSign(LPARAM lParam);
    LRESULT OnBtnPressed(WPARAM wParam, LPARAM lParam);
    LRESULT OnCreateSheet(LPARAM lParam);
    LRESULT OnRemoveSheet();
    void InstallSinks();
    void RemoveSinks();
    void StopWorkers();
    void DestroyWindows();

    // Declared first, so destroyed last: the connection outlives everything that uses it.
    CDbHolder dbHolder_;
    bool databaseOpen_ = false;
    QPointer<TransactionRunner> transactionTip_;
    QPointer<CBallonWnd> balloon_;
    QPointer<CStatusCtrl> welcomePane_;
    QPointer<CStatusCtrl> companyPane_;
    QPointer<CMainProgressStatus> progressStatus_;
    QPointer<CStatusbarAnimate> animate_;
    QPointer<CStaticChildCtrl> newsLine_;
    QPointer<CDebugDlg> debugDlg_;
    QPointer<CSplitterTabWnd> splitter_;
    QPointer<QStatusBar> statusBar_;
    QPointer<QToolBar> toolBar_;
    QList<QIcon> toolbarImages_;
    QObject *document_ = nullptr;
    // Tab records posted with WM_CREATESHEET and not yet received: the receiver takes
    // them out, and whatever is still here when the frame goes is freed with it.
    std::vector<std::unique_ptr<SheetTabItem>> pendingSheets_;
};
