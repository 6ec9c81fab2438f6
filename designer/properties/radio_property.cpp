/*
 * Edits a radio button on the design canvas in a dialog and copies the result into its design
 * record. The constructor places the name, caption and default-state rows above the message list
 * that MessagePropertyDialog lays out. OnInitDialog fills the rows from Radio, and OnOK checks
 * them, writes them back and updates the button on the canvas. WriteRadioDesign and
 * OpenRadioProperty connect the dialog to the record through OpenPropertyDialog.
 */
#include "designer/properties/radio_property.h"

#include "designer/dlg_view.h"
#include "designer/editors/item_list_editor.h"
#include "designer/properties/open_property_dialog.h"

#include "controls/radio_btn.h"

#include "core/dlg_file.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

CRadioProperty::CRadioProperty(QWidget *parent)
    : MessagePropertyDialog(parent)
    , NameEdit(new QLineEdit(this))
    , CaptionEdit(new QLineEdit(this))
    , DefaultStates(new QComboBox(this))
{
    setWindowTitle(QStringLiteral("Radio属性设置"));
    DefaultStates->addItems({QStringLiteral("不选"), QStringLiteral("选中")});
    DefaultStates->setCurrentIndex(-1);

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("控件名称:"), this), 0, 0);
    fields->addWidget(NameEdit, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("显示标题:"), this), 1, 0);
    fields->addWidget(CaptionEdit, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("默认"), this), 2, 0);
    fields->addWidget(DefaultStates, 2, 1);
    fields->setColumnStretch(1, 1);
    LayOut(fields, QStringLiteral("当被选择时,发送如下消息:"), QStringLiteral("应用"), QStringLiteral("退出"));
    resize(520, 400);
}

void CRadioProperty::OnInitDialog()
{
    if (!Radio)
        return;
    NameEdit->setText(Radio->ControlName());
    CaptionEdit->setText(Radio->Caption);
    SelectPreset(DefaultStates, Radio->Checked);
    Messages->Load(Radio->MessageQueue);
}

void CRadioProperty::OnOK()
{
    // Both texts must be non-empty. A failed check returns before any member is written and before
    // accept is called.
    if (!PassChecks(this, {{NameEdit->text().isEmpty(), QStringLiteral("控件名称不能为空")},
                           {CaptionEdit->text().isEmpty(), QStringLiteral("显示名称不能为空")}}))
        return;
    if (Radio) {
        Radio->SetControlName(NameEdit->text());
        Radio->Caption = CaptionEdit->text();
        Radio->Checked = PresetCode(DefaultStates);
        Radio->MessageQueue = Messages->StoredText();
        // What shows on the canvas: the caption and the state the design starts in.
        Radio->setText(Radio->Caption);
        // Only preset 1 ("选中") checks the button on the canvas. Preset 0 ("不选") and -1 (nothing
        // chosen) both leave it unchecked.
        Radio->setChecked(Radio->Checked > 0);
    }
    accept();
}

void WriteRadioDesign(const CRadioBtn &radio, CDlgFile &record)
{
    // Checked is stored as it is, so -1 reaches integer slot 5 when no default state was picked.
    record.Integer(5) = radio.Checked;
    record.String(1) = radio.ControlName();
    record.String(2) = radio.Caption;
    record.String(3) = radio.MessageQueue;
}

int OpenRadioProperty(CDlgView &canvas, QWidget *control)
{
    return OpenPropertyDialog(canvas, control, &CRadioProperty::Radio, &WriteRadioDesign);
}
