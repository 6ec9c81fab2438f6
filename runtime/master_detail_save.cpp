// Code 53: the panel's own record (the master) and the pending rows of its detail
// grids written as one request, which the executor stores in one transaction: all
// of it or nothing. Unlike the record save it waits for its reply.
#include "runtime/panel_host.h"

#include "runtime/check_tip_conditions.h"
#include "runtime/control_command.h"
#include "runtime/panel_grid.h"

#include "core/column_value_check.h"
#include "core/get_data.h"
#include "core/named_values.h"
#include "core/reply_status.h"
#include "core/request_command.h"
#include "core/request_submission.h"
#include "core/send_data.h"
#include "core/split_head.h"
#include "core/xml_doc.h"
#include "data/data_dialog.h"
#include "data/values_as_read.h"

#include <QPointer>
#include <QWidget>

namespace {

// The detail grid's answer to code 54 copied under "SUB" (the current element of
// `document`): its list "ITEM" with the six attributes, each "ROW" with its three
// and the row's value items. False when the answer gives nothing to copy.
bool AddDetailList(CXmlDoc &document, const QString &answer)
{
    CXmlDoc detail;
    if (answer.isEmpty() || !detail.SetDocText(answer) || !detail.FindElement()
        || !detail.FindChildElement(QStringLiteral("ITEM")))
        return false;
    document.AddChildElement(QStringLiteral("ITEM"));
    for (const char *attribute : {"LIST", "ID", "CTRLNAME", "SELFAUTOFIELD", "AUTOFIELDREGULATION", "RELATION"}) {
        const QString name = QString::fromLatin1(attribute);
        document.SetChildAttribute(name, detail.GetChildAttribute(name));
    }
    document.EnterElement();
    detail.EnterElement();
    while (detail.FindChildElement(QStringLiteral("ROW"))) {
        document.AddChildElement(QStringLiteral("ROW"));
        for (const char *attribute : {"STATUS", "KEYFIELD", "KEYVAL"}) {
            const QString name = QString::fromLatin1(attribute);
            document.SetChildAttribute(name, detail.GetChildAttribute(name));
        }
        document.EnterElement();
        detail.EnterElement();
        while (detail.FindChildElement(QStringLiteral("ITEM"))) {
            document.AddChildElement(QStringLiteral("ITEM"), detail.GetChildText());
            document.SetChildAttribute(QStringLiteral("KEY"), detail.GetChildAttribute(QStringLiteral("KEY")));
            // A changed line's value as read goes with it, so that the executor
            // keeps what another user saved in that line meanwhile.
            const QString read = QString::fromUtf16(kValueAsReadAttribute);
            if (detail.HasChildAttribute(read))
                document.SetChildAttribute(read, detail.GetChildAttribute(read));
        }
        detail.LeaveElement();
        document.LeaveElement();
    }
    detail.LeaveElement();
    document.LeaveElement();
    return true;
}

} // namespace

LRESULT PanelHost::SaveMasterDetail(const QString &gridNames)
{
    if (gridNames.isEmpty())
        return 0;
    // The record whose values are gathered is the one saved, or none.
    const QString key = CurrentKeyValue;
    const bool insert = key.isEmpty();
    // The same rights, checks and tips as the record save: the detail rows go with
    // the record, so they never bypass what would stop the record alone.
    if (ROnly && !insert) {
        ShowTitledNotice(window_, QStringLiteral("您的权限不允许修改数据"));
        return 0;
    }
    if (NoAdd && insert) {
        ShowTitledNotice(window_, QStringLiteral("您的权限不允许增加"));
        return 0;
    }
    // Rows a grid kept when its master moved, or made under another record,
    // belong to that other record: the one shown now would take them as its own.
    for (QString names = gridNames; !names.isEmpty();) {
        const QString name = SplitHead(names, QStringLiteral(";"));
        for (const qsizetype position : RegistryPositions(name)) {
            const auto *grid = dynamic_cast<const PanelGrid *>(Controls[position].Value.data());
            if (grid && grid->KeepsRowsOfAnotherMaster(key)) {
                ShowTitledNotice(window_, QStringLiteral("保存失败!\r\n%1中未保存的行属于主表的另一条记录,"
                                                         "不能随当前记录保存").arg(name));
                return 0;
            }
        }
    }
    // Not over a save of the record still on its way, nor without a file still
    // travelling.
    if (!MaySendWrite(QStringLiteral("数据保存失败"), true))
        return 0;
    if (!ValidateControls())
        return 0;
    CXmlDoc document;
    document.AddSiblingElement(QStringLiteral("CONTENTS"));
    document.AddChildElement(QStringLiteral("MAST"));
    document.SetChildAttribute(QStringLiteral("LIST"), DataList);
    document.SetChildAttribute(QStringLiteral("ID"), QString::number(NodeID));
    document.SetChildAttribute(QStringLiteral("CTRLNAME"), Name);
    document.SetChildAttribute(QStringLiteral("SELFAUTOFIELD"), AutoField);
    document.SetChildAttribute(QStringLiteral("AUTOFIELDREGULATION"), AutoFieldRegulation);
    document.SetChildAttribute(QStringLiteral("KEYFIELD"), DataKeyField);
    document.SetChildAttribute(QStringLiteral("KEYVALUE"), CurrentKeyLiteral());
    CXmlDoc check;
    check.AddSiblingElement(QStringLiteral("Contents"));
    // As the record save: a stored master is written only in the fields the user
    // changed, each with its value as read.
    QHash<QString, LoadedValue> written;
    document.EnterElement();
    for (const ColumnEntry &column : Columns) {
        for (const qsizetype position : RegistryPositions(column.Name)) {
            if (!Controls[position].Value)
                continue;
            const SavedField field = FieldToSave(column.Name);
            // An empty key is the database's to give: a new record sends none.
            if (column.Name == DataKeyField && field.Value.isEmpty())
                continue;
            AddNamedValue(check, column.Name, field.Value);
            if (!IsValueForColumnType(field.Value, column.Type)) {
                platform::messageBox(window_, NumberExpectedText(column.Name), QStringLiteral("警告"),
                                     platform::MB_OK);
                return 0;
            }
            AddSavedItem(document, column.Name, field, !insert, &written);
        }
    }
    document.LeaveElement();

    const QString checkText = check.GetDocText();
    if (!CheckTipConditions(TIP_BEFORE_SAVE, SqlVerify, checkText, window_)
        || !CheckTipConditions(insert ? TIP_BEFORE_INSERT : TIP_BEFORE_UPDATE, SqlVerify, checkText, window_)
        || !StillShowsRecord(key, QStringLiteral("保存失败!")))
        return 0;

    document.AddChildElement(QStringLiteral("SUB"));
    document.EnterElement();
    const QPointer<QWidget> alive(window_);
    QString names = gridNames;
    while (!names.isEmpty()) {
        ControlCommandRecord record;
        record.target = SplitHead(names, QStringLiteral(";"));
        SendToWnd(window_, CMD_DETAIL_SAVE_DOCUMENT, &record);
        if (!alive)
            return 0;
        AddDetailList(document, record.value);
    }
    document.LeaveElement();

    CSendData request;
    request.Command = RequestCommand::SaveMasterDetail;
    request.Number1 = NodeID;
    request.FileName = Name;
    request.XmlData = document.GetDocText();
    request.Number3 = 0;
    request.Number4 = 0;
    request.WantLongBinary = 0;
    CGetData reply;
    const bool answered = SubmitRequest(reply, request) != 0;
    if (!alive)
        return 0;
    if (!answered || reply.Status != ReplyStatus::Succeeded) {
        ShowTitledNotice(window_, QStringLiteral("保存失败!"));
        return 0;
    }
    ShowTitledNotice(window_, QStringLiteral("保存成功!"));
    // The panel now shows the stored record: the next save updates it, compared
    // with the record as the table holds it after this one (a number rounded to
    // its column's decimals, a padded text), as a record save is.
    savedValues_ = written;
    TakeSavedValues(reply.ResultXml);
    TakeRecordKey(reply.NewKey);
    if (IsDialog() && !DataKeyField.isEmpty())
        SetControlValue(DataKeyField, reply.NewKey);
    names = gridNames;
    while (alive && !names.isEmpty()) {
        ControlCommandRecord record;
        record.target = SplitHead(names, QStringLiteral(";"));
        // The rows the grid handed over are stored: its load replaces them
        // without asking whether to save them.
        for (const qsizetype position : RegistryPositions(record.target)) {
            if (auto *grid = dynamic_cast<PanelGrid *>(Controls[position].Value.data()))
                grid->TakeRowsAsStored();
        }
        SendToWnd(window_, CMD_RELOAD, &record);
    }
    return 1;
}
