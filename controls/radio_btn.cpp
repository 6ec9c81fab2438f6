#include "controls/radio_btn.h"

#include "controls/user_input_block.h"

#include "runtime/control_command.h"
#include "runtime/control_type_code.h"
#include "runtime/design_slots.h"

#include <QMouseEvent>

CRadioBtn::CRadioBtn(QWidget *parent) : QRadioButton(parent), RuntimeControl(this, CONTROL_RADIO)
{
    // The program checks and unchecks buttons one by one; the user's click
    // unchecks the others itself (nextCheckState).
    setAutoExclusive(false);
}

void CRadioBtn::ReadDesign(const CDlgFile &record)
{
    Checked = DesignI(record, 4);
    SetControlName(DesignS(record, 0));
    Caption = DesignS(record, 1);
    MessageQueue = DesignS(record, 2);
    CopyFontAndColor(record.Font, LogFont);
}

void CRadioBtn::OnCreated()
{
    setText(Caption);
    // 1 starts checked; 0 and a design without a default state (-1) do not.
    setChecked(Checked > 0);
    ApplyFont(LogFont);
}

QString CRadioBtn::Value() const
{
    return isChecked() ? Caption : QString();
}

void CRadioBtn::SetValue(const QString &value)
{
    const bool check = value == Caption;
    if (check == isChecked())
        return;
    setChecked(check);
    RunMessages(MessageQueue);
}

LRESULT CRadioBtn::OnDataChange(int code, ControlCommandRecord &record)
{
    if (code == CMD_UNCHECK) {
        setChecked(false);
        return 1;
    }
    if (code == CMD_SET_READ_ONLY) {
        BlockUserInput(this);
        return 1;
    }
    if (code == CMD_SET_VALUE || code == CMD_GET_VALUE)
        return RuntimeControl::OnDataChange(code, record);
    return 0;
}

void CRadioBtn::nextCheckState()
{
    // A click checks the button (a checked one stays checked) and unchecks the
    // radio buttons beside it in the same window.
    setChecked(true);
    if (!parentWidget())
        return;
    for (QRadioButton *other : parentWidget()->findChildren<QRadioButton *>(QString(), Qt::FindDirectChildrenOnly))
        if (other != this)
            other->setChecked(false);
}

void CRadioBtn::mouseReleaseEvent(QMouseEvent *event)
{
    QRadioButton::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    ControlCommandRecord clicked;
    clicked.value = Caption;
    SendParentCommand(CMD_CHILD_CLICKED, clicked);
    RunMessages(MessageQueue);
}
