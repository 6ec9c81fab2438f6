#include "data/sql_window.h"

#include "core/get_data.h"
#include "core/request_command.h"
#include "core/request_submission.h"
#include "core/send_data.h"
#include "core/xml_doc.h"
#include "core/xml_names.h"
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
    list_->clear();
    list_->setRowCount(0);
    list_->setColumnCount(0);
    if (SqlText.isEmpty())
        return;

    CSendData request;
    request.Command = RequestCommand::Query;
    request.SqlText = SqlText;
    CGetData reply;
    if (!SubmitRequest(reply, request) || reply.Status != 1)
        return;
    CXmlDoc doc;
    if (!doc.SetDocText(reply.ResultXml) || !doc.IsWellFormed())
        return;

    // Columns: the "COL" children of "FIELD", in order.
    QStringList columns;
    if (!doc.FindElement(QStringLiteral("DATA")) || !doc.EnterElement())
        return;
    if (doc.FindElement(QStringLiteral("FIELD"))) {
        while (doc.FindChildElement(QStringLiteral("COL")))
            columns << doc.GetChildText();
    }
    list_->setColumnCount(int(columns.size()));
    for (int i = 0; i < columns.size(); ++i) {
        auto *header = new QTableWidgetItem(columns[i]);
        header->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        list_->setHorizontalHeaderItem(i, header);
        list_->setColumnWidth(i, 80);
    }

    // Rows: each "ROW" gives one item; a column's cell is the row's child of that
    // name, left empty when the row has none.
    doc.ResetChildPos();
    while (doc.FindElement(QStringLiteral("ROW"))) {
        const int row = list_->rowCount();
        list_->insertRow(row);
        for (int i = 0; i < columns.size(); ++i) {
            doc.ResetChildPos();
            if (doc.FindChildElement(XmlElementNameOf(columns[i])))
                list_->setItem(row, i, new QTableWidgetItem(doc.GetChildText()));
        }
    }
}
