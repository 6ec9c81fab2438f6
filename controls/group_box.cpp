#include "controls/group_box.h"

#include "controls/inner_sender.h"
#include "controls/right_commands.h"
#include "runtime/control_command.h"
#include "runtime/control_type_code.h"
#include "runtime/design_slots.h"
#include "runtime/tab_order_walk.h"

#include "core/result_rows.h"
#include "core/xml_stream_writer.h"

#include "platform/message_box.h"

#include <QAbstractButton>

namespace {

bool IsChoice(int kind)
{
    return kind == CONTROL_CHECKBOX || kind == CONTROL_RADIO;
}

bool IsCheckedChoice(const QObject *control)
{
    const auto *button = qobject_cast<const QAbstractButton *>(control);
    return button && button->isChecked();
}

} // namespace

CGroupBox::CGroupBox(QWidget *parent) : QGroupBox(parent), RuntimeControl(this, CONTROL_GROUPBOX) {}

void CGroupBox::ReadDesign(const CDlgFile &record)
{
    SetControlName(DesignS(record, 0));
    Caption = DesignS(record, 1);
    ValType = DesignI(record, 4);
    CopyFontAndColor(record.Font, LogFont);
}

void CGroupBox::OnCreated()
{
    setTitle(Caption);
    ApplyFont(LogFont);
}

QString CGroupBox::Value() const
{
    if (ValType != SingleChoice && ValType != MultipleChoice)
        return storedValue_;
    // The value of a choice group is read back from its controls each time.
    storedValue_.clear();
    QStringList checked;
    for (const KeyValueItem &item : childControls_) {
        QWidget *control = item.Value.data();
        const int kind = GetControlTypeCode(control);
        const bool counts = ValType == SingleChoice ? IsChoice(kind) : kind == CONTROL_CHECKBOX;
        if (!counts || !IsCheckedChoice(control))
            continue;
        ControlCommandRecord ask;
        ask.target = item.Name;
        SendDataChange(control, CMD_GET_VALUE, &ask);
        if (ValType == SingleChoice)
            return ask.value;
        checked << ask.value;
    }
    if (ValType == SingleChoice)
        return keptChoice_;
    return (checked + keptParts_).join(u';');
}

void CGroupBox::SetValue(const QString &value)
{
    storedValue_ = value;
    if (ValType == SingleChoice) {
        for (const KeyValueItem &item : childControls_) {
            QWidget *control = item.Value.data();
            if (!IsChoice(GetControlTypeCode(control)))
                continue;
            ControlCommandRecord set;
            set.target = item.Name;
            set.value = value;
            SendDataChange(control, CMD_SET_VALUE, &set);
        }
        // A value none of the boxes stands for stays the group's value until
        // the user chooses a box.
        keptChoice_.clear();
        if (!value.isEmpty() && Value().isEmpty())
            keptChoice_ = value;
    } else if (ValType == MultipleChoice) {
        // The group shows this value alone: the boxes are unchecked first, as
        // quietly as the parts then check theirs.
        const QStringList parts = value.split(u';', Qt::SkipEmptyParts);
        for (const KeyValueItem &item : childControls_) {
            QWidget *control = item.Value.data();
            if (GetControlTypeCode(control) != CONTROL_CHECKBOX)
                continue;
            ControlCommandRecord uncheck;
            uncheck.target = item.Name;
            SendDataChange(control, CMD_UNCHECK, &uncheck);
            for (const QString &part : parts) {
                ControlCommandRecord check;
                check.target = item.Name;
                check.value = part;
                SendDataChange(control, CMD_CHECK_WHEN_MATCHES, &check);
            }
        }
        // A part no box stands for stays in the value.
        keptParts_.clear();
        const QString shown = Value();
        keptParts_ = parts;
        for (const QString &checked : shown.split(u';', Qt::SkipEmptyParts))
            keptParts_.removeOne(checked);
    }
}

LRESULT CGroupBox::OnDataChange(int code, ControlCommandRecord &record)
{
    if (SentFromInside(this, record))
        return FromInside(code, record);
    switch (code) {
    case CMD_UNCHECK_CHILDREN:
        return UncheckOthers(record.value);
    case CMD_CHILD_CLICKED:
        // The group's value is read from its controls when asked; a kept value
        // gives way to the user's choice.
        keptChoice_.clear();
        return 1;
    case CMD_SET_READ_ONLY:
        // The group's value is its controls': each of them is made read-only.
        PassRightCommand(childControls_, CMD_SET_READ_ONLY);
        return 1;
    default:
        return RuntimeControl::OnDataChange(code, record);
    }
}

LRESULT CGroupBox::FromInside(int code, ControlCommandRecord &record)
{
    switch (code) {
    case CMD_CHILD_CLICKED:
        // The group's value is read from its controls when asked; a kept value
        // gives way to the user's choice.
        keptChoice_.clear();
        return 1;
    case CMD_ENTER_OR_TAB:
        // The controls of a group are numbered among themselves.
        return FocusNextByTabIndex(childControls_, record.value, ControlTabIndex, this);
    case CMD_SET_VALUE:
        return SetInsideValues(record);
    default:
        // What the group does not serve (an input assist, a question for the
        // panel) goes on to the window that holds it, as a tab page passes it on.
        return SendParentCommand(code, record);
    }
}

LRESULT CGroupBox::SetInsideValues(const ControlCommandRecord &record)
{
    QList<QPair<QString, QString>> items;
    if (!ReadKeyedItems(record.value, QStringLiteral("KEY"), &items))
        return 0;
    // Each value goes to the group's controls of its name ("name-part" addresses
    // a part of one); those the group does not hold go on to its window.
    XmlStreamWriter rest(QStringLiteral("Contents"));
    bool restLeft = false;
    // A copy: a control that takes its value may run messages of its own.
    const KeyValueArray controls = childControls_;
    for (const auto &[key, text] : items) {
        const qsizetype dash = key.indexOf(u'-');
        const QString name = dash > 0 ? key.left(dash) : key;
        bool taken = false;
        for (const KeyValueItem &item : controls) {
            QWidget *control = item.Value.data();
            if (item.Name != name || !control)
                continue;
            ControlCommandRecord set;
            set.target = name;
            set.part = dash > 0 ? key.mid(dash + 1) : QString();
            set.value = text;
            set.delivered = 1;
            SendDataChange(control, CMD_SET_VALUE, &set);
            taken = true;
        }
        if (!taken) {
            rest.AddElement(u"ITEM", text, u"KEY", key);
            restLeft = true;
        }
    }
    if (restLeft) {
        ControlCommandRecord onward = record;
        onward.value = rest.Finish();
        SendParentCommand(CMD_SET_VALUE, onward);
    }
    return 1;
}

LRESULT CGroupBox::UncheckOthers(const QString &keep)
{
    for (const KeyValueItem &item : childControls_) {
        QWidget *control = item.Value.data();
        if (control && !IsChoice(GetControlTypeCode(control))) {
            platform::messageBox(this, QStringLiteral("在单选情况下,GroupBox下只允许存在RadioButton或CheckButton两种控件"),
                                 QStringLiteral("警告"));
            return 0;
        }
    }
    for (const KeyValueItem &item : childControls_) {
        QWidget *control = item.Value.data();
        if (!control || item.Name == keep)
            continue;
        ControlCommandRecord uncheck;
        uncheck.target = item.Name;
        SendDataChange(control, CMD_UNCHECK, &uncheck);
    }
    return 0;
}

LRESULT CGroupBox::OnSendToWnd(int code, ControlCommandRecord &record)
{
    // "Name:part" addresses a part of a control; a leading ":" splits nothing.
    const qsizetype colon = record.target.indexOf(u':');
    if (colon > 0) {
        record.part = record.target.mid(colon + 1);
        record.target.truncate(colon);
    }
    for (const KeyValueItem &item : childControls_) {
        if (item.Name != record.target)
            continue;
        QWidget *control = item.Value.data();
        if (!control)
            return 0;
        record.delivered = 1;
        return SendDataChange(control, code, &record);
    }
    return SendParentToWnd(code, record);
}
