/*
 * Edits a static text control (CStaticCh) in a large dialog: its name, caption, role, border,
 * alignments, display flags, data statement with parameters, font and text-change messages.
 * OnInitDialog fills the widgets from Static. Moving focus out of the statement box refreshes the
 * read-only parameter list. OnOK validates and writes everything back before calling ApplyLook.
 * Fonts take a different path: OnFont applies them to the static immediately and sets FontChanged.
 * OpenStaticProperty runs the dialog itself so it can store a changed font in the record even when
 * the dialog is cancelled.
 */
#include "designer/properties/static_property.h"

#include "designer/dlg_view.h"
#include "designer/editors/item_list_editor.h"
#include "designer/editors/message_edit.h"
#include "designer/properties/text_change_messages.h"

#include "controls/number_display.h"
#include "controls/static_ch.h"

#include "core/dlg_file.h"
#include "core/word_substitution.h"
#include "shell/font_color_choice.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// A group box of radio buttons that exclude each other; none is checked at first.
QGroupBox *RadioBox(const QString &title, std::initializer_list<QRadioButton *> radios, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    auto *layout = new QHBoxLayout(box);
    auto *group = new QButtonGroup(box);
    for (QRadioButton *radio : radios) {
        // The dialog creates these radios without a parent, so they are placed in the box here.
        // The button group, owned by the box, makes only the radios of one box exclude each other,
        // which is why the two "居中" buttons stay independent.
        radio->setParent(box);
        group->addButton(radio);
        layout->addWidget(radio);
    }
    layout->addStretch();
    return box;
}

} // namespace

CStaticPropertyDlg::CStaticPropertyDlg(QWidget *parent)
    : CDesignerDialog(parent)
    , NameEdit(new QLineEdit(this))
    , TextEdit(new QLineEdit(this))
    , Roles(new QComboBox(this))
    , FlatRadio(new QRadioButton(QStringLiteral("平面")))
    , SunkenRadio(new QRadioButton(QStringLiteral("沉陷")))
    , LeftRadio(new QRadioButton(QStringLiteral("居左")))
    , CenterRadio(new QRadioButton(QStringLiteral("居中")))
    , RightRadio(new QRadioButton(QStringLiteral("居右")))
    , TopRadio(new QRadioButton(QStringLiteral("居上")))
    , MiddleRadio(new QRadioButton(QStringLiteral("居中")))
    , MultiLineCheck(new QCheckBox(QStringLiteral("允许多行"), this))
    , EllipsisCheck(new QCheckBox(QStringLiteral("允许省略"), this))
    , HiddenCheck(new QCheckBox(QStringLiteral("控件隐藏"), this))
    , DataSqlEdit(new QPlainTextEdit(this))
    , ParametersEdit(new QPlainTextEdit(this))
    , FontButton(new QPushButton(QStringLiteral("字体设置"), this))
    // The opener sets the canvas after construction: the editor reads it when it runs.
    , Messages(new ItemListEditor(
          TextChangeMessageListForm(),
          [this](QStringList &row, QWidget *owner) { return EditMessageRow(Canvas, row, owner); }, this))
{
    setWindowTitle(QStringLiteral("静态控件属性"));
    Roles->addItems({QStringLiteral("标签"), QStringLiteral("数据显示")});
    Roles->setCurrentIndex(-1);
    Messages->AddButton()->setText(QStringLiteral("增加"));
    DataSqlEdit->setTabChangesFocus(true);
    DataSqlEdit->setFixedHeight(60);
    // The filter lets the dialog see the statement box lose focus. eventFilter then refreshes the
    // parameters.
    DataSqlEdit->installEventFilter(this);
    // The parameters are read-only because they come only from the statement, rebuilt each time
    // the statement box loses focus.
    ParametersEdit->setReadOnly(true);
    ParametersEdit->setTabChangesFocus(true);
    ParametersEdit->setFixedHeight(40);
    // Turning off auto-default keeps the font button from becoming the default button, so pressing
    // Enter does not open the font chooser.
    FontButton->setAutoDefault(false);
    connect(FontButton, &QPushButton::clicked, this, &CStaticPropertyDlg::OnFont);

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("控件名称:"), this), 0, 0);
    fields->addWidget(NameEdit, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("本控件作为:"), this), 0, 2);
    fields->addWidget(Roles, 0, 3);
    fields->addWidget(new QLabel(QStringLiteral("窗口标题:"), this), 1, 0);
    fields->addWidget(TextEdit, 1, 1, 1, 3);
    fields->setColumnStretch(1, 1);

    auto *looks = new QGridLayout;
    looks->addWidget(RadioBox(QStringLiteral("外观风格"), {FlatRadio, SunkenRadio}, this), 0, 0);
    looks->addWidget(RadioBox(QStringLiteral("文本左右对齐"), {LeftRadio, CenterRadio, RightRadio}, this), 0, 1);
    looks->addWidget(RadioBox(QStringLiteral("文本上下对齐"), {TopRadio, MiddleRadio}, this), 1, 0);
    auto *display = new QGroupBox(QStringLiteral("文本显示"), this);
    auto *displayLayout = new QHBoxLayout(display);
    for (QCheckBox *check : {MultiLineCheck, EllipsisCheck, HiddenCheck})
        displayLayout->addWidget(check);
    looks->addWidget(display, 1, 1);
    auto *font = new QGroupBox(QStringLiteral("文字字体"), this);
    (new QHBoxLayout(font))->addWidget(FontButton);
    // The font box spans both rows in column 2, beside the four option boxes.
    looks->addWidget(font, 0, 2, 2, 1);

    auto *source = new QGroupBox(QStringLiteral("数据源"), this);
    auto *sourceLayout = new QGridLayout(source);
    sourceLayout->addWidget(new QLabel(QStringLiteral("数据源命令:"), this), 0, 0, Qt::AlignTop);
    sourceLayout->addWidget(DataSqlEdit, 0, 1);
    sourceLayout->addWidget(new QLabel(QStringLiteral("数据源参数:"), this), 1, 0, Qt::AlignTop);
    sourceLayout->addWidget(ParametersEdit, 1, 1);

    auto *messages = new QGroupBox(QStringLiteral("当文本改变时,发送如下消息:"), this);
    (new QVBoxLayout(messages))->addWidget(Messages);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(looks);
    layout->addWidget(source);
    layout->addWidget(messages, 1);
    AddOkCancel(layout, QStringLiteral("应用"), QStringLiteral("退出"));
    resize(600, 620);
}

bool CStaticPropertyDlg::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only observed: it is still handed to the base filter and is never consumed, so
    // the box loses focus normally.
    if (watched == DataSqlEdit && event->type() == QEvent::FocusOut)
        OnDataSqlKillFocus();
    return CDesignerDialog::eventFilter(watched, event);
}

void CStaticPropertyDlg::OnInitDialog()
{
    if (!Static)
        return;
    NameEdit->setText(Static->ControlName());
    TextEdit->setText(Static->Caption);
    DataSqlEdit->setPlainText(Static->DataSQL);
    // Str4 holds the parameter list and Int4 the role position. WriteStaticDesign stores them in
    // string slot 4 and integer slot 5.
    ParametersEdit->setPlainText(Static->Str4);
    SelectPreset(Roles, Static->Int4);
    (Static->Sunken ? SunkenRadio : FlatRadio)->setChecked(true);
    QRadioButton *const horizontal[] = {LeftRadio, CenterRadio, RightRadio};
    // An Alignment outside 0 to 2 checks no horizontal button. OnOK then keeps the stored value,
    // so a 5 stays 5.
    if (Static->Alignment >= 0 && Static->Alignment <= 2)
        horizontal[Static->Alignment]->setChecked(true);
    (Static->Ext0 ? TopRadio : MiddleRadio)->setChecked(true);
    MultiLineCheck->setChecked(Static->MultiLine != 0);
    EllipsisCheck->setChecked(Static->EndEllipsis != 0);
    HiddenCheck->setChecked(Static->Hidden != 0);
    Messages->Load(Static->MessageQueue);
}

void CStaticPropertyDlg::OnDataSqlKillFocus()
{
    // The parameter list is rebuilt from the whole statement each time, so names that no longer
    // appear drop out.
    ParametersEdit->setPlainText(CollectParamNames(DataSqlEdit->toPlainText()));
}

void CStaticPropertyDlg::OnFont()
{
    if (!Static)
        return;
    LOGFONTW chosen;
    quint32 color = 0;
    // chosen and color are used only when the chooser reports success. A cancelled chooser changes
    // nothing and leaves FontChanged as it was.
    if (!ChooseFontAndColor(this, Static->Font, &chosen, &color))
        return;
    // The font reaches the static here rather than in OnOK. FontChanged lets the opener save it
    // even if "退出" closes the dialog.
    Static->SetLogFontAndColor(chosen, color);
    FontChanged = true;
}

void CStaticPropertyDlg::OnOK()
{
    // Only the name is required. The caption, statement and message list may all be empty.
    if (!PassChecks(this, {{NameEdit->text().isEmpty(), QStringLiteral("控件名称不能为空")}}))
        return;
    if (Static) {
        Static->SetControlName(NameEdit->text());
        Static->Caption = TextEdit->text();
        // The canvas shows the text as the running static shows a value, without
        // sending the static's messages to the panel being designed.
        Static->setText(WithSystemDecimals(Static->Caption));
        Static->DataSQL = DataSqlEdit->toPlainText();
        Static->Str4 = ParametersEdit->toPlainText();
        Static->Int4 = PresetCode(Roles);
        // Sunken becomes 1 whenever flat is not checked, including when neither radio is checked.
        Static->Sunken = FlatRadio->isChecked() ? 0 : 1;
        if (LeftRadio->isChecked())
            Static->Alignment = 0;
        else if (CenterRadio->isChecked())
            Static->Alignment = 1;
        else if (RightRadio->isChecked())
            Static->Alignment = 2;
        // In the same way, Ext0 becomes 1 (top) unless middle is checked. An unset pair therefore
        // turns into top.
        Static->Ext0 = MiddleRadio->isChecked() ? 0 : 1;
        Static->MultiLine = MultiLineCheck->isChecked() ? 1 : 0;
        Static->EndEllipsis = EllipsisCheck->isChecked() ? 1 : 0;
        Static->Hidden = HiddenCheck->isChecked() ? 1 : 0;
        Static->MessageQueue = Messages->StoredText();
        // ApplyLook runs after every member is set, so the canvas shows the new border, alignment
        // and flags together.
        Static->ApplyLook();
    }
    accept();
}

void WriteStaticDesign(const CStaticCh &text, CDlgFile &record)
{
    record.Integer(5) = text.Int4;
    record.Integer(6) = text.Sunken;
    record.Integer(8) = text.Alignment;
    record.Trailing(1) = text.Ext0;
    record.Trailing(2) = text.EndEllipsis;
    record.Trailing(3) = text.MultiLine;
    record.Trailing(4) = text.Hidden;
    record.String(1) = text.ControlName();
    record.String(2) = text.Caption;
    record.String(3) = text.DataSQL;
    record.String(4) = text.Str4;
    record.String(5) = text.MessageQueue;
    // The font goes to the record's own font field through CopyFontAndColor rather than to a
    // numbered slot.
    CopyFontAndColor(text.Font, record.Font);
}

int OpenStaticProperty(CDlgView &canvas, QWidget *control)
{
    // The function returns -1 for a control that is not a static, 1 after "应用" and 0 otherwise.
    auto *text = dynamic_cast<CStaticCh *>(control);
    if (!text)
        return -1;
    CStaticPropertyDlg dialog(&canvas);
    dialog.Static = text;
    dialog.Canvas = &canvas;
    const bool applied = dialog.exec() == QDialog::Accepted;
    // The record is looked up after the dialog closes. A static without a record still returns 1
    // after "应用", but nothing is written.
    CDlgFile *record = canvas.Designs.RecordOf(text);
    if (applied) {
        if (record)
            WriteStaticDesign(*text, *record);
        return 1;
    }
    // A font chosen stays with the static whatever closed the dialog, and so in the
    // design.
    if (dialog.FontChanged) {
        if (record)
            CopyFontAndColor(text->Font, record->Font);
        // Modified is set even when there is no record, because the static itself now shows a
        // different font.
        canvas.Modified = 1;
    }
    return 0;
}
