#include "controls/edit_ch.h"

#include "controls/backspace_text.h"
#include "controls/empty_value_warning.h"
#include "controls/number_display.h"
#include "controls/numeric_input_filter.h"
#include "runtime/control_command.h"
#include "runtime/control_type_code.h"
#include "runtime/design_slots.h"


#include <QTimer>

CEditCh::CEditCh(QWidget *parent) : QLineEdit(parent), RuntimeControl(this, CONTROL_EDIT)
{
    // Typing and pasting mark a change; a value set by the program does not.
    connect(this, &QLineEdit::textEdited, this, [this] { modified_ = true; });
}

void CEditCh::ReadDesign(const CDlgFile &record)
{
    tabindex = DesignI(record, 4);
    AcceptDataType = DesignI(record, 5);
    EditMode = DesignI(record, 6);
    ExeEngine = DesignI(record, 7);
    TipCondition = DesignI(record, 8);
    AfterTip = DesignI(record, 9);
    RecordOnlyShift = DesignE(record, 0);
    AllowNull = DesignE(record, 1);
    SetControlName(DesignS(record, 0));
    DefaultText = DesignS(record, 1);
    TipContents = DesignS(record, 2);
    VerifyRegulation = DesignS(record, 3);
    MessageQueue = DesignS(record, 4);
    AssistSql = DesignS(record, 5);
    ShowField = DesignS(record, 6);
    ShiftField = DesignS(record, 7);
    FieldTypeXml = DesignS(record, 8);
}

void CEditCh::OnCreated()
{
    if (EditMode == ModeReadOnly)
        setReadOnly(true);
    else if (EditMode == ModePassword)
        setEchoMode(QLineEdit::Password);
    if (AcceptDataType == 1) {
        numbersOnly_ = new NumericInputFilter(this);
        setValidator(numbersOnly_);
    }
    // The field keeps its own default font; the design's is not taken.
    ApplyFont(LogFont);
    ShowText(DefaultText);
    if (EditMode == ModeDisabled)
        setEnabled(false);
}

QString CEditCh::Value() const
{
    return text();
}

void CEditCh::SetValue(const QString &value)
{
    QString shown = value;
    if (shown.isEmpty())
        shown = DefaultText;
    else if (AcceptDataType == 1)
        shown = WithSystemDecimals(shown);
    ShowText(shown);
    // Also when nothing changed: the messages follow every set.
    RunMessages(MessageQueue);
    modified_ = false;
}

void CEditCh::ShowText(const QString &text)
{
    if (numbersOnly_)
        numbersOnly_->SetProgramText(text);
    else
        setText(text);
}

LRESULT CEditCh::OnDataChange(int code, ControlCommandRecord &record)
{
    switch (code) {
    case CMD_APPEND_TEXT:
        SetValue(text() + record.value);
        return 1;
    case CMD_UPDATE_TEXT:
        SetValue(record.value);
        return 1;
    case CMD_BACKSPACE:
        if (text().isEmpty())
            return 0;
        SetValue(WithoutLastCharacter(text()));
        return 1;
    case CMD_INPUT_ASSIST:
        if (readOnlyByRights_)
            return 0;
        InputAssist();
        return 1;
    case CMD_SET_READ_ONLY:
        // The group's rights: nothing typed, pasted, looked up or read from a card.
        readOnlyByRights_ = true;
        setReadOnly(true);
        return 1;
    case CMD_VALIDATE:
        record.value = Validate() ? QStringLiteral("1") : QStringLiteral("0");
        return 1;
    case CMD_ENTER_OR_TAB:
        record.value = OnEnterOrTab() ? QStringLiteral("1") : QStringLiteral("0");
        return 1;
    case CMD_TAKE_FOCUS:
        setFocus();
        return 1;
    default:
        return RuntimeControl::OnDataChange(code, record);
    }
}

bool CEditCh::Validate()
{
    if (AllowNull == 0 && text().isEmpty()) {
        WarnEmptyValue(this, ControlName());
        return false;
    }
    return Verify();
}

bool CEditCh::OnEnterOrTab()
{
    // Typing and then Enter opens the lookup with what was typed.
    if (modified_ && !text().isEmpty() && !AssistSql.isEmpty()) {
        modified_ = false;
        InputAssist();
        return true;
    }
    if (tabindex < 0) {
        if (modified_) {
            RunMessages(MessageQueue);
            modified_ = false;
        }
        return false;
    }
    // The host moves the focus on; the messages of a typed change run when the
    // focus leaves this field.
    ControlCommandRecord next;
    next.value = QString::number(tabindex);
    SendParentCommand(CMD_ENTER_OR_TAB, next);
    modified_ = false;
    return true;
}

void CEditCh::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // After the click that gave the focus has placed the cursor.
    QTimer::singleShot(0, this, [this] { selectAll(); });
}

void CEditCh::focusOutEvent(QFocusEvent *event)
{
    if (modified_) {
        RunMessages(MessageQueue);
        modified_ = false;
    }
    QLineEdit::focusOutEvent(event);
}
