#include "runtime/panel_host.h"

#include "runtime/check_tip_conditions.h"
#include "runtime/control_command.h"
#include "runtime/control_type_code.h"
#include "runtime/panel_report_preview.h"
#include "runtime/panel_steps.h"

#include "core/awaited_request.h"
#include "core/column_value_check.h"
#include "core/named_values.h"
#include "core/node_name_id.h"
#include "core/number_text.h"
#include "core/param_substitution.h"
#include "core/registered_messages.h"
#include "core/request_command.h"
#include "core/request_environment.h"
#include "core/request_submission.h"
#include "core/send_data.h"
#include "core/split_head.h"
#include "core/xml_doc.h"
#include "data/data_dialog.h"
#include "platform/message_box.h"
#include "platform/window_message.h"
#include "platform/window_registry.h"
#include "shell/frame_dialogs.h"
#include "shell/open_node_request.h"

#include <QGuiApplication>
#include <QVariant>
#include <QWidget>

namespace {

// Under the program's title, as the system's own boxes are.
void Refuse(QWidget *owner, const QString &text)
{
    platform::messageBox(owner, text, ApplicationTitle(), platform::MB_OK);
}

bool IsValidated(int kind)
{
    return kind == CONTROL_EDIT || kind == CONTROL_RICHEDIT || kind == CONTROL_DROPDOWN;
}

// Whether the design integer I6 of a static text or check box, kept with the
// control when it was made, is set. The save writes such controls only when it is;
// the dialog's OK hands back static texts only when it is, check boxes only when not.
bool CarriesValue(const QWidget *control)
{
    return control->property(PanelHost::ValueFlagProperty).toInt() != 0;
}

} // namespace

bool PanelHost::ValidateControls(bool thenEnter)
{
    for (qsizetype i = 0; i < Controls.GetSize(); ++i) {
        if (!IsValidated(GetControlTypeCode(Controls[i].Value.data())))
            continue;
        ControlCommandRecord record;
        record.target = Controls[i].Name;
        SendToWnd(window_, CMD_VALIDATE, &record);
        if (record.value == QLatin1String("0"))
            return false; // the control has told the user why
        if (thenEnter && QGuiApplication::focusWindow())
            SendToWnd(window_, CMD_ENTER_OR_TAB, &record);
    }
    return true;
}

LRESULT PanelHost::AddRecord()
{
    if (NoAdd) {
        Refuse(window_, QStringLiteral("您的权限不允许增加"));
        return 0;
    }
    if (SQLText.isEmpty()) {
        Refuse(window_, QStringLiteral("本对话框无数据源，无法增加数据"));
        return 0;
    }
    ClearRecordControls();
    return 1;
}

LRESULT PanelHost::DeleteRecord()
{
    if (NoDelete) {
        Refuse(window_, QStringLiteral("您的权限不允许删除"));
        return 0;
    }
    CXmlDoc check;
    check.AddSiblingElement(QStringLiteral("Contents"));
    for (const ColumnEntry &column : Columns)
        AddNamedValue(check, column.Name, GetTopLevelControlValue(column.Name));
    // The record the tips see is the one deleted, or none.
    const QString key = CurrentKeyValue;
    if (!MaySendWrite(QStringLiteral("删除失败"), false))
        return 0;
    if (!CheckTipConditions(TIP_BEFORE_DELETE, SqlVerify, check.GetDocText(), window_)
        || !StillShowsRecord(key, QStringLiteral("删除失败")) || !MaySendWrite(QStringLiteral("删除失败"), false))
        return 0;
    if (DataList.isEmpty() || DataKeyField.isEmpty() || CurrentKeyValue.isEmpty()) {
        Refuse(window_, QStringLiteral("本对话框无数据可以删除"));
        return 0;
    }
    CSendData request;
    request.Command = RequestCommand::DeleteRow;
    request.Number1 = NodeID;
    request.FileName = Name;
    request.TableName = DataList;
    request.KeyField = DataKeyField;
    request.KeyValue = CurrentKeyLiteral();
    // The lines of the bound detail lists go with the record: the executor
    // reads text 17 as the detail lists only when told so by Number2 0.
    request.Text17 = CollectDetailData();
    request.Number2 = 0;
    // 1 once deleted: a refused delete ends the list it came from.
    return SubmitWrite(REPLY_DELETE, request) ? 1 : 0;
}

bool PanelHost::StillShowsRecord(const QString &key, const QString &failure)
{
    if (CurrentKeyValue == key)
        return true;
    ShowTitledNotice(window_, failure + QStringLiteral("\r\n窗口显示的已是另一条记录"));
    return false;
}

LRESULT PanelHost::SaveRecord()
{
    // The record whose values are gathered is the one written, or none.
    const QString key = CurrentKeyValue;
    const bool insert = key.isEmpty();
    if (ROnly && !insert) {
        Refuse(window_, QStringLiteral("您的权限不允许修改数据"));
        return 0;
    }
    // A panel that may not add may not save a new record either.
    if (NoAdd && insert) {
        Refuse(window_, QStringLiteral("您的权限不允许增加"));
        return 0;
    }
    // One press is one save: a second one before the first's answer would store a
    // new record twice.
    if (!MaySendWrite(QStringLiteral("数据保存失败"), true))
        return 0;
    if (!ValidateControls())
        return 0;
    if (Columns.isEmpty()) {
        Refuse(window_, QStringLiteral("数据不曾被修改,无需保存"));
        return 0;
    }
    // A new record is written whole; an existing one only in the fields the user
    // changed, while the tips see every field.
    CXmlDoc values;
    values.AddSiblingElement(QStringLiteral("Contents"));
    CXmlDoc check;
    check.AddSiblingElement(QStringLiteral("Contents"));
    QHash<QString, LoadedValue> written;
    for (const ColumnEntry &column : Columns) {
        // An existing record keeps its key. A new one takes the key its user typed;
        // left empty, the database makes one or refuses the record, naming the key.
        if (column.Name == DataKeyField && !insert)
            continue;
        for (const qsizetype position : RegistryPositions(column.Name)) {
            const QWidget *control = Controls[position].Value.data();
            if (!control)
                continue;
            const int kind = GetControlTypeCode(control);
            if ((kind == CONTROL_STATIC || kind == CONTROL_CHECKBOX) && !CarriesValue(control))
                continue;
            const SavedField field = FieldToSave(column.Name);
            AddNamedValue(check, column.Name, field.Value);
            if (!IsValueForColumnType(field.Value, column.Type)) {
                platform::messageBox(window_, NumberExpectedText(column.Name), QStringLiteral("警告"),
                                     platform::MB_OK);
                return 0;
            }
            AddSavedItem(values, column.Name, field, !insert, &written);
        }
    }
    const QString checkText = check.GetDocText();
    if (!CheckTipConditions(TIP_BEFORE_SAVE, SqlVerify, checkText, window_)
        || !StillShowsRecord(key, QStringLiteral("数据保存失败")))
        return 0;
    CSendData request;
    request.Number5 = IsLevel;
    request.TableName = DataList;
    request.KeyField = DataKeyField;
    request.KeyValue = CurrentKeyLiteral();
    request.Number1 = NodeID;
    request.FileName = Name;
    if (insert) {
        request.Command = RequestCommand::InsertRow;
        if (!CheckTipConditions(TIP_BEFORE_INSERT, SqlVerify, checkText, window_)
            || !StillShowsRecord(key, QStringLiteral("数据保存失败")))
            return 0;
        request.Text9 = AutoField;
        request.Text10 = AutoFieldRegulation;
    } else {
        request.Command = RequestCommand::UpdateRow;
        if (!CheckTipConditions(TIP_BEFORE_UPDATE, SqlVerify, checkText, window_)
            || !StillShowsRecord(key, QStringLiteral("数据保存失败")))
            return 0;
    }
    request.XmlData = values.GetDocText();
    // A tip's question may have let another save or an upload begin meanwhile.
    if (!MaySendWrite(QStringLiteral("数据保存失败"), true))
        return 0;
    savedValues_ = written;
    // 1 once stored: a refused save ends the list it came from (a "保存并新增"
    // does not clear the record, a "保存并关闭" does not close it).
    return SubmitWrite(REPLY_SAVE, request) ? 1 : 0;
}

QString PanelHost::CollectValuesDocument()
{
    CXmlDoc document;
    document.AddSiblingElement(QStringLiteral("Contents"));
    for (qsizetype i = 0; i < Controls.GetSize(); ++i) {
        const QWidget *control = Controls[i].Value.data();
        if (!control)
            continue;
        const QString &name = Controls[i].Name;
        switch (GetControlTypeCode(control)) {
        case CONTROL_STATIC:
            if (!CarriesValue(control))
                continue;
            break;
        case CONTROL_CHECKBOX:
            // The opposite of the save's test: a check box whose I6 is 0 is handed back.
            if (CarriesValue(control))
                continue;
            break;
        case CONTROL_GROUPBOX:
            if (control->property(ValueFlagProperty).toInt() == 0)
                continue;
            break;
        case CONTROL_EDIT:
        case CONTROL_RICHEDIT:
        case CONTROL_DROPDOWN:
        case CONTROL_DATETIME:
        case CONTROL_PICTURE:
        case CONTROL_ATTACHMENT:
            break;
        case CONTROL_CHECKLIST:
        case CONTROL_SELFLIST: {
            const QString value = HandedBackValue(name);
            if (!value.isEmpty())
                AddNamedValue(document, name, value);
            continue;
        }
        default:
            continue;
        }
        AddNamedValue(document, name, HandedBackValue(name));
    }
    return document.GetDocText();
}

bool PanelHost::IsControlName(const QString &text) const
{
    const qsizetype colon = text.indexOf(u':');
    const QString name = colon > 0 ? text.left(colon) : text;
    return !RegistryPositions(name).isEmpty();
}

LRESULT PanelHost::OpenWindow(const QString &value)
{
    // A value a configured message filled in stands whole in the list and is taken
    // as it is: its ";", "=" or "@" split nothing, and it names no control.
    const auto resolved = [this](QStringView piece, bool lookUpNames) {
        bool filled = false;
        const QString text = ListPieceText(piece, &filled);
        if (filled)
            return text;
        // A control's value goes to the opened panel as the record holds it, as
        // documents carry it: its statements find what this record holds.
        if (text.startsWith(u'?'))
            return HeldControlValue(text.mid(1)).DocumentText();
        return lookUpNames && IsControlName(text) ? HeldControlValue(text).DocumentText() : text;
    };
    QString node = ListPieceText(value);
    QString parameterText;
    QString list = value;
    const QString head = SplitListHead(list, QStringLiteral("@"));
    if (head.size() < value.size() && !head.isEmpty()) {
        node = resolved(head, false);
        if (node.isEmpty())
            return 0;
        CXmlDoc document;
        document.AddSiblingElement(QStringLiteral("Contents"));
        while (!list.isEmpty()) {
            QString assignment = SplitListHead(list, QStringLiteral(";"));
            const QString name = resolved(SplitListHead(assignment, QStringLiteral("=")), false);
            const QString expression = resolved(assignment, true);
            if (name.isEmpty())
                continue;
            document.AddChildElement(QStringLiteral("ITEM"), expression);
            document.SetChildAttribute(QStringLiteral("KEY"), name);
        }
        parameterText = document.GetDocText();
    }
    OpenNodeRequest request{window_, LeadingNodeId(node)};
    return platform::SendMessage(MainWindow(), WM_BTNPRESSED, WPARAM(&parameterText), LPARAM(&request));
}

LRESULT PanelHost::SendShortMessage(const ControlCommandRecord &record)
{
    // The numbers "&" the text, filled once from the parameter as designed with
    // the sender's values, each whole: an "&" of its own does not move the split,
    // and a "?" of its own ("货到了吗?请回电") is no word left.
    const ReceivedValues values = ValuesForReceiver(record, {});
    QString value = record.value;
    const ParamFill fill = FillMessageParams(value, MessageValues::List, values.lookup, values.rules);
    QString rest = value;
    const QString head = SplitListHead(rest, QStringLiteral("&"));
    if (head.isEmpty() || head.size() == value.size())
        return 0;
    const QString numbers = ListPieceText(head);
    const QString text = ListPieceText(rest);
    if (numbers.isEmpty() || text.isEmpty())
        return 0;
    // A dialog sends no message with a word left in it.
    if (IsDialog() && !fill.complete)
        return 0;
    CSendData request;
    request.Command = RequestCommand::QueueMessage;
    request.FileName = numbers;
    request.TableName = text;
    // Answered in any case: whether it was queued is said.
    SubmitAwaitedRequest(REPLY_SHORT_MESSAGE, platform::hwndOf(window_), request, QStringLiteral("短信没有加入发送队列"));
    return 0;
}

LRESULT PanelHost::AnswerDataSource(ControlCommandRecord &record) const
{
    record.target = SQLText;
    if (record.part == QLatin1String("1")) {
        record.part = DataKeyField;
        record.value = CurrentKeyValue;
        record.delivered = 1;
    }
    return 0;
}

LRESULT PanelHost::PrintReport(const QString &value)
{
    // A report id is printed as the preview shows it: a command that says it
    // printed has printed.
    const PanelReportPrintRunner print = PanelReportPrinter();
    if (!print) {
        ShowNotAvailable(QStringLiteral("打印"));
        return 0;
    }
    return print(*this, value) ? 1 : 0;
}

LRESULT PanelHost::PreviewReport(const QString &value)
{
    const PanelReportPreviewRunner preview = PanelReportPreview();
    if (!preview) {
        ShowNotAvailable(QStringLiteral("打印预览"));
        return 0;
    }
    return preview(*this, value) ? 1 : 0;
}
