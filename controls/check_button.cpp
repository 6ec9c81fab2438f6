/*
 * Runs the panel's check box: the design sets its caption, its two value texts and its start
 * state, and the value maps the box's state to SelStr or NoSelStr. A user click tells the parent
 * (part "1" or "0", value SelStr) and then runs the box's messages; a set value runs them only
 * when the state changes.
 */
#include "controls/check_button.h"

#include "controls/user_input_block.h"

#include "runtime/control_command.h"
#include "runtime/control_type_code.h"
#include "runtime/design_slots.h"

CCheckButton::CCheckButton(QWidget *parent) : QCheckBox(parent), RuntimeControl(this, CONTROL_CHECKBOX)
{
    // clicked comes from the user's click, not from setChecked, so a set value does not report a
    // click.
    connect(this, &QAbstractButton::clicked, this, [this] { OnClicked(); });
}

void CCheckButton::ReadDesign(const CDlgFile &record)
{
    tabindex = DesignI(record, 4);
    Checked = DesignI(record, 5);
    ShowType = DesignI(record, 6);
    SetControlName(DesignS(record, 0));
    Caption = DesignS(record, 1);
    SelStr = DesignS(record, 2);
    NoSelStr = DesignS(record, 3);
    MessageQueue = DesignS(record, 4);
    CopyFontAndColor(record.Font, LogFont);
}

void CCheckButton::OnCreated()
{
    setText(Caption);
    setChecked(Checked != 0);
    ApplyFont(LogFont);
}

QString CCheckButton::Value() const
{
    return isChecked() ? SelStr : NoSelStr;
}

void CCheckButton::SetValue(const QString &value)
{
    // Any text other than SelStr unchecks the box, whether it is NoSelStr or not.
    const bool check = value == SelStr;
    if (check == isChecked())
        return;
    setChecked(check);
    RunMessages(MessageQueue);
}

LRESULT CCheckButton::OnDataChange(int code, ControlCommandRecord &record)
{
    switch (code) {
    case CMD_SET_VALUE:
        // An empty value brings back the state the design starts with, quietly.
        if (record.value.isEmpty())
            setChecked(Checked != 0);
        else
            SetValue(record.value);
        return 1;
    case CMD_UNCHECK:
        // Unchecks without running the messages.
        setChecked(false);
        return 1;
    case CMD_CHECK_WHEN_MATCHES:
        // Only checks, never unchecks: a value other than SelStr leaves the box as it is.
        if (record.value == SelStr)
            setChecked(true);
        return 1;
    case CMD_SET_READ_ONLY:
        BlockUserInput(this);
        return 1;
    default:
        return RuntimeControl::OnDataChange(code, record);
    }
}

void CCheckButton::OnClicked()
{
    ControlCommandRecord clicked;
    clicked.part = isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    clicked.value = SelStr;
    SendParentCommand(CMD_CHILD_CLICKED, clicked);
    RunMessages(MessageQueue);
}
