/*
 * A dialog where SQL text is typed and run. OnInitDialog puts a preset SqlText into the editor.
 * OnExecute stores the edited text back into SqlText, sends it as a Query request through
 * SubmitRequest, and fills the table from the column names and row texts of the reply's result
 * XML.
 */
#include "data/sql_window.h"

#include "core/get_data.h"
#include "core/request_command.h"
#include "core/request_submission.h"
#include "core/send_data.h"
#include "core/result_rows.h"
#include "platform/dialog_layout.h"

#include <QPlainTextEdit>
#include <QTableWidget>

CSqlWindow::CSqlWindow(QWidget *parent)
    : DataDialog(parent)
{
    setWindowTitle(QStringLiteral("命令窗口"));
    platform::setDialogClientSize(this, 380, 250);
    edit_ = platform::createDialogControl<QPlainTextEdit>(this, IDC_SQL_TEXT, QRect(7, 7, 310, 56));
    AddButton(IDC_EXECUTE, QStringLiteral("执行"), QRect(323, 7, 50, 14), &CSqlWindow::OnExecute);
    list_ = platform::createDialogControl<QTableWidget>(this, IDC_RESULT_LIST, QRect(7, 69, 366, 154));
    AddButton(IDC_OK, QStringLiteral("确定"), QRect(268, 229, 50, 14), &QDialog::accept);
    AddButton(IDC_CANCEL, QStringLiteral("取消"), QRect(323, 229, 50, 14), &QDialog::reject);
}

bool CSqlWindow::OnInitDialog()
{
    StyleResultList(list_);
    edit_->setPlainText(SqlText);
    return true;
}

void CSqlWindow::OnExecute()
{
    SqlText = edit_->toPlainText();
    // The previous result is cleared first, so an empty text, a failed request or an unreadable
    // result leaves an empty table.
    list_->clear();
    list_->setRowCount(0);
    list_->setColumnCount(0);
    if (SqlText.isEmpty())
        return;

    CSendData request;
    request.Command = RequestCommand::Query;
    request.SqlText = SqlText;
    CGetData reply;
    // Only a reply with Status 1 is shown. Any other reply returns without a message, and the
    // table stays empty.
    if (!SubmitRequest(reply, request) || reply.Status != 1)
        return;
    // Each cell is its column's own value, read by position: columns may share
    // a name ("select a.id, b.id").
    QStringList columns;
    QList<QStringList> rows;
    if (!ReadResultTexts(reply.ResultXml, &columns, &rows))
        return;
    list_->setColumnCount(int(columns.size()));
    for (int i = 0; i < columns.size(); ++i) {
        auto *header = new QTableWidgetItem(columns[i]);
        header->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        list_->setHorizontalHeaderItem(i, header);
        // Every column starts 80 pixels wide, whatever its content.
        list_->setColumnWidth(i, 80);
    }
    // Each "ROW" gives one item; a column the row has no value for stays empty.
    for (const QStringList &texts : std::as_const(rows)) {
        const int row = list_->rowCount();
        list_->insertRow(row);
        // A null text marks a value the row lacks and gets no item. An empty but non-null text
        // still gets an empty item.
        for (int i = 0; i < texts.size(); ++i)
            if (!texts[i].isNull())
                list_->setItem(row, i, new QTableWidgetItem(texts[i]));
    }
}
