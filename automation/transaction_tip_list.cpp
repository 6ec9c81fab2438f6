// The status list of the transaction runner: its rows and its buttons.
#include "automation/transaction_tip.h"

#include "automation/transaction_clock.h"
#include "automation/transaction_parameter_editor.h"
#include "shell/transaction_run_code.h"

#include "shell/open_node_request.h"
#include "shell/shell_requests.h"

#include "core/get_data.h"
#include "core/param_substitution.h"
#include "core/registered_messages.h"
#include "core/request_command.h"
#include "core/request_environment.h"
#include "core/result_rows.h"
#include "core/send_data.h"
#include "data/data_dialog.h"
#include "data/debug_message_sink.h"
#include "platform/control_id.h"
#include "platform/message_box.h"
#include "platform/window_message.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QColor RowGreen(0, 200, 0);
const QColor RowRed(255, 0, 0);

} // namespace

// Builds the hidden dialog: a three-column status list (id, name, status) and a row of buttons,
// each tagged with its control id. The four suspend and resume buttons are kept in suspendButtons_
// so that FillStatusList can disable them for a network client. Always returns true.
bool CTransactionTip::Create(QWidget *parent)
{
    setParent(parent, Qt::Dialog);
    setWindowTitle(QStringLiteral("自动事务提示"));
    auto *layout = new QVBoxLayout(this);
    // The list starts with no rows; FillStatusList and report append them later.
    list_ = new QTableWidget(0, 3, this);
    platform::setControlId(list_, IDC_STATUS_LIST);
    list_->setHorizontalHeaderLabels({QStringLiteral("事务编号"), QStringLiteral("事务名称"), QStringLiteral("运行状态")});
    list_->setColumnWidth(0, 80);
    list_->setColumnWidth(1, 150);
    list_->setColumnWidth(2, 150);
    list_->horizontalHeader()->setStretchLastSection(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    StyleResultList(list_);
    layout->addWidget(list_);

    auto *buttons = new QHBoxLayout;
    // Each button gets its label from the UTF-8 text, its control id and a click connection to the
    // given member handler. It is returned so that the suspend group can be collected below.
    const auto addButton = [&](int id, const char *text, void (CTransactionTip::*handler)()) {
        auto *button = new QPushButton(QString::fromUtf8(text), this);
        platform::setControlId(button, id);
        connect(button, &QPushButton::clicked, this, handler);
        buttons->addWidget(button);
        return button;
    };
    addButton(IDC_VIEW_SELECTED, "查看选中", &CTransactionTip::OnViewSelected);
    suspendButtons_ = {addButton(IDC_SUSPEND_SELECTED, "禁用选中", &CTransactionTip::OnSuspendSelected),
                       addButton(IDC_RESUME_SELECTED, "解禁选中", &CTransactionTip::OnResumeSelected),
                       addButton(IDC_SUSPEND_ALL, "全部禁用", &CTransactionTip::OnSuspendAll),
                       addButton(IDC_RESUME_ALL, "全部解禁", &CTransactionTip::OnResumeAll)};
    addButton(IDC_SET_PARAMETERS, "参数设置", &CTransactionTip::OnSetParameters);
    auto *exit = new QPushButton(QStringLiteral("退出"), this);
    platform::setControlId(exit, IDC_EXIT);
    // Exit only hides the window. The runner, its timers and its rows stay as they are.
    connect(exit, &QPushButton::clicked, this, &QWidget::hide);
    buttons->addWidget(exit);
    layout->addLayout(buttons);

    resize(600, 300);
    // Centred on the parent's geometry when there is a parent. Either way the window stays hidden
    // until something else shows it.
    if (parent)
        move(parent->geometry().center() - rect().center());
    hide();
    return true;
}

// Appends rows for the entries that are listed or have a report, in entries_ order, then one row
// for each skipped_ entry. Each row's status comes from statusText. It iterates a copy of
// entries_. Setting listFilled_ at the end lets later report calls add and update rows live;
// reports made before this show up here through reports_.
void CTransactionTip::FillStatusList()
{
    if (!list_)
        return;
    for (const TransactionEntry &entry : QList<TransactionEntry>(entries_)) {
        bool listed = entry.TransactionType == 0;
        // For this type the transaction is listed only when the query succeeds, returns at least
        // one row, and that row's trimmed TRANSACTIONTYPE is exactly "0". For example, a stored "
        // 0 " is listed, while "1" or an empty reply is not. A failed query leaves the row out
        // unless reports_ holds something for it.
        if (entry.TransactionType != 0 && entry.TransactionType != 1) {
            // A type the runner does not know: the stored type decides.
            CSendData request;
            request.Command = RequestCommand::Query;
            request.Route = 1;
            request.SqlText = QStringLiteral("select TransactionType,TransactionTip,RunCode from Auto where AutoID=%1")
                                  .arg(entry.AutoID);
            CGetData reply;
            QList<ResultRow> rows;
            listed = SubmitChecked(request, reply) && ReadResultRows(reply.ResultXml, &rows) && !rows.isEmpty()
                     && rows.first().value(QStringLiteral("TRANSACTIONTYPE")).trimmed() == QStringLiteral("0");
        }
        // A type-1 entry gets a row only when reports_ has a status for it.
        if (listed || reports_.contains(entry.AutoID))
            appendRow(entry.AutoID, entry.TransactionName, statusText(entry.AutoID));
    }
    for (const TransactionEntry &entry : skipped_)
        appendRow(entry.AutoID, entry.TransactionName, statusText(entry.AutoID));
    listFilled_ = true;
    // A network client keeps view and parameter editing, but suspend and resume are disabled.
    if (NetworkMode()) {
        for (QPushButton *button : suspendButtons_)
            button->setEnabled(false);
    }
}

// Paints every row green and stores Running as its state, and returns the row count. This also
// overwrites the Suspended state of a suspended row, though its status text and stopped timer are
// not touched.
int CTransactionTip::ResetRowColours()
{
    if (!list_)
        return 0;
    for (int row = 0; row < list_->rowCount(); ++row)
        paintRow(row, Running);
    return list_->rowCount();
}

// The state lives in column 0's Qt::UserRole data. An item whose data was never set reads as 0,
// that is, Running.
int CTransactionTip::RowState(int row) const
{
    const QTableWidgetItem *item = list_ ? list_->item(row, 0) : nullptr;
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

// A linear scan that compares column 0's text, parsed as a number. It returns the first matching
// row, or -1.
int CTransactionTip::rowOf(int autoId) const
{
    for (int row = 0; list_ && row < list_->rowCount(); ++row)
        if (list_->item(row, 0) && list_->item(row, 0)->text().toInt() == autoId)
            return row;
    return -1;
}

// All three items are created before setRowStatus and paintRow are called, because both skip
// missing items. A new row always starts green in state Running.
int CTransactionTip::appendRow(int autoId, const QString &name, const QString &status)
{
    const int row = list_->rowCount();
    list_->insertRow(row);
    list_->setItem(row, 0, new QTableWidgetItem(QString::number(autoId)));
    list_->setItem(row, 1, new QTableWidgetItem(name));
    list_->setItem(row, 2, new QTableWidgetItem);
    setRowStatus(row, status);
    paintRow(row, Running);
    return row;
}

// Colours every existing item of the row but stores the state on column 0 only, which is where
// RowState reads it.
void CTransactionTip::paintRow(int row, int state)
{
    for (int column = 0; column < list_->columnCount(); ++column) {
        if (QTableWidgetItem *item = list_->item(row, column))
            item->setForeground(state == Due ? RowRed : RowGreen);
    }
    if (QTableWidgetItem *first = list_->item(row, 0))
        first->setData(Qt::UserRole, state);
}

void CTransactionTip::setRowStatus(int row, const QString &text)
{
    // A database's words run over several lines: one line in the cell, all of it as
    // the cell's tip.
    if (QTableWidgetItem *item = list_->item(row, 2)) {
        // simplified() trims the text and turns every run of whitespace, newlines included, into
        // one space. For example, "a\n  b" becomes "a b".
        item->setText(text.simplified());
        item->setToolTip(text);
    }
}

// A transaction with no stored report reads as running.
QString CTransactionTip::statusText(int autoId) const
{
    return reports_.value(autoId, RunningText);
}

// Unlike markRowIdle, this marks every row with the id, not only the first. Suspended rows keep
// their colour and state.
void CTransactionTip::markRowsDue(int autoId)
{
    for (int row = 0; list_ && row < list_->rowCount(); ++row) {
        if (!list_->item(row, 0) || list_->item(row, 0)->text().toInt() != autoId || RowState(row) == Suspended)
            continue;
        paintRow(row, Due);
        // The selection mark only: the row is not highlighted, so its red shows.
        list_->setCurrentCell(row, 0, QItemSelectionModel::NoUpdate);
    }
}

// Touches only the first row with the id, and it does not skip a Suspended row: that row's state
// is set to Running.
void CTransactionTip::markRowIdle(int autoId)
{
    const int row = rowOf(autoId);
    if (row >= 0)
        paintRow(row, Running);
}

// reports_ and the debug line are always updated. The list is touched only after FillStatusList
// has run. A row that shows SuspendedText keeps that text, while its report waits in reports_
// until a resume reads it back through statusText.
void CTransactionTip::report(const TransactionEntry &entry, const QString &status, const QString &detail)
{
    reports_.insert(entry.AutoID, status);
    SendDebugMessage(QStringLiteral("自动事务%1(%2):%3").arg(entry.AutoID).arg(entry.TransactionName, detail));
    if (!listFilled_ || !list_)
        return;
    const int row = rowOf(entry.AutoID);
    if (row < 0)
        appendRow(entry.AutoID, entry.TransactionName, status);
    else if (list_->item(row, 2)->text() != SuspendedText)
        setRowStatus(row, status);
}

void CTransactionTip::clearReport(int autoId)
{
    // Does nothing when no report was stored for the id. Otherwise a row that is not suspended
    // goes back to RunningText.
    if (!reports_.remove(autoId) || !listFilled_ || !list_)
        return;
    const int row = rowOf(autoId);
    if (row >= 0 && list_->item(row, 2)->text() != SuspendedText)
        setRowStatus(row, RunningText);
}

// Returns -1 when there is no current row, no item, or text that is not a number.
int CTransactionTip::selectedId() const
{
    const int row = list_ ? list_->currentRow() : -1;
    const QTableWidgetItem *item = row < 0 ? nullptr : list_->item(row, 0);
    bool number = false;
    const int id = item ? item->text().toInt(&number) : -1;
    return number ? id : -1;
}

// Ignored on suspended rows. It opens the first entry with this id that has a RunCode, passing the
// addresses of target.Parameter and the request, which live only for this call.
void CTransactionTip::OnViewSelected()
{
    const int row = list_->currentRow();
    if (row < 0 || RowState(row) == Suspended)
        return;
    const int id = selectedId();
    if (id < 0)
        return;
    for (const TransactionEntry &entry : entries_) {
        if (entry.AutoID != id || entry.RunCode.isEmpty())
            continue;
        const RunCodeTarget target = ResolveRunCode(entry.RunCode, entry.Parameter);
        OpenNodeRequest request{parentWidget(), target.NodeID};
        platform::SendMessage(MainWindow(), WM_BTNPRESSED, WPARAM(&target.Parameter), LPARAM(&request));
        return;
    }
}

// Nothing happens for a network client or when KillTimer returns false, so running_ drops exactly
// once for each timer this stops. On the step from 1 to 0, WM_ANIMATE with 0 is posted.
void CTransactionTip::OnSuspendSelected()
{
    const int row = list_->currentRow();
    const int id = selectedId();
    if (row < 0 || id < 0 || NetworkMode() || !KillTimer(id))
        return;
    list_->item(row, 0)->setData(Qt::UserRole, int(Suspended));
    setRowStatus(row, SuspendedText);
    if (running_-- == 1)
        platform::PostMessage(MainWindow(), WM_ANIMATE, 0, 0);
}

// hasTimer is read before armOrRun because armOrRun may arm the timer. Only a transaction that had
// no timer adds to running_. For a network client nothing changes, but the animation is still
// restarted while running_ is above 0.
void CTransactionTip::OnResumeSelected()
{
    const int row = list_->currentRow();
    const int id = selectedId();
    if (row < 0 || id < 0)
        return;
    const int index = NetworkMode() ? -1 : indexOf(id);
    if (index >= 0) {
        // Only a transaction whose timer was stopped comes back to running.
        const bool suspended = !hasTimer(id);
        armOrRun(index, CurrentTime());
        list_->item(row, 0)->setData(Qt::UserRole, int(Running));
        setRowStatus(row, statusText(id));
        if (suspended)
            ++running_;
    }
    if (running_ > 0)
        platform::PostMessage(MainWindow(), WM_ANIMATE, 1, 0);
}

// NetworkMode is part of the loop condition, so a network client runs no iterations. WM_ANIMATE
// with 0 is posted whenever running_ is at most 0, even if it already was.
void CTransactionTip::OnSuspendAll()
{
    for (int row = 0; row < list_->rowCount() && !NetworkMode(); ++row) {
        const QTableWidgetItem *item = list_->item(row, 0);
        if (!item || !KillTimer(item->text().toInt()))
            continue;
        list_->item(row, 0)->setData(Qt::UserRole, int(Suspended));
        setRowStatus(row, SuspendedText);
        --running_;
    }
    if (running_ <= 0)
        platform::PostMessage(MainWindow(), WM_ANIMATE, 0, 0);
}

// Goes over entries_, not rows, so transactions without a row are resumed as well. All of them
// share one `now`. Entries whose timer still runs are neither re-armed nor counted again.
void CTransactionTip::OnResumeAll()
{
    if (!NetworkMode()) {
        const QDateTime now = CurrentTime();
        for (int i = 0; i < entries_.size(); ++i) {
            const int id = entries_.at(i).AutoID;
            // Only transactions whose timers were stopped come back to running.
            if (hasTimer(id))
                continue;
            armOrRun(i, now);
            const int row = rowOf(id);
            if (row >= 0) {
                list_->item(row, 0)->setData(Qt::UserRole, int(Running));
                setRowStatus(row, statusText(id));
            }
            ++running_;
        }
    }
    if (running_ > 0)
        platform::PostMessage(MainWindow(), WM_ANIMATE, 1, 0);
}

// The statement and values are read fresh from table Auto, not from the entry in memory. With no
// row, the empty statement leads to the no-parameter warning. A current row whose id is not a
// number returns silently. Cancelling the editor stores nothing, and the success message appears
// only after the update succeeds.
void CTransactionTip::OnSetParameters()
{
    const int id = selectedId();
    if (list_->currentRow() < 0) {
        platform::messageBox(this, QStringLiteral("请选择要设置参数的事务"), QStringLiteral("警告"), platform::MB_OK);
        return;
    }
    if (id < 0)
        return;
    QList<ResultRow> rows;
    if (!QueryRows(QStringLiteral("select SQLText,Parameter from Auto where AutoID=%1").arg(id), &rows))
        return;
    const QString sql = rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("SQLTEXT"));
    QString parameter = rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("PARAMETER"));
    if (!HoldsParamWord(sql)) {
        platform::messageBox(this, QStringLiteral("该事务无参数需要设置"), QStringLiteral("警告"), platform::MB_OK);
        return;
    }
    if (!RunTransactionParameterEditor(this, sql, &parameter))
        return;
    // The running transaction keeps its values until the transactions are loaded again.
    if (UpdateRowByKey(QStringLiteral("Auto"), QStringLiteral("AutoID"), id, {{QStringLiteral("PARAMETER"), parameter}}))
        platform::messageBox(this, QStringLiteral("参数设置成功,在重启程序后将启用"), QStringLiteral("提示"),
                             platform::MB_OK);
}
