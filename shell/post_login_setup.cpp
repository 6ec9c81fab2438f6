/*
 * After login, the frame shows its main mode through the caller's callback if one is given. It
 * then loads its toolbar, builds the menu bar from the node list, loads the scheduled transactions
 * and updates the status panes, in that order. The menu falls back to the resource menu when the
 * node list yields no entries. Transactions load only when the tip window exists and the query
 * returns rows.
 */
#include "shell/main_frame.h"

#include "shell/auto_transactions.h"
#include "shell/main_menu.h"
#include "shell/transaction_runner.h"

#include "core/get_data.h"
#include "core/registered_messages.h"
#include "core/request_command.h"
#include "core/request_submission.h"
#include "core/result_rows.h"
#include "core/send_data.h"
#include "platform/window_message.h"

#include <QMenu>
#include <QMenuBar>

#include <memory>

void CMainFrame::PostLoginSetup(const std::function<void()> &showMainMode)
{
    if (showMainMode)
        showMainMode();
    LoadToolbar();
    BuildMainMenu();
    LoadAutoTransactions();
    UpdateStatusPanes();
}

void CMainFrame::BuildMainMenu()
{
    // Commands from either menu bar come back to this frame's OnCommand.
    const MenuCommandSink sink{this, [this](int id) { OnCommand(id); }};
    // Without node entries the frame keeps its menu, which is at least the resource
    // menu with "帮助".
    const auto keepMenu = [this, &sink] {
        if (!menuWidget())
            setMenuBar(CreateResourceMenuBar(sink));
    };
    if (NodeList.isEmpty()) {
        keepMenu();
        return;
    }
    // The unique_ptr deletes the node bar on the early return below, when no node produced an
    // action.
    std::unique_ptr<QMenuBar> bar(CreateNodeMenuBar(NodeList, sink));
    if (bar->actions().isEmpty()) {
        keepMenu();
        return;
    }
    bar->addMenu(LoadHelpPopup(bar.get(), sink));
    // The frame takes the bar and destroys the one it had.
    setMenuBar(bar.release());
}

void CMainFrame::LoadAutoTransactions()
{
    if (!transactionTip_)
        return;
    CSendData request;
    request.Command = RequestCommand::Query;
    request.Route = 1;
    request.SqlText = QStringLiteral("select * from Auto where %1").arg(AutoTransactionCondition(GroupAutoSet));
    CGetData reply;
    QList<ResultRow> rows;
    // No reply, a status other than 1, a Number4 of 0 or less, or unreadable rows each leave the
    // tip unchanged, with no timers started.
    if (!SubmitRequest(reply, request) || reply.Status != 1 || reply.Number4 <= 0
        || !ReadResultRows(reply.ResultXml, &rows))
        return;
    // One time is read for all rows, so every entry is built against the same moment.
    const QDateTime now = transactionTip_->CurrentTime();
    for (const ResultRow &row : rows) {
        const TransactionEntry entry = TransactionEntryFromRow(row, now);
        // A transaction without a cycle never runs.
        if (entry.RunCircle > 0)
            transactionTip_->AddTransaction(entry);
    }
    transactionTip_->FillStatusList();
    platform::PostMessage(hwnd(), WM_ANIMATE, 1, 0);
    transactionTip_->StartTimers();
}
