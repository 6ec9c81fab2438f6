/*
 * Edits a drop-down (CListBoxCh) on the canvas: its name, style, default option, two flags, data
 * command and a list of text-change messages. OnInitDialog copies the control's members into the
 * widgets. OnOK requires a name and copies the widgets back. WriteDropDownDesign then moves the
 * members into integer, string and trailing slots of the design record. Message rows are edited
 * through EditMessageRow with the dialog's Canvas, read only when a row is edited.
 */
#include "designer/properties/select_property.h"

#include "designer/dlg_view.h"
#include "designer/editors/item_list_editor.h"
#include "designer/editors/message_edit.h"
#include "designer/properties/open_property_dialog.h"
#include "designer/properties/text_change_messages.h"

#include "controls/list_box_ch.h"

#include "core/dlg_file.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

CSelectProperty::CSelectProperty(QWidget *parent)
    : CDesignerDialog(parent)
    , NameEdit(new QLineEdit(this))
    , Styles(new QComboBox(this))
    , AllowNullCheck(new QCheckBox(QStringLiteral("允许为空"), this))
    , DefaultEdit(new QLineEdit(this))
    , SendOnSetCheck(new QCheckBox(QStringLiteral("赋值发消息"), this))
    , CommandEdit(new QPlainTextEdit(this))
    // The opener sets the canvas after construction: the editor reads it when it runs.
    , Messages(new ItemListEditor(
          TextChangeMessageListForm(),
          [this](QStringList &row, QWidget *owner) { return EditMessageRow(Canvas, row, owner); }, this))
{
    setWindowTitle(QStringLiteral("SelectBox属性设置"));
    // The positions of these two entries, 0 and 1, are what ListType holds. No entry is selected
    // at first, so an unpicked style comes back as -1.
    Styles->addItems({QStringLiteral("DropDown"), QStringLiteral("DropList")});
    Styles->setCurrentIndex(-1);
    // Tab moves focus out of the command box instead of typing a tab character, so the dialog can
    // be crossed with the keyboard.
    CommandEdit->setTabChangesFocus(true);
    CommandEdit->setFixedHeight(66);
    Messages->AddButton()->setText(QStringLiteral("增加"));

    const auto note = [this](const QString &text) {
        auto *label = new QLabel(text, this);
        label->setWordWrap(true);
        return label;
    };
    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("控件名称:"), this), 0, 0);
    fields->addWidget(NameEdit, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("控件风格:"), this), 0, 2);
    fields->addWidget(Styles, 0, 3);
    fields->addWidget(new QLabel(QStringLiteral("默认选项:"), this), 1, 0);
    fields->addWidget(DefaultEdit, 1, 1);
    fields->addWidget(AllowNullCheck, 1, 2);
    fields->addWidget(SendOnSetCheck, 1, 3);
    fields->addWidget(note(QStringLiteral("下拉项数据源(命令中如有select 则为SQL语句,如无则为固定下拉先项,固定下拉选项以;"
                                          "号分隔)")),
                      2, 0, 1, 4);
    fields->addWidget(new QLabel(QStringLiteral("数据源命令:"), this), 3, 0, Qt::AlignTop);
    fields->addWidget(CommandEdit, 3, 1, 1, 3);
    fields->addWidget(note(QStringLiteral("注:所有参数只能为同辈窗口名称,控件会自动到该控件中取值")), 4, 0, 1, 4);
    fields->addWidget(
        note(QStringLiteral("默认选项中:'@+数字'代表要显示项的序号,如@0代表默认显示第0项。字符代表默认显示的项")), 5, 0,
        1, 4);
    // Both edit columns stretch, so the name and default fields and the style and flag column
    // share any extra width equally.
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);

    auto *messages = new QGroupBox(QStringLiteral("当文本改变时(包括选择改变及输入改变),发送如下消息:"), this);
    (new QVBoxLayout(messages))->addWidget(Messages);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(messages, 1);
    AddOkCancel(layout, QStringLiteral("应用"), QStringLiteral("退出"));
    resize(560, 520);
}

void CSelectProperty::OnInitDialog()
{
    if (!DropDown)
        return;
    SelectPreset(Styles, DropDown->ListType);
    // Any non-zero flag shows as checked. OnOK writes it back as exactly 1 or 0, so a stored 2
    // becomes 1 after "应用".
    AllowNullCheck->setChecked(DropDown->AllowNull != 0);
    SendOnSetCheck->setChecked(DropDown->MessagesOnSet != 0);
    NameEdit->setText(DropDown->ControlName());
    CommandEdit->setPlainText(DropDown->DataCommand);
    DefaultEdit->setText(DropDown->DefaultValue);
    Messages->Load(DropDown->MessageQueue);
}

void CSelectProperty::OnOK()
{
    // Only the name is required. An empty default option or data command is stored as it is, and a
    // failed check skips accept.
    if (!PassChecks(this, {{NameEdit->text().isEmpty(), QStringLiteral("控件名称不能为空")}}))
        return;
    if (DropDown) {
        DropDown->ListType = PresetCode(Styles);
        DropDown->AllowNull = AllowNullCheck->isChecked() ? 1 : 0;
        DropDown->DefaultValue = DefaultEdit->text();
        DropDown->SetControlName(NameEdit->text());
        DropDown->DataCommand = CommandEdit->toPlainText();
        DropDown->MessagesOnSet = SendOnSetCheck->isChecked() ? 1 : 0;
        DropDown->MessageQueue = Messages->StoredText();
    }
    accept();
}

void WriteDropDownDesign(const CListBoxCh &dropDown, CDlgFile &record)
{
    record.Integer(6) = dropDown.ListType;
    // The two flags go to trailing slots 1 and 2 rather than integer slots. The style alone takes
    // integer slot 6.
    record.Trailing(1) = dropDown.AllowNull;
    record.Trailing(2) = dropDown.MessagesOnSet;
    record.String(1) = dropDown.ControlName();
    record.String(2) = dropDown.DataCommand;
    record.String(3) = dropDown.MessageQueue;
    record.String(4) = dropDown.DefaultValue;
}

int OpenSelectProperty(CDlgView &canvas, QWidget *control)
{
    return OpenPropertyDialog(canvas, control, &CSelectProperty::DropDown, &WriteDropDownDesign);
}
