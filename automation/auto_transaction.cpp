/*
 * Lists every row of table Auto, with its key in the ID column followed by the eight columns of
 * Fields in that order, and edits the rows through CTransactionSet. The rows are read once, when
 * the dialog is built. Adding, editing and deleting each write to the database first and change
 * the list only after the write reports success. formValues and rowColumns turn a filled form into
 * the column/value pairs that InsertRow and UpdateRowAsRead take.
 */
#include "automation/auto_transaction.h"

#include "automation/transaction_set.h"

#include "core/result_rows.h"
#include "data/data_dialog.h"
#include "platform/control_id.h"
#include "platform/message_box.h"
#include "shell/frame_dialogs.h"
#include "shell/ok_cancel_buttons.h"
#include "shell/resource_ids.h"
#include "shell/shell_requests.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <iterator>

namespace {

// The columns of table "Auto" after its key, as the row document names them.
const char *const Fields[] = {"TRANSACTIONNAME", "TRANSACTIONTYPE", "TRANSACTIONTIP", "SQLTEXT",
                              "PARAMETER",       "RUNCIRCLE",       "RUNCODE",        "STARTTIME"};

// The order must match Fields and the columns ColName to ColStart: rowColumns pairs values[i] with
// Fields[i], and setRow puts values[i] at column ColName + i.
QStringList formValues(const CTransactionSet &form)
{
    return {form.Name,          QString::number(form.Type), form.Tip,     form.SqlText,
            form.ParameterText, form.CycleText,             form.RunCode, form.StartText};
}

// Indexes Fields by position, so values must hold no more entries than Fields has; formValues
// gives exactly eight.
QList<QPair<QString, QString>> rowColumns(const QStringList &values)
{
    QList<QPair<QString, QString>> columns;
    for (int i = 0; i < values.size(); ++i)
        columns.append({QString::fromLatin1(Fields[i]), values[i]});
    return columns;
}

} // namespace

CAutoTransaction::CAutoTransaction(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("自动事务编辑"));
    auto *layout = new QVBoxLayout(this);
    list_ = new QTableWidget(0, ColumnCount, this);
    platform::setControlId(list_, IDC_LIST);
    list_->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("事务名称"), QStringLiteral("事务类型"),
                                      QStringLiteral("事务提示"), QStringLiteral("SQL语句"), QStringLiteral("事务参数"),
                                      QStringLiteral("循环周期"), QStringLiteral("执行节点"), QStringLiteral("时间起点")});
    for (int column = 0; column < ColumnCount; ++column)
        list_->setColumnWidth(column, 80);
    // Changes go through the form, which writes them; cells typed in the list would
    // look saved without being so.
    StyleResultList(list_);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setWordWrap(false);
    layout->addWidget(list_);

    auto *buttons = new QHBoxLayout;
    // Each entry ties a button's control id and caption to its handler; the loop below builds,
    // wires and lays out all three.
    const struct {
        int id;
        const char *caption;
        void (CAutoTransaction::*handler)();
    } commands[] = {{IDC_ADD, "增加", &CAutoTransaction::OnAdd},
                    {IDC_EDIT, "编辑", &CAutoTransaction::OnEdit},
                    {IDC_DELETE, "删除", &CAutoTransaction::OnDelete}};
    for (const auto &command : commands) {
        auto *button = new QPushButton(QString::fromUtf8(command.caption), this);
        // Without this, a focused button in the dialog would take Enter as its own click.
        button->setAutoDefault(false);
        platform::setControlId(button, command.id);
        connect(button, &QPushButton::clicked, this, command.handler);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    buttons->addWidget(CreateOkCancelButtons(this));
    layout->addLayout(buttons);
    resize(760, 360);
    load();
}

void CAutoTransaction::setRow(int row, const QString &id, const QStringList &values)
{
    list_->setItem(row, ColID, new QTableWidgetItem(id));
    for (int i = 0; i < values.size(); ++i)
        list_->setItem(row, ColName + i, new QTableWidgetItem(values[i]));
}

// A failed query leaves the list empty without a message. Result columns are looked up by the
// upper-case names that Fields uses.
void CAutoTransaction::load()
{
    QList<ResultRow> rows;
    if (!QueryRows(QStringLiteral("select * from Auto"), &rows))
        return;
    for (const ResultRow &row : rows) {
        QStringList values;
        for (const char *field : Fields)
            values << row.value(QString::fromLatin1(field));
        const int at = list_->rowCount();
        list_->insertRow(at);
        setRow(at, row.value(QStringLiteral("AUTOID")), values);
    }
}

void CAutoTransaction::OnAdd()
{
    CTransactionSet form(this);
    if (form.exec() != QDialog::Accepted)
        return;
    const QStringList values = formValues(form);
    QString newKey;
    // The list row is added only after the insert succeeds, with the key the database returned as
    // its ID.
    if (!InsertRow(QStringLiteral("Auto"), QStringLiteral("AutoID"), rowColumns(values), &newKey))
        return;
    const int row = list_->rowCount();
    list_->insertRow(row);
    setRow(row, newKey, values);
}

void CAutoTransaction::OnEdit()
{
    const int row = list_->currentRow();
    const QTableWidgetItem *idItem = row < 0 ? nullptr : list_->item(row, ColID);
    if (!idItem || idItem->text().isEmpty())
        return;
    // The row's items are replaced after the update: the id is kept as text.
    const QString id = idItem->text();
    bool number = false;
    // Only a numeric ID is written back: "12" gives key 12, while a non-numeric text ends the edit
    // before the form opens.
    const qint64 key = id.toLongLong(&number);
    if (!number)
        return;
    const auto cell = [&](int column) { return list_->item(row, column) ? list_->item(row, column)->text() : QString(); };
    // The values as the list read them: what the form leaves alone keeps what
    // is stored now (the start a client's runner claimed since, the parameter
    // values set from the runner's list).
    QStringList read;
    for (int column = ColName; column < ColName + int(std::size(Fields)); ++column)
        read << cell(column);
    CTransactionSet form(this);
    form.Name = cell(ColName);
    form.Type = cell(ColType).toInt(&number);
    // A type cell that is not a number reaches the form as -1.
    if (!number)
        form.Type = -1;
    form.Tip = cell(ColTip);
    form.SqlText = cell(ColSql);
    form.ParameterText = cell(ColParameter);
    form.CycleText = cell(ColCycle);
    form.RunCode = cell(ColRunCode);
    form.StartText = cell(ColStart);
    if (form.exec() != QDialog::Accepted)
        return;
    const QStringList values = formValues(form);
    // On a failed update the list keeps the values it had.
    if (!UpdateRowAsRead(QStringLiteral("Auto"), QStringLiteral("AutoID"), key, rowColumns(values), read))
        return;
    setRow(row, id, values);
}

void CAutoTransaction::OnDelete()
{
    const int row = list_->currentRow();
    if (row < 0)
        return;
    if (platform::messageBox(this, QStringLiteral("您真的要删除当前事务吗?"), QStringLiteral("提示"),
                             platform::MB_YESNO) != platform::IDYES)
        return;
    const QString id = list_->item(row, ColID) ? list_->item(row, ColID)->text() : QString();
    // A row without an ID has no key to delete by, so it is only removed from the list.
    if (id.isEmpty()) {
        list_->removeRow(row);
        return;
    }
    bool number = false;
    const qint64 key = id.toLongLong(&number);
    // A non-numeric ID or a failed delete keeps the row and tells the user.
    if (number && DeleteRowByKey(QStringLiteral("Auto"), QStringLiteral("AutoID"), key))
        list_->removeRow(row);
    else
        platform::messageBox(this, QStringLiteral("删除当前事务失败,您可以重试一次"), QStringLiteral("提示"), platform::MB_OK);
}

void RegisterAutoTransactionEditor()
{
    // Each run of the frame command builds a fresh editor, so the list is reread from the table
    // every time.
    RegisterFrameDialog(ID_AUTO_TRANSACTION, [](QWidget *parent) {
        CAutoTransaction dialog(parent);
        dialog.exec();
    });
}
