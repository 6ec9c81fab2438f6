/*
 * Holds five small property dialogs, for group boxes, HTML objects, OLE attachments, pictures and
 * rich edits. It also holds the functions that copy each control's members into its design record
 * and open the dialog from the canvas. Each dialog follows the same order: the constructor builds
 * the widgets, OnInitDialog fills them from the guarded control pointer, and OnOK writes them
 * back. NameRow gives every dialog its first row. Each Open function hands OpenPropertyDialog the
 * dialog's pointer member and the matching write function.
 */
#include "designer/properties/simple_properties.h"

#include "designer/dlg_view.h"
#include "designer/editors/item_list_editor.h"
#include "designer/properties/open_property_dialog.h"

#include "controls/group_box.h"
#include "controls/object_html.h"
#include "controls/ole_container.h"
#include "controls/picture_ch.h"
#include "controls/rich_edit_ch.h"

#include "core/dlg_file.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The name row every dialog of the family starts with.
QGridLayout *NameRow(QWidget *dialog, const QString &label, QLineEdit *edit)
{
    // Column 1 stretches, so the edit takes the extra width and rows that callers add later line
    // up under it. The grid has no parent until the caller adds it to a layout.
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(label, dialog), 0, 0);
    grid->addWidget(edit, 0, 1);
    grid->setColumnStretch(1, 1);
    return grid;
}

} // namespace

CGroupProperty::CGroupProperty(QWidget *parent)
    : CDesignerDialog(parent)
    , NameEdit(new QLineEdit(this))
    , CaptionEdit(new QLineEdit(this))
    , ValueTypes(new QComboBox(this))
{
    setWindowTitle(QStringLiteral("GroupBox属性设置"));
    ValueTypes->addItems({QStringLiteral("无值"), QStringLiteral("单选值"), QStringLiteral("多选值")});
    ValueTypes->setCurrentIndex(-1);
    QGridLayout *fields = NameRow(this, QStringLiteral("控件名称："), NameEdit);
    fields->addWidget(new QLabel(QStringLiteral("窗口标题："), this), 1, 0);
    fields->addWidget(CaptionEdit, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("取值类型:"), this), 2, 0);
    fields->addWidget(ValueTypes, 2, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addStretch(1);
    AddOkCancel(layout, QStringLiteral("应用"), QStringLiteral("退出"));
    resize(360, 170);
}

void CGroupProperty::OnInitDialog()
{
    if (!Group)
        return;
    NameEdit->setText(Group->ControlName());
    CaptionEdit->setText(Group->Caption);
    SelectPreset(ValueTypes, Group->ValType);
}

void CGroupProperty::OnOK()
{
    if (Group) {
        Group->SetControlName(NameEdit->text());
        Group->Caption = CaptionEdit->text();
        // A value type left unpicked comes back as -1 and is later written to integer slot 5 as it
        // is.
        Group->ValType = PresetCode(ValueTypes);
        // The box's visible title follows the new caption at once, so the canvas matches the
        // record without waiting for a repaint of the design.
        Group->setTitle(Group->Caption);
    }
    accept();
}

CHtmlProperty::CHtmlProperty(QWidget *parent)
    : MessagePropertyDialog(parent)
    , NameEdit(new QLineEdit(this))
    , PageEdit(new QLineEdit(this))
    , ScrollBarsCheck(new QCheckBox(QStringLiteral("流动条"), this))
{
    setWindowTitle(QStringLiteral("HTML属性"));
    QGridLayout *fields = NameRow(this, QStringLiteral("控件名称:"), NameEdit);
    // The scroll-bar check shares row 0 in a third column, so the page edit on row 1 spans columns
    // 1 and 2 to keep the rows the same width.
    fields->addWidget(ScrollBarsCheck, 0, 2);
    fields->addWidget(new QLabel(QStringLiteral("默认HTML文件:"), this), 1, 0);
    fields->addWidget(PageEdit, 1, 1, 1, 2);
    LayOut(fields, QString(), QStringLiteral("确定"), QStringLiteral("取消"));
    resize(520, 380);
}

void CHtmlProperty::OnInitDialog()
{
    if (!Html)
        return;
    NameEdit->setText(Html->ControlName());
    PageEdit->setText(Html->Page);
    ScrollBarsCheck->setChecked(Html->ScrollBars != 0);
    Messages->Load(Html->MessageList);
}

void CHtmlProperty::OnOK()
{
    if (!Html)
        return;
    Html->SetControlName(NameEdit->text());
    // Keeps the Qt object name equal to the control name after the change. The OLE and picture
    // dialogs do the same, but the group and rich-edit dialogs do not.
    Html->setObjectName(Html->ControlName());
    Html->Page = PageEdit->text();
    // Any checked state is stored as exactly 1, and the value ends up in trailing slot 1 of the
    // record.
    Html->ScrollBars = ScrollBarsCheck->isChecked() ? 1 : 0;
    Html->MessageList = Messages->StoredText();
    accept();
}

COleProperty::COleProperty(QWidget *parent)
    : CDesignerDialog(parent)
    , NameEdit(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("OLE属性设置"));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(NameRow(this, QStringLiteral("控件名称:"), NameEdit));
    layout->addStretch(1);
    AddOkCancel(layout, QStringLiteral("应用"), QStringLiteral("退出"));
    resize(320, 110);
}

void COleProperty::OnInitDialog()
{
    // Only the name is edited. Without an attachment the field stays empty and OnOK just accepts.
    if (Attachment)
        NameEdit->setText(Attachment->ControlName());
}

void COleProperty::OnOK()
{
    if (Attachment) {
        Attachment->SetControlName(NameEdit->text());
        Attachment->setObjectName(Attachment->ControlName());
    }
    accept();
}

CPictureProperty::CPictureProperty(QWidget *parent)
    : CDesignerDialog(parent)
    , NameEdit(new QLineEdit(this))
    , KeepAspectButton(new QRadioButton(QStringLiteral("按图像比例显示"), this))
    , FillButton(new QRadioButton(QStringLiteral("按窗口比例显示"), this))
{
    setWindowTitle(QStringLiteral("PictureBox属性设置"));
    auto *mode = new QGroupBox(QStringLiteral("图像显示"), this);
    auto *modeLayout = new QVBoxLayout(mode);
    modeLayout->addWidget(KeepAspectButton);
    modeLayout->addWidget(FillButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(NameRow(this, QStringLiteral("控件名称:"), NameEdit));
    layout->addWidget(mode);
    layout->addStretch(1);
    AddOkCancel(layout, QStringLiteral("应用"), QStringLiteral("退出"));
    resize(340, 200);
}

void CPictureProperty::OnInitDialog()
{
    if (!Picture)
        return;
    // A non-zero KeepAspect checks the proportional button and zero checks the fill button. With a
    // picture present, one of the two is always checked.
    NameEdit->setText(Picture->ControlName());
    (Picture->KeepAspect != 0 ? KeepAspectButton : FillButton)->setChecked(true);
}

void CPictureProperty::OnOK()
{
    if (Picture) {
        Picture->SetControlName(NameEdit->text());
        Picture->setObjectName(Picture->ControlName());
        // If neither button is checked, for example when there was no picture at init, this stores
        // 0, the fill mode.
        Picture->KeepAspect = KeepAspectButton->isChecked() ? 1 : 0;
        // Repaints the picture so the canvas shows the new display mode right away.
        Picture->update();
    }
    accept();
}

CRichEditProperty::CRichEditProperty(QWidget *parent)
    : CDesignerDialog(parent)
    , NameEdit(new QLineEdit(this))
    , AllowNullCheck(new QCheckBox(QStringLiteral("允许为空"), this))
{
    setWindowTitle(QStringLiteral("RichEdit属性设置"));
    QGridLayout *fields = NameRow(this, QStringLiteral("控件名称："), NameEdit);
    fields->addWidget(AllowNullCheck, 1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addStretch(1);
    AddOkCancel(layout, QStringLiteral("应用"), QStringLiteral("退出"));
    resize(320, 130);
}

void CRichEditProperty::OnInitDialog()
{
    if (!RichEdit)
        return;
    NameEdit->setText(RichEdit->ControlName());
    AllowNullCheck->setChecked(RichEdit->MayBeEmpty != 0);
}

void CRichEditProperty::OnOK()
{
    if (RichEdit) {
        RichEdit->SetControlName(NameEdit->text());
        RichEdit->MayBeEmpty = AllowNullCheck->isChecked() ? 1 : 0;
    }
    accept();
}

void WriteGroupBoxDesign(const CGroupBox &group, CDlgFile &record)
{
    record.String(1) = group.ControlName();
    record.String(2) = group.Caption;
    record.Integer(5) = group.ValType;
}

void WriteObjectHtmlDesign(const CObjectHtml &html, CDlgFile &record)
{
    record.String(1) = html.ControlName();
    record.String(2) = html.Page;
    record.String(3) = html.MessageList;
    // Scroll bars use trailing slot 1 while the picture's mode uses trailing slot 2. Slot numbers
    // therefore mean different things for each control type.
    record.Trailing(1) = html.ScrollBars;
}

void WriteAttachmentDesign(const COleContainer &attachment, CDlgFile &record)
{
    record.String(1) = attachment.ControlName();
}

void WritePictureDesign(const CPictureCh &picture, CDlgFile &record)
{
    record.String(1) = picture.ControlName();
    // Only the name and the mode are written. Any other slot of a picture record keeps what it
    // held.
    record.Trailing(2) = picture.KeepAspect;
}

void WriteRichEditDesign(const CRichEditCh &richEdit, CDlgFile &record)
{
    record.String(1) = richEdit.ControlName();
    // The empty-text flag shares trailing slot 1 with the HTML object's scroll bars, but the two
    // never meet because each record belongs to one control type.
    record.Trailing(1) = richEdit.MayBeEmpty;
}

int OpenGroupProperty(CDlgView &canvas, QWidget *control)
{
    // The pointer member and the write function passed together must name the same control class,
    // here CGroupBox. The same pairing holds for the four openers below.
    return OpenPropertyDialog(canvas, control, &CGroupProperty::Group, &WriteGroupBoxDesign);
}

int OpenHtmlProperty(CDlgView &canvas, QWidget *control)
{
    return OpenPropertyDialog(canvas, control, &CHtmlProperty::Html, &WriteObjectHtmlDesign);
}

int OpenOleProperty(CDlgView &canvas, QWidget *control)
{
    return OpenPropertyDialog(canvas, control, &COleProperty::Attachment, &WriteAttachmentDesign);
}

int OpenPictureProperty(CDlgView &canvas, QWidget *control)
{
    return OpenPropertyDialog(canvas, control, &CPictureProperty::Picture, &WritePictureDesign);
}

int OpenRichEditProperty(CDlgView &canvas, QWidget *control)
{
    return OpenPropertyDialog(canvas, control, &CRichEditProperty::RichEdit, &WriteRichEditDesign);
}
