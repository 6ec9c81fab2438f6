#include "controls/group_box.h"

#include "controls/right_commands.h"
#include "runtime/control_command.h"
#include "runtime/control_type_code.h"
#include "runtime/design_slots.h"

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
    return checked.join(u';');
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
    } else if (ValType == MultipleChoice) {
        for (const QString &part : value.split(u';')) {
            for (const KeyValueItem &item : childControls_) {
                QWidget *control = item.Value.data();
                if (GetControlTypeCode(control) != CONTROL_CHECKBOX)
                    continue;
                ControlCommandRecord check;
                check.target = item.Name;
                check.value = part;
                SendDataChange(control, CMD_CHECK_WHEN_MATCHES, &check);
            }
        }
    }
}

LRESULT CGroupBox::OnDataChange(int code, ControlCommandRecord &record)
{
    switch (code) {
    case CMD_UNCHECK_CHILDREN:
        return UncheckOthers(record.value);
    case CMD_CHILD_CLICKED:
        // The group's value is read from its controls when asked; nothing to keep.
        return 1;
    case CMD_SET_READ_ONLY:
        // The group's value is its controls': each of them is made read-only.
        PassRightCommand(childControls_, CMD_SET_READ_ONLY);
        return 1;
    default:
        return RuntimeControl::OnDataChange(code, record);
    }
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
