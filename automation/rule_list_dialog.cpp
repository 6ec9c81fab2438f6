/*
 * Serves as the base of the designer's rule dialogs: a list whose column 0 is each rule's AutoID
 * and whose other columns follow fields_, loaded by LoadRules and changed through editor_. Add,
 * edit and delete never touch the list directly. Send posts a request whose command number carries
 * a ticket, and writing_ maps each pending ticket to its rule key. OnSocketReturn decodes the
 * ticket from the WM_SOCKETRET reply, releases the key, and only then updates the list from the
 * reply's result rows.
 */
#include "automation/rule_list_dialog.h"

#include "core/awaited_request.h"
#include "core/get_data.h"
#include "core/registered_messages.h"
#include "core/reply_status.h"
#include "core/request_command.h"
#include "core/request_submission.h"
#include "core/result_rows.h"
#include "core/send_data.h"
#include "core/sql_literal.h"
#include "core/xml_stream_writer.h"
#include "platform/message_box.h"
#include "shell/shell_requests.h"

#include <climits>
#include <utility>

// The list box of a rule dialog, whose buttons the dialog handles.
class RuleListBox : public CDesignerListBox {
public:
    RuleListBox(RuleListDialog *dialog, const QList<DesignerListColumn> &columns)
        : CDesignerListBox(columns, dialog)
        , dialog_(dialog)
    {
    }

protected:
    void OnAdd() override { dialog_->OnAdd(); }
    void OnEdit(int row) override { dialog_->OnEdit(row); }
    void OnDelete(int row) override { dialog_->OnDelete(row); }

private:
    RuleListDialog *dialog_;
};

RuleListDialog::RuleListDialog(const QString &table, const QList<DesignerListColumn> &columns,
                               const QList<RuleField> &fields, QWidget *parent)
    : CDesignerDialog(parent)
    , platform::MessageTarget(this)
    , table_(table)
    , fields_(fields)
    , box_(new RuleListBox(this, columns))
{
}

CDesignerList *RuleListDialog::List() const
{
    return box_->List();
}

// Values follow the order of fields_, looked up by each field's result name; a missing column
// gives an empty string.
QStringList RuleListDialog::Values(const QHash<QString, QString> &row) const
{
    QStringList values;
    for (const RuleField &field : fields_)
        values.append(row.value(field.ResultName));
    return values;
}

int RuleListDialog::RowOfKey(const QString &key) const
{
    // Keys are compared trimmed, and a blank key matches no row.
    if (key.trimmed().isEmpty())
        return -1;
    for (int row = 0; row < List()->RowCount(); ++row)
        if (List()->Cell(row, 0).trimmed() == key.trimmed())
            return row;
    return -1;
}

void RuleListDialog::LoadRules(const QString &sql)
{
    QList<ResultRow> rows;
    if (!QueryRows(sql, &rows))
        return;
    for (const ResultRow &row : rows)
        List()->AppendRow(QStringList{row.value(QStringLiteral("AUTOID"))} + Values(row));
}

void RuleListDialog::Send(int command, const QString &key, const QStringList &values)
{
    CSendData request;
    request.Command = command;
    request.Number1 = NodeId;
    request.TableName = table_;
    request.KeyField = QStringLiteral("AutoID");
    request.KeyValue = key;
    // A delete carries only the key; other commands send the node id, the control name and one
    // ITEM per field.
    if (command != RequestCommand::DeleteRow) {
        // The row's values travel in the document and are bound by the executing side.
        XmlStreamWriter document(QStringLiteral("CONTENTS"));
        document.AddElement(u"ITEM", QString::number(NodeId), u"KEY", u"ID");
        document.AddElement(u"ITEM", ControlName, u"KEY", u"CtrlName");
        for (qsizetype i = 0; i < fields_.size(); ++i)
            document.AddElement(u"ITEM", values.value(i), u"KEY", fields_[i].Column);
        request.XmlData = document.Finish();
    }
    // Tickets run from 1 to m = INT_MAX / kTicketStep - 1 and then wrap to 1. So ticket *
    // kTicketStep stays at most INT_MAX - kTicketStep, and adding a command below kTicketStep
    // cannot overflow int.
    lastTicket_ = lastTicket_ % quint32(INT_MAX / kTicketStep - 1) + 1;
    // An insert records an empty key; MayWrite is only asked about numeric keys, so pending
    // inserts block nothing.
    writing_.insert(lastTicket_, key);
    // Answered in any case, so that the rule is not held for good by a failed exchange.
    SubmitAwaitedRequest(command + int(lastTicket_) * kTicketStep, hwnd(), request,
                         command == RequestCommand::DeleteRow ? QStringLiteral("删除失败") : QStringLiteral("保存失败"));
}

bool RuleListDialog::MayWrite(const QString &key, const QString &failure)
{
    for (const QString &writing : std::as_const(writing_)) {
        if (writing == key) {
            platform::messageBox(this, failure + QStringLiteral("\r\n本规则的上一次修改尚未完成,请稍候"), QStringLiteral("警告"),
                                 platform::MB_OK | platform::MB_ICONWARNING);
            return false;
        }
    }
    return true;
}

void RuleListDialog::OnAdd()
{
    QStringList values;
    for (qsizetype i = 0; i < fields_.size(); ++i)
        values.append(QString());
    if (editor_ && editor_(values, this))
        Send(RequestCommand::InsertRow, QString(), values);
}

void RuleListDialog::OnEdit(int row)
{
    const QString key = List()->Cell(row, 0);
    // The pending-write check comes before the editor opens, so the user is not asked to edit a
    // rule whose last change is still unanswered. A non-numeric key ends here with no editor.
    if (IsPlainNumber(key.trimmed()) && !MayWrite(key.trimmed(), QStringLiteral("保存失败")))
        return;
    // The key column is dropped so that the values line up with fields_.
    QStringList values = List()->Row(row).mid(1);
    if (IsPlainNumber(key.trimmed()) && editor_ && editor_(values, this))
        Send(RequestCommand::UpdateRow, key.trimmed(), values);
}

void RuleListDialog::OnDelete(int row)
{
    const QString key = List()->Cell(row, 0).trimmed();
    if (IsPlainNumber(key) && MayWrite(key, QStringLiteral("删除失败")))
        Send(RequestCommand::DeleteRow, key, {});
}

LRESULT RuleListDialog::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_SOCKETRET) {
        OnSocketReturn(int(wParam), reinterpret_cast<const CGetData *>(lParam));
        return 0;
    }
    return MessageTarget::OnMessage(msg, wParam, lParam);
}

void RuleListDialog::OnSocketReturn(int kind, const CGetData *reply)
{
    if (!reply)
        return;
    // A ticketed reply carries ticket * kTicketStep + command. The ticket frees its key in
    // writing_ whatever the outcome, and the remainder is the kind compared below.
    if (kind >= kTicketStep) {
        writing_.remove(quint32(kind / kTicketStep));
        kind %= kTicketStep;
    }
    // An expired token is reported by WarnIfTokenExpired and leaves the list as it was.
    if (WarnIfTokenExpired(this, *reply, platform::MB_OK | platform::MB_ICONWARNING))
        return;
    if (reply->Status != ReplyStatus::Succeeded) {
        // The list stays as it was; the user is told that the rule was not
        // stored, and why when the reply says.
        QString text = kind == ReplyDelete ? QStringLiteral("删除失败") : QStringLiteral("保存失败");
        if (!reply->Message.isEmpty())
            text += QStringLiteral("\r\n") + reply->Message;
        platform::messageBox(this, text, QStringLiteral("警告"), platform::MB_OK | platform::MB_ICONWARNING);
        return;
    }
    QList<ResultRow> rows;
    // The result rows hold the stored values, so the list is refreshed from them rather than from
    // what was sent.
    ReadResultRows(reply->ResultXml, &rows);
    switch (kind) {
    case ReplyInsert:
        if (!rows.isEmpty())
            List()->AppendRow(QStringList{reply->NewKey} + Values(rows.first()));
        break;
    case ReplyUpdate: {
        // The row the update was sent for: its key comes back with the reply.
        QString key = reply->NewKey;
        // When the reply has no key, the first result row's AUTOID names the row instead.
        if (key.trimmed().isEmpty() && !rows.isEmpty())
            key = rows.first().value(QStringLiteral("AUTOID"));
        const int row = RowOfKey(key);
        // If the row was removed meanwhile, or no result came back, the update is not shown.
        if (row >= 0 && !rows.isEmpty())
            List()->SetRow(row, QStringList{List()->Cell(row, 0)} + Values(rows.first()));
        break;
    }
    case ReplyDelete: {
        const int row = RowOfKey(reply->NewKey);
        if (row >= 0)
            List()->RemoveRow(row);
        break;
    }
    default: break;
    }
}
