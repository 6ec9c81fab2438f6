/*
 * Assigns automatic transactions to a user group by moving them between two lists. The left list
 * holds the Auto rows of transaction type 0; the right list holds the group's current assignment,
 * read from AutoSet. AutoSet must be set before the dialog runs, because both lists are filled
 * when it is first shown. >> copies the selected left row across, << removes the selected right
 * row, and accept writes the right list back to AutoSet. When AutoSet does not read, the right
 * list is frozen and OK leaves AutoSet untouched.
 */
#include "automation/auto_transaction_set.h"

#include "core/result_rows.h"
#include "core/xml_doc.h"
#include "data/data_dialog.h"
#include "platform/dialog_layout.h"
#include "platform/message_box.h"
#include "rights/auto_set_editor.h"
#include "shell/ok_cancel_buttons.h"
#include "shell/shell_requests.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace {

// Both lists share this two-column layout, with column 0 holding the AutoID and column 1 the name.
QTableWidget *TransactionList(QWidget *dialog, int id, const QRect &rect)
{
    auto *list = platform::createDialogControl<QTableWidget>(dialog, id, rect);
    list->setColumnCount(2);
    list->setHorizontalHeaderLabels({QStringLiteral("事务编号"), QStringLiteral("事务名称")});
    StyleResultList(list);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setColumnWidth(0, 80);
    list->setColumnWidth(1, 80);
    return list;
}

// The row the list's selection mark is on; -1 without one.
int SelectionMark(const QTableWidget *list)
{
    const int row = list->currentRow();
    // currentRow can stay set after the selection is cleared, so a row counts only while its key
    // cell is still selected.
    return row >= 0 && list->item(row, 0) && list->item(row, 0)->isSelected() ? row : -1;
}

QString Cell(const QTableWidget *list, int row, int column)
{
    const QTableWidgetItem *item = list->item(row, column);
    return item ? item->text() : QString();
}

} // namespace

CAutoTransactionSet::CAutoTransactionSet(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("自动事务分配"));
    platform::setDialogClientSize(this, 330, 200);
    using platform::createDialogControl;
    createDialogControl<QLabel>(this, 0, QRect(7, 6, 135, 10), QStringLiteral("当前活动事务"));
    active_ = TransactionList(this, IDC_ACTIVE_LIST, QRect(7, 17, 135, 155));
    createDialogControl<QLabel>(this, 0, QRect(188, 6, 135, 10), QStringLiteral("当前用户组可获得事务"));
    group_ = TransactionList(this, IDC_GROUP_LIST, QRect(188, 17, 135, 155));
    auto *add = createDialogControl<QPushButton>(this, IDC_ADD, QRect(150, 70, 30, 14), QStringLiteral(">>"));
    auto *remove = createDialogControl<QPushButton>(this, IDC_REMOVE, QRect(150, 92, 30, 14), QStringLiteral("<<"));
    for (QPushButton *button : {add, remove})
        button->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, &CAutoTransactionSet::OnAdd);
    connect(remove, &QPushButton::clicked, this, &CAutoTransactionSet::OnRemove);
    QDialogButtonBox *buttons = CreateOkCancelButtons(this);
    buttons->setGeometry(platform::mapDialogRect(QRect(213, 179, 110, 16), font()));
}

int CAutoTransactionSet::DoModal()
{
    // Maps the Qt result to the platform's OK/Cancel codes for callers that compare with IDOK.
    return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void CAutoTransactionSet::showEvent(QShowEvent *event)
{
    // The guard keeps a second show from appending every row again.
    if (!initialised_)
        OnInitDialog();
    QDialog::showEvent(event);
}

void CAutoTransactionSet::AppendRow(QTableWidget *list, const QString &id, const QString &name)
{
    const int row = list->rowCount();
    list->insertRow(row);
    list->setItem(row, 0, new QTableWidgetItem(id));
    list->setItem(row, 1, new QTableWidgetItem(name));
}

void CAutoTransactionSet::OnInitDialog()
{
    initialised_ = true;
    QList<ResultRow> rows;
    if (QueryRows(QStringLiteral("select AutoID,TransactionName from Auto where TransactionType=0"),
                  &rows)) {
        for (const ResultRow &row : std::as_const(rows))
            AppendRow(active_, row.value(QStringLiteral("AUTOID")), row.value(QStringLiteral("TRANSACTIONNAME")));
    }
    QList<QPair<QString, QString>> items;
    // An empty AutoSet reads as no assignments. Otherwise, each item's first part goes to the key
    // column and its second part to the name column.
    autoSetRead_ = AutoSet.isEmpty() || ReadKeyedItems(AutoSet, QStringLiteral("AUTOID"), &items);
    if (autoSetRead_) {
        for (const auto &item : std::as_const(items))
            AppendRow(group_, item.first, item.second);
    } else {
        // Taken for none, "确定" would give the group no transactions at all.
        group_->setEnabled(false);
        platform::messageBox(this, QStringLiteral("当前用户组的自动事务设置无法读取,将保持原样,不能在此修改!"),
                             QStringLiteral("警告"), platform::MB_OK | platform::MB_ICONWARNING);
    }
}

void CAutoTransactionSet::OnAdd()
{
    if (!autoSetRead_)
        return;
    const int row = SelectionMark(active_);
    if (row >= 0)
        AppendRow(group_, Cell(active_, row, 0), Cell(active_, row, 1));
}

void CAutoTransactionSet::OnRemove()
{
    if (!autoSetRead_)
        return;
    const int row = SelectionMark(group_);
    if (row >= 0)
        group_->removeRow(row);
}

void CAutoTransactionSet::accept()
{
    // A setting kept as stored because it did not read is no change to save.
    if (!autoSetRead_)
        return reject();
    if (group_->rowCount() == 0) {
        // No assignments are stored as an empty string, not as an empty CONTENTS document.
        AutoSet.clear();
    } else {
        CXmlDoc doc;
        doc.AddSiblingElement(QStringLiteral("CONTENTS"));
        for (int row = 0; row < group_->rowCount(); ++row) {
            // Each right-hand row becomes an ITEM with the name as its text and the key as AUTOID,
            // in list order.
            doc.AddChildElement(QStringLiteral("ITEM"), Cell(group_, row, 1));
            doc.SetChildAttribute(QStringLiteral("AUTOID"), Cell(group_, row, 0));
        }
        AutoSet = doc.GetDocText();
    }
    QDialog::accept();
}

void RegisterAutoTransactionSet()
{
    RegisterAutoSetEditor([](QWidget *parent, QString *autoSet) {
        CAutoTransactionSet dialog(parent);
        // Only an OK result copies the edited text back to the caller.
        dialog.AutoSet = *autoSet;
        if (dialog.DoModal() != platform::IDOK)
            return false;
        *autoSet = dialog.AutoSet;
        return true;
    });
}
