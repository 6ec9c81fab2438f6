/*
 * Edits one entry of a message list through a grid of receiver, send condition, type, parameter
 * and, when asked for, condition fields, all driven by one vocabulary. OnInitDialog fills the
 * receivers from the canvas's controls, rebuilds the types offered for the chosen receiver and
 * selects the stored values; a new receiver rebuilds the type list, and a new type applies its
 * hint and parameter mode. OnOK reads the fields back into the public members and closes only when
 * CheckFields passes. EditMessageRow copies a list row into the dialog and back, and
 * NewMessageList wraps it in an item-list editor.
 */
#include "designer/editors/message_edit.h"

#include "designer/editors/item_list_editor.h"

#include "runtime/control_type_code.h"

#include "core/combo_select.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QStringList ControlNotes()
{
    return {QStringLiteral("说明:"), QStringLiteral("1.表达式参数(均以控件名前面加?作为参数)"),
            QStringLiteral("2.消息参数中以?加控件名称作为取该控件值的参数,如果有表格类控件,可以表格控件名:字段名取该表格"
                           "当前选中行的值为参数")};
}

} // namespace

// The control editor: the control vocabulary, a condition box, and the notes on "?" parameters.
CMessageEdit::CMessageEdit(QWidget *parent)
    : CMessageEdit(MessageVocabulary::Control(), true, ControlNotes(), parent)
{
    setWindowTitle(QStringLiteral("消息编辑"));
}

// vocabulary_ holds a reference, so the vocabulary passed in must outlive the dialog; Control()
// and Button() hand out function-local statics.
CMessageEdit::CMessageEdit(const MessageVocabulary &vocabulary, bool withCondition, const QStringList &notes,
                           QWidget *parent)
    : CDesignerDialog(parent)
    , Receivers(new QComboBox(this))
    , SendConditions(new QComboBox(this))
    , Types(new QComboBox(this))
    , ParameterEdit(new QPlainTextEdit(this))
    , ConditionEdit(withCondition ? new QPlainTextEdit(this) : nullptr)
    , Hint(new QLabel(this))
    , vocabulary_(vocabulary)
{
    SendConditions->addItems(vocabulary_.SendConditions());
    // No send condition is selected until OnInitDialog selects the stored one.
    SendConditions->setCurrentIndex(-1);
    Hint->setWordWrap(true);
    Hint->setMinimumHeight(48);
    Hint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ParameterEdit->setTabChangesFocus(true);
    ParameterEdit->setFixedHeight(60);

    fields_ = new QGridLayout;
    int row = 0;
    // Each call puts the label in column 0 and the field in column 1 of the current row, then
    // moves to the next row.
    const auto add = [&](const QString &label, QWidget *field) {
        fields_->addWidget(new QLabel(label, this), row, 0, Qt::AlignLeft | Qt::AlignTop);
        fields_->addWidget(field, row++, 1);
    };
    add(QStringLiteral("消息接收者"), Receivers);
    add(QStringLiteral("发送条件"), SendConditions);
    add(QStringLiteral("消息类型"), Types);
    // Taken before `add` advances `row`, so ParameterRow() is the row of the parameter box itself.
    parameterRow_ = row;
    add(QStringLiteral("消息参数"), ParameterEdit);
    // The hint gets its own row under the parameter box, in the field column and with no label.
    fields_->addWidget(Hint, row++, 1);
    if (ConditionEdit) {
        ConditionEdit->setTabChangesFocus(true);
        ConditionEdit->setFixedHeight(60);
        add(QStringLiteral("条件计算表达式(JavaScript)"), ConditionEdit);
    }
    fields_->setColumnStretch(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields_);
    for (const QString &note : notes) {
        auto *label = new QLabel(note, this);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    AddOkCancel(layout);
    resize(460, ConditionEdit ? 430 : 350);

    connect(Receivers, &QComboBox::currentIndexChanged, this, [this] { OnReceiverChanged(); });
    connect(Types, &QComboBox::currentIndexChanged, this, [this] { OnTypeChanged(); });
}

void CMessageEdit::OnInitDialog()
{
    // Blocked so that clearing and refilling the combos does not run OnReceiverChanged or
    // OnTypeChanged halfway through; the types and the hint are handled explicitly below.
    const QSignalBlocker blockReceivers(Receivers);
    const QSignalBlocker blockTypes(Types);
    Receivers->clear();
    receivers_.RemoveAll();
    // Controls without a value or a name are skipped; receivers_ and the combo stay index-aligned,
    // which BuildTypes relies on.
    for (const KeyValueItem &item : CanvasControls(Canvas)) {
        if (!item.Value || item.Name.isEmpty())
            continue;
        receivers_.Add(item);
        Receivers->addItem(item.Name);
    }
    // A receiver is found by its whole name: Edit1 is not taken for Edit10, and one
    // no longer on the panel stays the receiver until another is chosen. A new
    // entry starts with the first placed control (the entry after the panel's).
    if (Receiver.isEmpty())
        Receivers->setCurrentIndex(std::min(1, int(Receivers->count()) - 1));
    else
        SelectStoredText(Receivers, Receiver);
    // BuildTypes leaves no type selected; the stored code is then mapped to its name and selected
    // by that text.
    BuildTypes();
    SelectPreset(SendConditions, SendCondition);
    // Qualified with "::" because the int member MessageType hides the type's name inside the
    // class.
    const ::MessageType *type = vocabulary_.ByCode(MessageType);
    if (type)
        SelectComboItemByText(type->Name, Types);
    ParamRequired = 0;
    OnTypeSelected(SelectedType());
    // ApplyHint clears the parameter box, so the stored Parameter has to be written after it.
    ApplyHint();
    ParameterEdit->setPlainText(Parameter);
    if (ConditionEdit)
        ConditionEdit->setPlainText(Condition);
}

void CMessageEdit::OnReceiverChanged()
{
    // The blocker keeps the rebuilt type list, which has no selection, from running OnTypeChanged;
    // the hint and the parameter text stay as they were.
    const QSignalBlocker blockTypes(Types);
    BuildTypes();
}

void CMessageEdit::OnTypeChanged()
{
    // Only a Required type sets ParamRequired back to 1; an Unchanged type returns early in
    // ApplyHint and leaves it at 0.
    ParamRequired = 0;
    OnTypeSelected(SelectedType());
    ApplyHint();
}

void CMessageEdit::OnOK()
{
    // Read before the combo text is stored; it separates "no type chosen" from "no receiver in the
    // list".
    const bool receiverChosen = Receivers->currentIndex() >= 0;
    Receiver = StoredComboText(Receivers);
    SendCondition = PresetCode(SendConditions);
    // A kept receiver offers no types: its message keeps the type it has.
    const ::MessageType *type = SelectedType();
    // With a receiver chosen but no type, MessageType becomes -1 and CheckFields refuses the
    // entry.
    if (type || receiverChosen)
        MessageType = type ? type->Code : -1;
    Parameter = ParameterEdit->toPlainText();
    Condition = ConditionEdit ? ConditionEdit->toPlainText() : QString();
    // When a check fails the dialog stays open, although the members already hold the values read
    // from the fields.
    if (CheckFields())
        accept();
}

bool CMessageEdit::CheckFields()
{
    // The condition text is required only when a condition box exists and the send condition is 1
    // or 2.
    return PassChecks(this, {
                                {Receiver.isEmpty(), QStringLiteral("请选择接收者")},
                                {MessageType < 0, QStringLiteral("请选择消息类型")},
                                {SendCondition < 0, QStringLiteral("请选择发送条件")},
                                {ParamRequired && Parameter.isEmpty(), QStringLiteral("请输入参数")},
                                {ConditionEdit && (SendCondition == 1 || SendCondition == 2) && Condition.isEmpty(),
                                 QStringLiteral("请输入JavaScript命令")},
                            });
}

// If the receiver index is out of range, the type list stays empty; any offered code the
// vocabulary does not know is skipped.
void CMessageEdit::BuildTypes()
{
    Types->clear();
    const int index = Receivers->currentIndex();
    if (index < 0 || index >= receivers_.GetSize())
        return;
    for (const int code : vocabulary_.Offered(GetControlTypeCode(receivers_[index].Value.data())))
        if (const ::MessageType *type = vocabulary_.ByCode(code))
            Types->addItem(type->Name);
    Types->setCurrentIndex(-1);
}

// With no type selected, or an Unchanged type, the hint, the box and ParamRequired are all left
// untouched.
void CMessageEdit::ApplyHint()
{
    const ::MessageType *type = SelectedType();
    if (!type || type->Mode == ParamMode::Unchanged)
        return;
    Hint->setText(type->Hint);
    ParameterEdit->clear();
    ParameterEdit->setEnabled(type->Mode != ParamMode::None);
    if (type->Mode == ParamMode::Required)
        ParamRequired = 1;
}

const ::MessageType *CMessageEdit::SelectedType() const
{
    // The type is found by its shown name, so names must be unique within a vocabulary for the
    // code to map back.
    return Types->currentIndex() >= 0 ? vocabulary_.ByName(Types->currentText()) : nullptr;
}

QStringList ControlMessage::Row() const
{
    return {Receiver, QString::number(SendCondition), QString::number(MessageType), Parameter, Condition};
}

ControlMessage ControlMessage::FromRow(const QStringList &row)
{
    // Missing cells read as empty, and an empty string converts to 0. For example, the row
    // {"Edit1"} gives send condition 0 and type 0, not -1.
    return {row.value(0), row.value(1).trimmed().toInt(), row.value(2).trimmed().toInt(), row.value(3), row.value(4)};
}

bool EditMessageRow(CDlgView *canvas, QStringList &row, QWidget *parent)
{
    // An empty row is a new entry, so the dialog keeps its -1 defaults.
    CMessageEdit dialog(parent);
    dialog.Canvas = canvas;
    if (!row.isEmpty()) {
        const ControlMessage message = ControlMessage::FromRow(row);
        dialog.Receiver = message.Receiver;
        dialog.SendCondition = message.SendCondition;
        dialog.MessageType = message.MessageType;
        dialog.Parameter = message.Parameter;
        dialog.Condition = message.Condition;
    }
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The row is rebuilt with exactly five cells, and any further cells of the row passed in are
    // dropped.
    row = ControlMessage{dialog.Receiver, dialog.SendCondition, dialog.MessageType, dialog.Parameter, dialog.Condition}
              .Row();
    return true;
}

ItemListEditor *NewMessageList(CDlgView *canvas, QWidget *parent)
{
    // The canvas outlives the property dialog the list stands in.
    return new ItemListEditor(
        MessageListForm(), [canvas](QStringList &row, QWidget *owner) { return EditMessageRow(canvas, row, owner); },
        parent);
}

bool EditExpressionParMessageRow(CDlgView *canvas, QStringList &row, QWidget *parent)
{
    // The sixth cell is read before editing because EditMessageRow replaces the row with five
    // cells; value(5) is empty for a new or short row.
    const QString expressionPar = row.value(5);
    if (!EditMessageRow(canvas, row, parent))
        return false;
    row.append(expressionPar);
    return true;
}
