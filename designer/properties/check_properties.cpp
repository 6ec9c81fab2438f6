/*
 * Two property dialogs for check controls, plus the writers that copy those controls' members into
 * a design record. Each dialog fills its fields from its control in OnInitDialog. OnOK runs
 * PassChecks on the texts and, only when they pass, copies the fields into the control and
 * accepts. Nothing here touches the record: the writers read the control afterwards, so a record
 * holds what OnOK left in the control. The check box's message editor reads Canvas only when a row
 * is edited, so Canvas may be set after construction.
 */
#include "designer/properties/check_properties.h"

#include "designer/editors/item_list_editor.h"
#include "designer/editors/message_edit.h"

#include "controls/check_button.h"
#include "controls/check_list_box_ch.h"

#include "core/dlg_file.h"
#include "platform/control_id.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

} // namespace

CCheckListBoxProperty::CCheckListBoxProperty(QWidget *parent)
    : CDesignerDialog(parent)
    , NameEdit(platform::withControlId(new QLineEdit(this), IDC_NAME))
    , OptionsEdit(platform::withControlId(new QPlainTextEdit(this), IDC_OPTIONS))
{
    setWindowTitle(QStringLiteral("CheckListBox属性"));
    // Tab leaves the options box instead of typing a tab character into the statement.
    OptionsEdit->setTabChangesFocus(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("控件名称:"), this));
    layout->addWidget(NameEdit);
    auto *optionsLabel =
        new QLabel(QStringLiteral("列表选项(如为固定选项,用;号分开.如为动态选项,则为SQL语句):"), this);
    optionsLabel->setWordWrap(true);
    layout->addWidget(optionsLabel);
    // Stretch 1 gives the options box all the height the dialog grows by.
    layout->addWidget(OptionsEdit, 1);
    AddOkCancel(layout);
    resize(420, 260);
}

void CCheckListBoxProperty::OnInitDialog()
{
    // Without a list the fields stay empty; OnOK still checks the name and accepts, writing
    // nothing.
    if (!List)
        return;
    NameEdit->setText(List->ControlName());
    OptionsEdit->setPlainText(List->DataCommand);
}

void CCheckListBoxProperty::OnOK()
{
    // An empty name returns before accept, so the dialog stays open and the list keeps its old
    // members.
    if (!PassChecks(this, {{NameEdit->text().isEmpty(), QStringLiteral("控件名称不能为空")}}))
        return;
    if (List) {
        List->SetControlName(NameEdit->text());
        // The options go in as typed: no split at ";" and no test of an SQL statement.
        List->DataCommand = OptionsEdit->toPlainText();
    }
    accept();
}

CCheckProperty::CCheckProperty(QWidget *parent)
    : CDesignerDialog(parent)
    , NameEdit(platform::withControlId(new QLineEdit(this), IDC_NAME))
    , CaptionEdit(platform::withControlId(new QLineEdit(this), IDC_CAPTION))
    , SelectedTextEdit(platform::withControlId(new QLineEdit(this), IDC_SELECTED_TEXT))
    , UnselectedTextEdit(platform::withControlId(new QLineEdit(this), IDC_UNSELECTED_TEXT))
    , DefaultStates(platform::withControlId(new QComboBox(this), IDC_DEFAULT_STATE))
    , Roles(platform::withControlId(new QComboBox(this), IDC_ROLE))
    // The opener sets the canvas after construction: the editor reads it when it runs.
    , Messages(new ItemListEditor(
          ExpressionParMessageListForm(),
          [this](QStringList &row, QWidget *owner) { return EditExpressionParMessageRow(Canvas, row, owner); },
          this))
{
    setWindowTitle(QStringLiteral("CheckBox属性设置"));
    DefaultStates->addItems({QStringLiteral("不选"), QStringLiteral("选中")});
    Roles->addItems({QStringLiteral("数据"), QStringLiteral("标签")});
    // Both lists start with nothing chosen; OnInitDialog picks the check box's own values.
    DefaultStates->setCurrentIndex(-1);
    Roles->setCurrentIndex(-1);
    Messages->SetControlIds(IDC_MESSAGES, IDC_MESSAGE_ADD, IDC_MESSAGE_EDIT, IDC_MESSAGE_DELETE);
    Messages->AddButton()->setText(QStringLiteral("增加"));

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("控件名称:"), NameEdit);
    fields->addRow(QStringLiteral("显示标题:"), CaptionEdit);
    fields->addRow(QStringLiteral("选定字符串:"), SelectedTextEdit);
    fields->addRow(QStringLiteral("不选字符串:"), UnselectedTextEdit);
    fields->addRow(QStringLiteral("默认状态:"), DefaultStates);
    fields->addRow(QStringLiteral("控件作为:"), Roles);
    auto *messages = new QGroupBox(QStringLiteral("当选择改变时,发送如下消息:"), this);
    auto *inside = new QVBoxLayout(messages);
    inside->addWidget(Messages);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(messages, 1);
    AddOkCancel(layout, QStringLiteral("应用"), QStringLiteral("退出"));
    resize(520, 460);
}

void CCheckProperty::OnInitDialog()
{
    if (!Check)
        return;
    NameEdit->setText(Check->ControlName());
    CaptionEdit->setText(Check->Caption);
    SelectedTextEdit->setText(Check->SelStr);
    UnselectedTextEdit->setText(Check->NoSelStr);
    SelectPreset(DefaultStates, Check->Checked);
    SelectPreset(Roles, Check->ShowType);
    Messages->Load(Check->MessageQueue);
}

void CCheckProperty::OnOK()
{
    // All four texts must be filled; while any is empty the dialog stays open and the check box is
    // not changed.
    if (!PassChecks(this, {
                              {NameEdit->text().isEmpty(), QStringLiteral("控件名称不能为空")},
                              {CaptionEdit->text().isEmpty(), QStringLiteral("显示名称不能为空")},
                              {SelectedTextEdit->text().isEmpty(), QStringLiteral("选定字符串不能为空")},
                              {UnselectedTextEdit->text().isEmpty(), QStringLiteral("不选字符串不能为空")},
                          }))
        return;
    if (Check) {
        Check->SetControlName(NameEdit->text());
        Check->Caption = CaptionEdit->text();
        Check->SelStr = SelectedTextEdit->text();
        Check->NoSelStr = UnselectedTextEdit->text();
        Check->Checked = PresetCode(DefaultStates);
        Check->ShowType = PresetCode(Roles);
        Check->MessageQueue = Messages->StoredText();
        // What shows on the canvas: the caption and the state the design starts in.
        Check->setText(Check->Caption);
        // Any nonzero Checked shows the box ticked.
        Check->setChecked(Check->Checked != 0);
    }
    accept();
}

// Only strings 1 and 2 are set; every other slot of the record keeps what it held.
void WriteCheckListDesign(const CCheckListBoxCh &list, CDlgFile &record)
{
    record.String(1) = list.ControlName();
    record.String(2) = list.DataCommand;
}

void WriteCheckBoxDesign(const CCheckButton &check, CDlgFile &record)
{
    // Integers 6 and 7 take the default state and role codes as PresetCode gave them; strings 1 to
    // 5 take the texts, the message queue last.
    record.Integer(6) = check.Checked;
    record.Integer(7) = check.ShowType;
    record.String(1) = check.ControlName();
    record.String(2) = check.Caption;
    record.String(3) = check.SelStr;
    record.String(4) = check.NoSelStr;
    record.String(5) = check.MessageQueue;
}
