#include "runtime/panel_host.h"

#include "runtime/control_command.h"
#include "runtime/panel_steps.h"
#include "runtime/panel_write_reply.h"
#include "runtime/word_export.h"

#include "core/decimal_text.h"
#include "core/get_data.h"
#include "core/number_text.h"
#include "core/reply_status.h"
#include "core/request_submission.h"
#include "core/result_rows.h"
#include "core/xml_doc.h"
#include "data/data_dialog.h"
#include "data/last_database_error.h"
#include "platform/message_box.h"
#include "shell/app_settings.h"

#include <QStringList>
#include <QWidget>

namespace {

// Column types whose values show with the program's number of decimals: single,
// double, currency and numeric.
bool IsNumericColumn(int type)
{
    return type == 4 || type == 5 || type == 6 || type == 131;
}

// A numeric value with the program's decimals.
QString ShownNumber(const QString &text)
{
    return FormatNumberText(DefaultPrecision(), text);
}

} // namespace

LRESULT PanelHost::OnSocketReturn(int kind, const CGetData *reply)
{
    // A dialog that has ended takes no more replies; a window that is gone gets none.
    if (!reply || HasEnded())
        return 0;
    if (WarnIfTokenExpired(window_, *reply))
        return 0;
    switch (KindOf(kind)) {
    case REPLY_RECORD_ROWS:
        // The answer of a look-up another one or a new record has taken the place
        // of is dropped: it would show a record the user has left.
        if (TurnOf(kind) == recordTurn_)
            ApplyRecordRows(*reply);
        break;
    // A save's or delete's reply, handed on by its receiver (PanelWriteReply).
    case REPLY_DELETE:
        ApplyDeleteResult(*reply, TurnOf(kind) == recordTurn_);
        break;
    case REPLY_SAVE:
        ApplySaveResult(*reply, TurnOf(kind) == recordTurn_);
        break;
    case REPLY_SHORT_MESSAGE:
        if (reply->Status == ReplyStatus::Succeeded)
            ShowTitledNotice(window_, QStringLiteral("短信已经推送到发送平台"));
        else // refused: the reply's words say why, and what was queued if anything
            ShowTitledNotice(window_, reply->Message.isEmpty() ? QStringLiteral("短信没有加入发送队列") : reply->Message);
        break;
    case REPLY_WORD_FILES:
        ApplyWordFiles(*reply);
        break;
    default:
        break;
    }
    return 0;
}

void PanelHost::ApplyRecordRows(const CGetData &reply)
{
    if (reply.Status == ReplyStatus::Succeeded) {
        CXmlDoc result;
        if (result.SetDocText(reply.ResultXml) && result.IsWellFormed()) {
            if (result.FindChildElement(QStringLiteral("FIELD"))) {
                Columns.clear();
                loadedValues_.clear();
                result.EnterElement();
                while (result.FindChildElement(QStringLiteral("COL")))
                    Columns.append(
                        ColumnEntry{result.GetChildText(), DecimalTextValue(result.GetChildAttribute(QStringLiteral("TYPE")))});
                result.LeaveElement();
            }
            result.ResetChildPos();
            if (result.FindChildElement(QStringLiteral("ROW"))) {
                // The values of the first row by column name, whatever their order.
                const ResultRow row = ReadRowValues(result);
                // A copy: a control that takes its value may start a reload.
                const QList<ColumnEntry> columns = Columns;
                for (const ColumnEntry &column : columns) {
                    const auto value = row.constFind(column.Name);
                    if (value == row.cend())
                        continue; // the row does not hold it: its controls keep theirs
                    if (column.Name == DataKeyField) {
                        CurrentKeyValue = *value;
                        if (IsDialog())
                            SetControlValue(column.Name, *value);
                        continue;
                    }
                    SetControlValue(column.Name, IsNumericColumn(column.Type) ? ShownNumber(*value) : *value);
                    NoteLoadedValue(column.Name, *value);
                }
            }
            // The detail lists show the rows of this master record.
            for (const QString &name : ChildTable.split(u';', Qt::SkipEmptyParts)) {
                ControlCommandRecord record;
                record.target = name;
                record.value = reply.ResultXml;
                record.param = window_;
                SendToWnd(window_, CMD_RELOAD, &record);
            }
        }
        if (!reply.Text2.isEmpty()) {
            ControlCommandRecord record;
            record.value = reply.Text2;
            SendDataChange(window_, CMD_SET_VALUE, &record);
        }
    }
    // Whatever the status: the values the panel was opened with, then the markers.
    if (!ParamDocument.isEmpty())
        PushKeyedItems(ParamDocument, false);
    ApplyLoadFormulas();
}

void PanelHost::ApplyDeleteResult(const CGetData &reply, bool sameRecord)
{
    if (reply.Status != ReplyStatus::Succeeded) {
        ShowTitledNotice(window_, WriteRefusalText(REPLY_DELETE, reply));
        return;
    }
    // A record the panel has left meanwhile keeps what it shows.
    if (sameRecord) {
        ClearRecordControls();
        PushKeyedItems(reply.Text2, false);
    }
    ShowTitledNotice(window_, QStringLiteral("删除成功"));
}

void PanelHost::ApplySaveResult(const CGetData &reply, bool sameRecord)
{
    if (reply.Status != ReplyStatus::Succeeded) {
        if (sameRecord)
            savedValues_.clear();
        ShowTitledNotice(window_, WriteRefusalText(REPLY_SAVE, reply));
        return;
    }
    // The panel has gone on to another record (a new one begun, another looked up)
    // before the answer came: the saved record's key and values are not put back
    // over it, or its next save would write over the saved one.
    if (!sameRecord) {
        ShowTitledNotice(window_, QStringLiteral("保存成功"));
        return;
    }
    // What was written is now the record as read: a further save compares with it.
    TakeSavedValues(reply.ResultXml);
    // A new record takes the key the database gave it, so its next save updates it.
    // The executor answers it as the reply's new key; a value document may name it too.
    if (!reply.NewKey.isEmpty() && !DataKeyField.isEmpty()) {
        TakeRecordKey(reply.NewKey);
        if (IsDialog())
            SetControlValue(DataKeyField, reply.NewKey);
    }
    // The number generated for the automatic field is shown, so that the next save
    // writes it back rather than an empty value.
    if (!AutoField.isEmpty() && !reply.Text6.isEmpty())
        SetControlValue(AutoField, reply.Text6);
    PushKeyedItems(reply.Text2, true);
    ShowTitledNotice(window_, QStringLiteral("保存成功"));
}

void PanelHost::ApplyWordFiles(const CGetData &reply)
{
    if (reply.Status == ReplyStatus::Succeeded) {
        ExportWordFiles(reply.Text2, window_);
        return;
    }
    // A data source that failed fills no document: the user learns why.
    platform::messageBox(window_,
                         reply.Message.isEmpty() ? QStringLiteral("导出Word失败")
                                                 : QStringLiteral("导出Word失败:") + reply.Message,
                         QStringLiteral("警告"), platform::MB_OK);
}
