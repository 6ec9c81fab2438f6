/*
 * A multi-line text control of a running panel whose value is its plain text, read and written
 * only through Value and SetValue. The panel drives it with OnDataChange commands: append and
 * backspace rebuild the whole text through SetValue, validate answers "1" or "0" in the record and
 * warns when an empty text is not allowed, and Enter or Tab is handed on to the parent as a
 * command that names the Enter target. Typing printable keys sets the modified flag.
 */
#include "controls/rich_edit_ch.h"

#include "controls/backspace_text.h"
#include "controls/empty_value_warning.h"
#include "runtime/control_command.h"
#include "runtime/control_type_code.h"
#include "runtime/design_slots.h"

#include <QKeyEvent>

CRichEditCh::CRichEditCh(QWidget *parent) : QTextEdit(parent), RuntimeControl(this, CONTROL_RICHEDIT)
{
    // Its value is text: pasted formatting is not kept.
    setAcceptRichText(false);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
}

void CRichEditCh::ReadDesign(const CDlgFile &record)
{
    // A negative slot value leaves no Enter target, so Enter/Tab then answers 0 with "0" in the
    // record.
    EnterTarget = DesignI(record, 4);
    SetControlName(DesignS(record, 0));
    MayBeEmpty = DesignE(record, 0);
}

void CRichEditCh::OnCreated()
{
    // This runs from CreateRuntimeWindow, so the font is applied once the window exists.
    ApplyFont(LogFont);
}

QString CRichEditCh::Value() const
{
    return toPlainText();
}

void CRichEditCh::SetValue(const QString &value)
{
    // Texts stored by Windows programs end their lines in "\r\n".
    QString text = value;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    setPlainText(text);
}

LRESULT CRichEditCh::OnDataChange(int code, ControlCommandRecord &record)
{
    switch (code) {
    case CMD_APPEND_TEXT:
        SetValue(Value() + record.value);
        return 1;
    case CMD_UPDATE_TEXT:
    case CMD_SET_VALUE:
        SetValue(record.value);
        return 1;
    // On empty text this answers 0 and leaves the text unchanged.
    case CMD_BACKSPACE:
        if (Value().isEmpty())
            return 0;
        SetValue(WithoutLastCharacter(Value()));
        return 1;
    case CMD_GET_VALUE:
        record.value = Value();
        return 1;
    case CMD_SET_READ_ONLY:
        setReadOnly(true);
        return 1;
    case CMD_VALIDATE:
        // With MayBeEmpty 0 (slot E0), an empty text fails with "0" and a warning naming the
        // control.
        if (MayBeEmpty || !Value().isEmpty()) {
            record.value = QStringLiteral("1");
        } else {
            record.value = QStringLiteral("0");
            WarnEmptyValue(this, ControlName());
        }
        return 1;
    case CMD_ENTER_OR_TAB:
        if (EnterTarget < 0) {
            record.value = QStringLiteral("0");
            return 0;
        }
        {
            // The host gives the focus to the control after the target.
            ControlCommandRecord next;
            next.target = QString::number(EnterTarget);
            next.value = next.target;
            SendParentCommand(CMD_ENTER_OR_TAB, next);
        }
        record.value = QStringLiteral("1");
        return 1;
    default:
        return 0;
    }
}

void CRichEditCh::keyPressEvent(QKeyEvent *event)
{
    // Only keys that produce text count: arrows or modifiers alone leave the flag unset.
    if (!event->text().isEmpty())
        modified_ = true;
    QTextEdit::keyPressEvent(event);
}
