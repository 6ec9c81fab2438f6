/*
 * Builds the command button's property dialog and writes a button's members into its design
 * record. HotKeyNameTable gives the hot-key names in list order with their codes, and the
 * constructor fills the combos from it and lays out the fields. OnInitDialog copies the button
 * into the fields, and OnOK copies them back, applies the design and a chosen icon, then stores
 * the message and verification lists. SelectHotKeyName and GetHotKeyCode share storedHotKey_ and
 * storedHotKeyIndex_, so a code that has no list name survives the dialog unchanged.
 */
#include "designer/properties/button_property.h"

#include "designer/dlg_view.h"
#include "designer/editors/button_message_edit.h"
#include "designer/editors/item_list_editor.h"

#include "controls/wb_button.h"

#include "core/dlg_file.h"
#include "core/fill_panel_combo.h"
#include "core/icon_file.h"
#include "platform/control_id.h"
#include "platform/file_dialog.h"
#include "platform/virtual_keys.h"

#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Virtual-key codes of the names that are not a letter or a digit.
enum : int { VK_DECIMAL = 110, VK_OEM_PERIOD = 190 };

// The order here is the combo's index order, which GetHotKeyCode maps back to a code. Index 0 is
// none (-1), then A to Z and 0 to 9 by their character codes (so "A" gives 65), then the named
// keys.
QList<HotKeyName> BuildHotKeyNames()
{
    QList<HotKeyName> names{{QStringLiteral("无"), -1}};
    for (char c = 'A'; c <= 'Z'; ++c)
        names.append({QString(QChar(c)), c});
    for (char c = '0'; c <= '9'; ++c)
        names.append({QString(QChar(c)), c});
    names.append({
        {QStringLiteral("."), VK_DECIMAL},
        {QStringLiteral("="), 187},
        {QStringLiteral("+"), 107},
        {QStringLiteral("-"), 109},
        {QStringLiteral("*"), 106},
        {QStringLiteral("/"), 111},
        {QStringLiteral("Enter"), 13},
        {QStringLiteral("BackSpace"), 8},
        {QStringLiteral("Up"), 38},
        {QStringLiteral("Down"), 40},
        {QStringLiteral("Left"), 37},
        {QStringLiteral("Right"), 39},
        {QStringLiteral("Insert"), 45},
        {QStringLiteral("Delete"), 46},
        {QStringLiteral("Home"), 36},
        {QStringLiteral("End"), 35},
        {QString(), -1},
        {QStringLiteral("Esc"), 27},
    });
    return names;
}

} // namespace

const QList<HotKeyName> &HotKeyNameTable()
{
    // Built once on first use and then shared, so the combo entries and every code lookup use the
    // same order.
    static const QList<HotKeyName> names = BuildHotKeyNames();
    return names;
}

CButtonProperty::CButtonProperty(QWidget *parent)
    : CDesignerDialog(parent)
    , NameEdit(platform::withControlId(new QLineEdit(this), IDC_NAME))
    , CaptionEdit(platform::withControlId(new QLineEdit(this), IDC_CAPTION))
    , CommandEdit(platform::withControlId(new QPlainTextEdit(this), IDC_COMMAND))
    , SuccessTipEdit(platform::withControlId(new QLineEdit(this), IDC_SUCCESS_TIP))
    , FailureTipEdit(platform::withControlId(new QLineEdit(this), IDC_FAILURE_TIP))
    , TooltipEdit(platform::withControlId(new QLineEdit(this), IDC_TOOLTIP))
    , IconPositions(platform::withControlId(new QComboBox(this), IDC_ICON_POSITION))
    , ButtonTypes(platform::withControlId(new QComboBox(this), IDC_BUTTON_TYPE))
    , HotKeys(platform::withControlId(new QComboBox(this), IDC_HOT_KEY))
    , ParameterPanels(platform::withControlId(new QComboBox(this), IDC_PARAMETER_PANEL))
    , PickIcon(platform::withControlId(new QPushButton(QStringLiteral("选择图标..."), this), IDC_PICK_ICON))
    // The opener sets the canvas after construction: the editor reads it when it runs.
    , Messages(new ItemListEditor(
          ButtonMessageListForm(),
          [this](QStringList &row, QWidget *owner) { return EditButtonMessageRow(Canvas, row, owner); }, this))
    , Verifications(NewButtonVerificationList(this))
{
    setWindowTitle(QStringLiteral("Button属性设置"));
    IconPositions->addItems({QStringLiteral("图标在左"), QStringLiteral("图标在上"), QStringLiteral("图标在右")});
    ButtonTypes->addItems({QStringLiteral("标准"), QStringLiteral("平铺")});
    for (const HotKeyName &key : HotKeyNameTable())
        HotKeys->addItem(key.Name);
    // Nothing is selected until OnInitDialog picks the button's values; a dialog opened without a
    // button keeps these combos empty.
    for (QComboBox *combo : {IconPositions, ButtonTypes, HotKeys})
        combo->setCurrentIndex(-1);
    // Tab moves the focus out of the command text instead of typing a tab.
    CommandEdit->setTabChangesFocus(true);
    CommandEdit->setFixedHeight(56);
    // Not auto-default, so the icon picker does not become the default button when it has focus.
    PickIcon->setAutoDefault(false);

    auto *fields = new QGridLayout;
    // Puts the label in `column` and its field to the right of it, spanning `span` columns;
    // columns 1 and 3 are the ones that stretch.
    const auto add = [&](int row, int column, const QString &label, QWidget *field, int span = 1) {
        fields->addWidget(new QLabel(label, this), row, column);
        fields->addWidget(field, row, column + 1, 1, span);
    };
    add(0, 0, QStringLiteral("控件名称"), NameEdit);
    add(0, 2, QStringLiteral("显示标题"), CaptionEdit);
    add(1, 0, QStringLiteral("图标位置"), IconPositions);
    add(1, 2, QStringLiteral("按钮类型"), ButtonTypes);
    add(2, 0, QStringLiteral("快捷键"), HotKeys);
    add(2, 2, QStringLiteral("参数窗口ID"), ParameterPanels);
    add(3, 0, QStringLiteral("提示信息"), TooltipEdit);
    fields->addWidget(PickIcon, 3, 3);
    add(4, 0, QStringLiteral("命令语句"), CommandEdit, 3);
    add(5, 0, QStringLiteral("成功后提示"), SuccessTipEdit);
    add(5, 2, QStringLiteral("失败后提示"), FailureTipEdit);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);

    const auto box = [this](const QString &title, ItemListEditor *list, int listId, int addId, int editId,
                            int deleteId) {
        // The list editor gets its list and button ids before it is wrapped in a titled group.
        list->SetControlIds(listId, addId, editId, deleteId);
        auto *group = new QGroupBox(title, this);
        auto *inside = new QVBoxLayout(group);
        inside->addWidget(list);
        return group;
    };
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(box(QStringLiteral("功能成功完成后发送消息"), Messages, IDC_MESSAGES, IDC_MESSAGE_ADD,
                          IDC_MESSAGE_EDIT, IDC_MESSAGE_DELETE));
    layout->addWidget(box(QStringLiteral("执行前验证"), Verifications, IDC_VERIFICATIONS, IDC_VERIFICATION_ADD,
                          IDC_VERIFICATION_EDIT, IDC_VERIFICATION_DELETE));
    AddOkCancel(layout, QStringLiteral("应用"), QStringLiteral("退出"));
    resize(560, 600);

    connect(PickIcon, &QPushButton::clicked, this, [this] { OnPickIcon(); });
}

void CButtonProperty::OnInitDialog()
{
    // The panel combo is filled even when there is no button; with no canvas, -1 is passed as the
    // node.
    FillPanelCombo(ParameterPanels, Canvas ? Canvas->NodeId : -1);
    if (!Button)
        return;
    NameEdit->setText(Button->ControlName());
    CaptionEdit->setText(Button->Caption);
    CommandEdit->setPlainText(Button->DataSQL);
    SuccessTipEdit->setText(Button->AfterSuccessTip);
    FailureTipEdit->setText(Button->AfterLoseTip);
    TooltipEdit->setText(Button->ToolTip);
    // The panel stored, by its whole text (one panel's text may begin another's);
    // a button without one has the empty first entry, one whose panel is gone
    // keeps it.
    SelectStoredText(ParameterPanels, Button->ParWndID);
    SelectPreset(IconPositions, Button->IconPosition);
    SelectPreset(ButtonTypes, Button->ButtonType);
    SelectHotKeyName(Button->HotKey);
    Messages->Load(Button->MessageQueue);
    Verifications->Load(Button->BeforeVerify);
}

// Example: code 190 selects the "." entry (code 110) and remembers that entry's index.
// GetHotKeyCode then gives back 190, not 110, for as long as that index is selected.
void CButtonProperty::SelectHotKeyName(int code)
{
    // Both keys are shown as "."; the stored one stays until another is chosen.
    const int shown = code == VK_OEM_PERIOD ? VK_DECIMAL : code;
    storedHotKey_ = code;
    const QList<HotKeyName> &names = HotKeyNameTable();
    for (int i = 0; i < names.size(); ++i) {
        if (names[i].Code == shown) {
            // Clearing the placeholder drops a key name left there by an earlier unlisted code.
            HotKeys->setPlaceholderText(QString());
            HotKeys->setCurrentIndex(i);
            storedHotKeyIndex_ = i;
            return;
        }
    }
    // A key the list has no name for (F1 to F12, which the panel registers too)
    // is shown by its own name and stays the button's until another is chosen.
    const QString name = QKeySequence(platform::qtKeyForVirtualKey(code)).toString();
    HotKeys->setPlaceholderText(name.isEmpty() ? QString::number(code) : name);
    HotKeys->setCurrentIndex(-1);
    storedHotKeyIndex_ = -1;
}

int CButtonProperty::GetHotKeyCode() const
{
    const int index = HotKeys->currentIndex();
    // The stored code wins whenever the selected index is the one SelectHotKeyName chose,
    // including -1 for an unlisted code. Any other index maps through the table, and an
    // out-of-range index gives -1.
    if (index == storedHotKeyIndex_)
        return storedHotKey_;
    const QList<HotKeyName> &names = HotKeyNameTable();
    return index >= 0 && index < names.size() ? names[index].Code : -1;
}

void CButtonProperty::OnPickIcon()
{
    // Cleared first, so cancelling the file dialog or a failed read leaves no earlier choice to
    // apply.
    IconBytes.clear();
    platform::FileDialogRequest request;
    request.parent = this;
    request.filter = QStringLiteral("icon Files (*.icon)|*.ico||");
    request.initialFolder = platform::pictureFolder();
    const QString path = platform::chooseFile(request);
    if (path.isEmpty())
        return;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        IconBytes = file.readAll();
}

void CButtonProperty::OnOK()
{
    // Without a button, "应用" only closes the dialog.
    if (!Button) {
        accept();
        return;
    }
    Button->SetControlName(NameEdit->text());
    Button->Caption = CaptionEdit->text();
    Button->DataSQL = CommandEdit->toPlainText();
    Button->AfterSuccessTip = SuccessTipEdit->text();
    Button->AfterLoseTip = FailureTipEdit->text();
    Button->ToolTip = TooltipEdit->text();
    Button->ParWndID = StoredComboText(ParameterPanels);
    Button->IconPosition = PresetCode(IconPositions);
    Button->ButtonType = PresetCode(ButtonTypes);
    Button->HotKey = GetHotKeyCode();
    // IconApplied is set only when bytes were chosen. It records whether they became the button's
    // icon, and WriteButtonDesign stores bytes only when it is given them.
    if (!IconBytes.isEmpty()) {
        // Bytes that hold no icon leave the button's icon as it was.
        const QIcon icon = LoadIconFile(IconBytes);
        IconApplied = !icon.isNull();
        if (IconApplied)
            Button->SetIcon(icon);
    }
    // Visible members are applied once all the field values are in; the two list texts are stored
    // after that.
    Button->ApplyDesign();
    Button->MessageQueue = Messages->StoredText();
    Button->BeforeVerify = Verifications->StoredText();
    accept();
}

// Integer 5 takes the button's Page. The icon block is written only for non-empty bytes; otherwise
// the record keeps the icon it already had.
void WriteButtonDesign(const CWBButton &button, CDlgFile &record, const QByteArray &appliedIcon)
{
    record.Integer(5) = button.Page;
    record.Integer(6) = button.IconPosition;
    record.Integer(7) = button.ButtonType;
    record.Integer(8) = button.HotKey;
    record.String(1) = button.ControlName();
    record.String(2) = button.Caption;
    record.String(3) = button.DataSQL;
    record.String(4) = button.ParWndID;
    record.String(5) = button.BeforeVerify;
    record.String(6) = button.AfterSuccessTip;
    record.String(7) = button.AfterLoseTip;
    record.String(8) = button.MessageQueue;
    record.String(9) = button.ToolTip;
    if (!appliedIcon.isEmpty())
        record.Data1 = appliedIcon;
}
