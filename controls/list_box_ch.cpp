#include "controls/list_box_ch.h"

#include "controls/backspace_text.h"
#include "controls/empty_value_warning.h"
#include "controls/number_display.h"
#include "controls/option_texts.h"
#include "controls/user_input_block.h"
#include "controls/query_params.h"
#include "runtime/control_command.h"
#include "runtime/control_type_code.h"
#include "runtime/design_slots.h"

#include "core/combo_select.h"
#include "core/get_data.h"
#include "core/number_text.h"
#include "core/registered_messages.h"
#include "core/result_rows.h"

#include <QKeyEvent>
#include <QLineEdit>

CListBoxCh::CListBoxCh(QWidget *parent) : QComboBox(parent), RuntimeControl(this, CONTROL_DROPDOWN)
{
    // The user's choice of an option; the program's selections do not come here.
    connect(this, &QComboBox::activated, this, [this] {
        typed_ = false;
        RunMessages(MessageQueue);
    });
}

void CListBoxCh::ReadDesign(const CDlgFile &record)
{
    tabindex = DesignI(record, 4);
    ListType = DesignI(record, 5);
    AllowNull = DesignE(record, 0);
    MessagesOnSet = DesignE(record, 1);
    SetControlName(DesignS(record, 0));
    DataCommand = DesignS(record, 1);
    MessageQueue = DesignS(record, 2);
    DefaultValue = DesignS(record, 3);
    CopyFontAndColor(record.Font, LogFont);
}

void CListBoxCh::OnCreated()
{
    // The host gives a drop-down four times its height, the room of its open list;
    // closed, it is as high as designed.
    resize(width(), qMax(1, height() / 4));
    typed_ = ListType == TypeEditable;
    if (ListType == TypeEditable) {
        setEditable(true);
        // Typed text is the value, never a new option, and nothing completes it.
        setInsertPolicy(QComboBox::NoInsert);
        setCompleter(nullptr);
        connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
            modified_ = true;
            typed_ = true;
            RunMessages(MessageQueue);
        });
    }
    ApplyFont(LogFont);
    FillFixedOptions();
}

QString CListBoxCh::Value() const
{
    if (ListType == TypeEditable && typed_)
        return currentText();
    if (ListType == TypeEditable)
        return currentIndex() >= 0 ? itemText(currentIndex()) : QString();
    if (ListType == TypeListOnly)
        return StoredComboText(this);
    return QString();
}

void CListBoxCh::SetValue(const QString &value)
{
    if (ListType == TypeEditable) {
        setEditText(WithSystemDecimals(value));
        // The text set is the value now, whatever option the user chose before.
        typed_ = true;
    } else if (ListType == TypeListOnly) {
        // The list shows the value it is given, never the last record's choice: a
        // value no option holds is kept (and shown) until the user chooses one,
        // an empty value chooses none.
        if (value.isEmpty())
            ForgetStoredText(this);
        else
            SelectStoredText(this, value);
    } else {
        return;
    }
    if (MessagesOnSet)
        RunMessages(MessageQueue);
}

bool CListBoxCh::HasQuery() const
{
    return IsQueryText(DataCommand);
}

void CListBoxCh::ClearOptions()
{
    // The list's value is the record's, not its options': it stays through the
    // reload and is chosen again when its option comes back.
    const QString value = Value();
    clear();
    if (ListType == TypeEditable) {
        setEditText(value);
        typed_ = true;
    } else if (ListType == TypeListOnly) {
        if (value.isEmpty())
            ForgetStoredText(this);
        else
            SelectStoredText(this, value);
    }
    // Options a fill still out would bring are those of the list as it was: the
    // parameters they were asked with may have changed since.
    DropOwnReplies(ReplyOptions);
}

void CListBoxCh::FillFixedOptions()
{
    ClearOptions();
    if (DataCommand.isEmpty() || HasQuery())
        return;
    AppendOptions(DataCommand.split(u';', Qt::SkipEmptyParts));
    SelectDefault();
}

void CListBoxCh::ReloadOptions()
{
    ClearOptions();
    if (DataCommand.isEmpty())
        return;
    if (!HasQuery()) {
        FillFixedOptions();
        return;
    }
    QString sql = DataCommand;
    // A parameter that cannot be filled leaves the list empty, quietly.
    if (FillParamsFromPanel(sql))
        SubmitOwnQuery(ReplyOptions, sql, true);
}

void CListBoxCh::AppendOptions(const QStringList &texts)
{
    // Qt chooses the first option of an empty list; adding options chooses nothing
    // here, and leaves the typed text alone. A value no option held is chosen
    // once its option is there.
    const int chosen = currentIndex();
    const QString typed = ListType == TypeEditable ? currentText() : QString();
    const QString kept = ListType == TypeListOnly && chosen < 0 ? StoredComboText(this) : QString();
    addItems(texts);
    if (chosen < 0 && currentIndex() >= 0) {
        setCurrentIndex(-1);
        if (ListType == TypeEditable)
            setEditText(typed);
    }
    if (!kept.isEmpty())
        SelectStoredText(this, kept);
}

QStringList CListBoxCh::OptionTexts() const
{
    QStringList texts;
    texts.reserve(count());
    for (int i = 0; i < count(); ++i)
        texts.append(itemText(i));
    return texts;
}

void CListBoxCh::AddNewOptions(const QStringList &texts)
{
    AppendOptions(NewOptionTexts(OptionTexts(), texts));
    SelectDefault();
}

void CListBoxCh::SelectDefault()
{
    // The default is for a list without a value: it never takes the place of
    // the record's value, whether or not its option has come yet.
    if (DefaultValue.isEmpty() || !Value().isEmpty())
        return;
    if (DefaultValue.contains(u'@')) {
        // The number after the first character; out of range selects nothing.
        std::int64_t n = 0;
        LeadingInteger(QStringView(DefaultValue).mid(1), &n);
        setCurrentIndex(n >= 0 && n < count() ? int(n) : -1);
        return;
    }
    // The option of the very text: a default "1" is not the option "10". A text no
    // option holds chooses none.
    SelectComboItemByText(DefaultValue, this);
}

bool CListBoxCh::ReplaceOptions(const QString &document)
{
    ClearOptions();
    QStringList texts;
    if (document.isEmpty() || !ReadItemTexts(document, &texts))
        return false;
    AppendOptions(texts);
    SelectDefault();
    return true;
}

void CListBoxCh::OnInitData(const QString &document)
{
    ClearOptions();
    QStringList texts;
    ReadItemTexts(document, &texts);
    AddNewOptions(texts);
}

LRESULT CListBoxCh::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_INITDATA) {
        if (const auto *document = reinterpret_cast<const QString *>(lParam))
            OnInitData(*document);
        return 0;
    }
    return RuntimeControl::OnMessage(msg, wParam, lParam);
}

void CListBoxCh::OnOwnReply(int kind, const CGetData &reply)
{
    if (kind == ReplyOptions && reply.Status == 1)
        AddNewOptions(FirstColumnValues(reply.ResultXml));
}

LRESULT CListBoxCh::OnDataChange(int code, ControlCommandRecord &record)
{
    switch (code) {
    case CMD_RELOAD:
    case CMD_REFRESH_OPTIONS:
        ReloadOptions();
        return 1;
    case CMD_APPEND_TEXT:
        SetValue(Value() + record.value);
        return 1;
    case CMD_UPDATE_TEXT:
    case CMD_SET_VALUE:
        SetValue(record.value);
        return 1;
    case CMD_BACKSPACE:
        if (!Value().isEmpty())
            SetValue(WithoutLastCharacter(Value()));
        return 0;
    case CMD_REPLACE_ITEMS:
        return ReplaceOptions(record.value) ? 1 : 0;
    case CMD_SET_READ_ONLY:
        // No choosing, opening or typing: the program still sets the value.
        if (lineEdit())
            lineEdit()->setReadOnly(true);
        BlockUserInput(this);
        return 1;
    case CMD_GET_VALUE:
        record.value = Value();
        return 1;
    case CMD_VALIDATE:
        if (AllowNull) {
            record.value = QStringLiteral("1");
            return 1;
        }
        if (Value().isEmpty()) {
            record.value = QStringLiteral("0");
            WarnEmptyValue(this, ControlName());
            return 1;
        }
        record.value = QStringLiteral("1");
        return 0;
    case CMD_ENTER_OR_TAB:
        if (tabindex >= 0) {
            // The host gives the focus to the control after this tab index.
            ControlCommandRecord next;
            next.target = QString::number(tabindex);
            next.value = next.target;
            SendParentCommand(CMD_ENTER_OR_TAB, next);
            record.value = QStringLiteral("1");
        } else {
            record.value = QStringLiteral("0");
        }
        return 1;
    default:
        return 0;
    }
}

void CListBoxCh::keyPressEvent(QKeyEvent *event)
{
    // A character typed into a list-only drop-down (an editable one takes its
    // characters in its text field).
    const bool character = !event->text().isEmpty() && event->text().at(0).isPrint();
    if (character) {
        modified_ = true;
        typed_ = true;
    }
    QComboBox::keyPressEvent(event);
    if (character && ListType != TypeEditable)
        RunMessages(MessageQueue);
}

void CListBoxCh::focusOutEvent(QFocusEvent *event)
{
    modified_ = false;
    QComboBox::focusOutEvent(event);
}
