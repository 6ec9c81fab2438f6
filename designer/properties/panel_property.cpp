/*
 * Edits the properties of the panel being designed and writes them into that panel. The
 * constructor builds every widget and the arrangement but reads neither Canvas nor Panel. The
 * opener sets both before exec, as OpenPanelProperty does. OnInitDialog fills the choice lists
 * (offered window types, parameter panels, bindable detail grids) and then shows the panel's
 * stored values. While the dialog runs, a type change re-arranges it through ApplyLayout, and
 * leaving a changed command rebuilds the key and numbering field lists. OnOK checks the values,
 * asks about missing ones and writes them into Panel; trigger, workflow and short-message rules
 * are saved by their own editors.
 */
#include "designer/properties/panel_property.h"

#include "designer/design_columns.h"
#include "designer/designed_panel.h"
#include "designer/dlg_view.h"
#include "designer/editors/field_cal.h"
#include "designer/editors/item_list_editor.h"
#include "designer/editors/message_edit.h"
#include "designer/editors/sql_verify_dlg.h"
#include "designer/editors/trigger_dlg.h"
#include "designer/rule_editors.h"

#include "runtime/control_type_code.h"

#include "core/dlg_file.h"
#include "core/fill_panel_combo.h"
#include "platform/db/ado_types.h"
#include "platform/message_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QVBoxLayout>

namespace {

// OnInitDialog finds the stored type by this caption, so each type needs a caption of its own; an
// unknown type gets no caption and is never matched.
QString WindowTypeName(int type)
{
    switch (type) {
    case kDataWindow: return QStringLiteral("数据操作窗口");
    case kCollectionWindow: return QStringLiteral("数据采集窗口");
    case kHiddenWindow: return QStringLiteral("隐藏操作窗口");
    default: return QString();
    }
}

// Types 2 and 5 keep a data source; OnOK clears the data values for any other type.
bool IsDataWindow(int type)
{
    return type == kDataWindow || type == kHiddenWindow;
}

// Column types of the automatic number list (the key list takes integers).
bool IsTextType(int type)
{
    return type == 129 || type == 130 || (type >= 200 && type <= 203);
}

// Leaving the data source command box, as a focus change.
class FocusLeaveFilter : public QObject {
public:
    // The filter is owned by its parent, and left_ runs on every focus-out of each object it is
    // installed on.
    FocusLeaveFilter(QObject *parent, std::function<void()> left) : QObject(parent), left_(std::move(left)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusOut)
            left_();
        // The event is passed on, not consumed, so the watched box still loses focus as usual.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> left_;
};

} // namespace

// For instance, a new node under a data window (parent 2) is offered only the collection window,
// preselected. A collection window itself may become hidden but has no preselection (-1), so the
// type box starts empty unless the stored type is found.
OfferedWindowTypes OfferWindowTypes(int nodeType, int parentNodeType)
{
    switch (nodeType) {
    case 0:
    case 1:
        // A node without a design yet: what its parent makes of it.
        if (parentNodeType == 0 || parentNodeType == 1)
            return {{kDataWindow, kHiddenWindow}, kDataWindow};
        if (parentNodeType == kDataWindow || parentNodeType == kHiddenWindow)
            return {{kCollectionWindow}, kCollectionWindow};
        // Under any other parent nothing is offered; the type stays -1 and OnOK refuses to apply.
        return {};
    case kDataWindow: return {{kDataWindow, kHiddenWindow}, kDataWindow};
    case kCollectionWindow: return {{kCollectionWindow, kHiddenWindow}, -1};
    case kHiddenWindow: return {{kHiddenWindow, kDataWindow}, kHiddenWindow};
    // An unknown node type, including the -1 used without a canvas, is offered nothing.
    default: return {};
    }
}

CDlgProperty::CDlgProperty(QWidget *parent)
    : CDesignerDialog(parent)
    , NameEdit(new QLineEdit(this))
    , TitleEdit(new QLineEdit(this))
    , WindowTypes(new QComboBox(this))
    , DataAssignment(new QComboBox(this))
    , CommandLabel(new QLabel(QStringLiteral("数据源命令"), this))
    , CommandEdit(new QPlainTextEdit(this))
    , TableEdit(new QLineEdit(this))
    , KeyFields(new QComboBox(this))
    , ParameterPanels(new QComboBox(this))
    , AutoFields(new QComboBox(this))
    , RuleEdit(new QPlainTextEdit(this))
    , ChildTables(new QListWidget(this))
    , ReadOnly(new QCheckBox(QStringLiteral("只读"), this))
    , NoAdd(new QCheckBox(QStringLiteral("禁止增加"), this))
    , NoDelete(new QCheckBox(QStringLiteral("禁止删除"), this))
    , Levelled(new QCheckBox(QStringLiteral("数据分级"), this))
    , EnterOk(new QCheckBox(QStringLiteral("EnterOk"), this))
    , DisplayTypes(new QComboBox(this))
    , WorkflowButton(new QPushButton(QStringLiteral("工作流"), this))
    , SmsButton(new QPushButton(QStringLiteral("短信触发器"), this))
    // The lists read the canvas when their editors run, after the opener set it.
    , Verifications(NewVerificationList(this))
    , Triggers(new CTriggerList(RulesOwner{}, this))
    , FieldCalculations(new ItemListEditor(
          CalculationListForm(),
          [this](QStringList &row, QWidget *owner) { return EditCalculationRow(Canvas, row, owner); }, this))
    , InitialMessages(new ItemListEditor(
          MessageListForm(), [this](QStringList &row, QWidget *owner) { return EditMessageRow(Canvas, row, owner); },
          this))
    , InitialCalculations(new ItemListEditor(
          CalculationListForm(),
          [this](QStringList &row, QWidget *owner) { return EditCalculationRow(Canvas, row, owner); }, this))
{
    // Only widgets and the arrangement are made here; Canvas and Panel are read later, once the
    // opener has set them.
    setWindowTitle(QStringLiteral("对话框属性设置"));
    DataAssignment->addItems({QStringLiteral("当前子控件"), QStringLiteral("所有子控件")});
    DisplayTypes->addItems({QStringLiteral("视图显示"), QStringLiteral("对话框显示")});
    // No entry is chosen at first; a combo with items would otherwise show its first one as if it
    // were stored.
    for (QComboBox *combo : {DataAssignment, DisplayTypes, KeyFields, AutoFields})
        combo->setCurrentIndex(-1);
    // Tab moves focus instead of typing a tab, so tabbing out of the command box also reaches the
    // focus-out filter.
    CommandEdit->setTabChangesFocus(true);
    RuleEdit->setTabChangesFocus(true);
    RuleEdit->setFixedHeight(48);
    // These buttons are not auto-default, so pressing Enter in a field does not open a rule
    // editor.
    for (QPushButton *button : {WorkflowButton, SmsButton})
        button->setAutoDefault(false);

    // The panel's name, title and type over everything else.
    auto *head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("对话框名称"), this), 0, 0);
    head->addWidget(NameEdit, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("窗口标题"), this), 0, 2);
    head->addWidget(TitleEdit, 0, 3);
    head->addWidget(new QLabel(QStringLiteral("对话框作为"), this), 1, 0);
    head->addWidget(WindowTypes, 1, 1);
    // The assignment and display parts are wrapped in widgets so that ApplyLayout can hide each
    // label together with its combo.
    assignmentPart_ = new QWidget(this);
    auto *assignment = new QHBoxLayout(assignmentPart_);
    assignment->setContentsMargins(0, 0, 0, 0);
    assignment->addWidget(new QLabel(QStringLiteral("主表数据分配给"), assignmentPart_));
    assignment->addWidget(DataAssignment, 1);
    head->addWidget(assignmentPart_, 1, 2, 1, 2);
    displayPart_ = new QWidget(this);
    auto *display = new QHBoxLayout(displayPart_);
    display->setContentsMargins(0, 0, 0, 0);
    display->addWidget(new QLabel(QStringLiteral("显示类型:"), displayPart_));
    display->addWidget(DisplayTypes, 1);
    head->addWidget(displayPart_, 2, 2, 1, 2);
    // EnterOk shares the row with the display part; ApplyLayout shows only one of the two,
    // depending on the type.
    head->addWidget(EnterOk, 2, 1);
    head->setColumnStretch(1, 1);
    head->setColumnStretch(3, 1);

    // The data part: source, key, numbering, detail grids, rights and rules.
    dataPart_ = new QWidget(this);
    auto *data = new QVBoxLayout(dataPart_);
    data->setContentsMargins(0, 0, 0, 0);
    auto *sourceBox = new QGroupBox(QStringLiteral("数据源"), dataPart_);
    auto *source = new QGridLayout(sourceBox);
    source->addWidget(CommandLabel, 0, 0, 1, 2);
    source->addWidget(CommandEdit, 1, 0, 1, 2);
    const auto field = [&](int row, const QString &label, QWidget *widget) {
        source->addWidget(new QLabel(label, sourceBox), row, 0);
        source->addWidget(widget, row, 1);
    };
    field(2, QStringLiteral("数据源表"), TableEdit);
    field(3, QStringLiteral("数据源主键"), KeyFields);
    field(4, QStringLiteral("参数窗口ID"), ParameterPanels);
    field(5, QStringLiteral("自定编号字段"), AutoFields);
    field(6, QStringLiteral("编号规则SQL"), RuleEdit);
    source->setColumnStretch(1, 1);
    data->addWidget(sourceBox, 1);
    ChildTables->setFixedHeight(70);
    data->addWidget(FramedWidget(QStringLiteral("从表绑定"), ChildTables, dataPart_, 6));
    auto *rights = new QGroupBox(QStringLiteral("强制权限控制"), dataPart_);
    auto *rightsRow = new QHBoxLayout(rights);
    for (QCheckBox *check : {ReadOnly, NoAdd, NoDelete})
        rightsRow->addWidget(check);
    auto *flags = new QHBoxLayout;
    flags->addWidget(rights, 1);
    flags->addWidget(Levelled);
    data->addLayout(flags);
    auto *rules = new QHBoxLayout;
    rules->addWidget(WorkflowButton);
    rules->addWidget(SmsButton);
    rules->addStretch();
    data->addLayout(rules);

    // The lists beside it.
    auto *lists = new QGridLayout;
    // These two boxes are kept as members because ApplyLayout hides them for a collection window,
    // along with the data part.
    verificationBox_ = FramedWidget(QStringLiteral("操作前验证"), Verifications, this, 6);
    triggerBox_ = FramedWidget(QStringLiteral("触发器"), Triggers, this, 6);
    lists->addWidget(verificationBox_, 0, 0);
    lists->addWidget(triggerBox_, 0, 1);
    lists->addWidget(FramedWidget(QStringLiteral("字段计算"), FieldCalculations, this, 6), 1, 0);
    lists->addWidget(FramedWidget(QStringLiteral("初始消息"), InitialMessages, this, 6), 1, 1);
    lists->addWidget(FramedWidget(QStringLiteral("初始计算"), InitialCalculations, this, 6), 2, 0, 1, 2);

    auto *body = new QHBoxLayout;
    // The data part and the lists share the width 2 to 3.
    body->addWidget(dataPart_, 2);
    body->addLayout(lists, 3);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addLayout(body, 1);
    AddOkCancel(layout, QStringLiteral("应用"), QStringLiteral("退出"));
    resize(980, 700);

    // A type change re-arranges the dialog at once; OnInitDialog blocks this signal while filling
    // the box and applies the arrangement itself at the end.
    connect(WindowTypes, &QComboBox::currentIndexChanged, this, [this] { ApplyLayout(SelectedWindowType()); });
    // Any edit sets the flag, including setPlainText in OnInitDialog, which clears it again when
    // it finishes.
    connect(CommandEdit, &QPlainTextEdit::textChanged, this, [this] { CommandChanged = true; });
    // The filter is parented to the dialog and is deleted along with it.
    CommandEdit->installEventFilter(new FocusLeaveFilter(this, [this] { OnCommandLeft(); }));
    connect(WorkflowButton, &QPushButton::clicked, this, [this] { OnWorkflow(); });
    connect(SmsButton, &QPushButton::clicked, this, [this] { OnSmsTrigger(); });
}

int CDlgProperty::SelectedWindowType() const
{
    const int index = WindowTypes->currentIndex();
    // The type comes from the item's data rather than its index, because the offered list differs
    // from node to node.
    return index < 0 ? -1 : WindowTypes->itemData(index).toInt();
}

void CDlgProperty::ApplyLayout(int windowType)
{
    if (windowType < 0)
        return; // no type: the arrangement stays as it was made
    // Only the collection window hides the data parts; type 2, type 5 and any other type show
    // them.
    const bool dataWindow = windowType != kCollectionWindow;
    for (QWidget *part : {dataPart_, assignmentPart_, displayPart_, static_cast<QWidget *>(verificationBox_),
                          static_cast<QWidget *>(triggerBox_)})
        part->setVisible(dataWindow);
    EnterOk->setVisible(!dataWindow);
    if (dataWindow)
        CommandLabel->setText(QStringLiteral("数据源命令"));
    // After the parts change visibility the dialog is re-centred on its screen; before it is
    // shown, nothing moves.
    if (isVisible() && screen())
        move(screen()->availableGeometry().center() - rect().center());
}

void CDlgProperty::BuildFieldLists()
{
    // Both lists are refilled from the columns RequestQueryColumns reports for the command; an
    // empty command leaves both empty.
    KeyFields->clear();
    AutoFields->clear();
    const QString command = CommandEdit->toPlainText();
    if (!command.isEmpty()) {
        for (const DesignColumn &column : RequestQueryColumns(command)) {
            // An integer column goes only to the key list, so no column appears in both lists; a
            // column of neither kind is left out.
            if (platform::db::ado::IsIntegerType(column.Type))
                KeyFields->addItem(column.Name);
            else if (IsTextType(column.Type))
                AutoFields->addItem(column.Name);
        }
    }
    // No entry is chosen until the stored values are matched below.
    KeyFields->setCurrentIndex(-1);
    AutoFields->setCurrentIndex(-1);
    if (Panel) {
        // Fields the command does not list (or a command that cannot be read)
        // keep the stored ones until others are chosen.
        SelectStoredText(KeyFields, Panel->DataKeyField);
        SelectStoredText(AutoFields, Panel->AutoField);
    }
}

void CDlgProperty::OnInitDialog()
{
    // Without a canvas there is no node, and OfferWindowTypes(-1, -1) offers no type.
    const int nodeId = Canvas ? Canvas->NodeId : -1;
    // The types a node may become follow its own type and its parent's.
    const OfferedWindowTypes offered = OfferWindowTypes(Canvas ? Canvas->OpenerNodeType : -1,
                                                         Canvas ? Canvas->NewNodeKind : -1);
    {
        // With the signal blocked, filling the box runs ApplyLayout for no item; the arrangement
        // is applied once at the end.
        const QSignalBlocker quiet(WindowTypes);
        for (int type : offered.Types)
            WindowTypes->addItem(WindowTypeName(type), type);
        // A preselection the list does not hold, such as -1, gives index -1 and leaves no type
        // chosen.
        WindowTypes->setCurrentIndex(int(offered.Types.indexOf(offered.Preselected)));
    }
    FillPanelCombo(ParameterPanels, nodeId);
    if (Canvas) {
        // Detail grids may be bound to the panel.
        for (const KeyValueItem &item : Canvas->Controls) {
            // Only grid controls with a value are considered; the rest of the canvas's controls
            // are skipped.
            if (!item.Value || GetControlTypeCode(item.Value) != CONTROL_GRID)
                continue;
            CDlgFile *record = Canvas->Designs.RecordOf(item.Value);
            // A grid is listed, unticked, only when its design record exists and has a nonzero
            // Integer(8); ShowChildTables ticks the bound ones later.
            if (record && record->Integer(8) != 0) {
                auto *entry = new QListWidgetItem(item.Name, ChildTables);
                entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
                entry->setCheckState(Qt::Unchecked);
            }
        }
    }
    if (Panel) {
        NameEdit->setText(Panel->Name);
        TitleEdit->setText(Panel->windowTitle());
        {
            const QSignalBlocker quiet(WindowTypes);
            // A stored type that is not among the offered ones keeps the preselection.
            const int stored = WindowTypes->findText(WindowTypeName(Panel->NodeType));
            if (stored >= 0)
                WindowTypes->setCurrentIndex(stored);
        }
        SelectPreset(DataAssignment, Panel->DesignI5);
        CommandEdit->setPlainText(Panel->SQLText);
        TableEdit->setText(Panel->DataList);
        // The key and numbering lists are built only for a data or hidden window; for a collection
        // window they stay empty.
        if (IsDataWindow(SelectedWindowType()))
            BuildFieldLists();
        // The parameter panel combo was filled above, so the stored ID can find its entry here.
        SelectStoredText(ParameterPanels, Panel->ParWndID);
        RuleEdit->setPlainText(Panel->AutoFieldRegulation);
        // This runs after the grids are listed, so a stored name matches an existing entry before
        // a new one is added.
        ShowChildTables(Panel->ChildTable);
        ReadOnly->setChecked(Panel->ROnly != 0);
        NoAdd->setChecked(Panel->NoAdd != 0);
        NoDelete->setChecked(Panel->NoDelete != 0);
        Levelled->setChecked(Panel->IsLevel != 0);
        EnterOk->setChecked(Panel->EnterOk != 0);
        SelectPreset(DisplayTypes, Panel->ShowType);
        Verifications->Load(Panel->SqlVerify);
        FieldCalculations->Load(Panel->FieldCalText);
        InitialMessages->Load(Panel->InitMsgQueue);
        InitialCalculations->Load(Panel->InitCalText);
        Triggers->SetOwner(RulesOwnerOn(Canvas, Panel, Panel->Name));
        Triggers->Load();
    }
    // The arrangement is applied once, for whatever type is chosen now.
    ApplyLayout(SelectedWindowType());
    // The flag is cleared last, because setPlainText above counted as an edit.
    CommandChanged = false;
}

void CDlgProperty::OnCommandLeft()
{
    const int type = SelectedWindowType();
    // Without a type there is no way to decide what the command feeds, so the user is only warned.
    if (type < 0) {
        platform::messageBox(this, QStringLiteral("窗口类型没有选择"), QStringLiteral("警告"),
                             platform::MB_OK | platform::MB_ICONWARNING);
        return;
    }
    // Only a changed command of type 2 rebuilds here, and a hidden window's lists are not rebuilt.
    // CommandChanged is not cleared, so every later focus-out rebuilds again.
    if (type == kDataWindow && CommandChanged) {
        BuildFieldLists();
        // The chosen parameter panel is taken before the combo is refilled and then chosen again
        // by its text.
        const QString panel = StoredComboText(ParameterPanels);
        FillPanelCombo(ParameterPanels, Canvas ? Canvas->NodeId : -1);
        SelectStoredText(ParameterPanels, panel);
    }
}

void CDlgProperty::OnWorkflow()
{
    // Nothing happens without a panel.
    if (Panel)
        RunWorkflowEditor(this, RulesOwnerOn(Canvas, Panel, Panel->Name));
}

void CDlgProperty::OnSmsTrigger()
{
    // The editor gets the panel's stored table, not the text now in the table box.
    if (Panel)
        RunSmsTriggerEditor(this, RulesOwnerOn(Canvas, Panel, Panel->Name), Panel->DataList);
}

void CDlgProperty::OnOK()
{
    const int type = SelectedWindowType();
    const QString name = NameEdit->text();
    // Type and name are both required; failing either keeps the dialog open with nothing written.
    if (!PassChecks(this, {{type < 0, QStringLiteral("对话框类型不能为空")},
                           {name.isEmpty(), QStringLiteral("控件名称不能为空")}}))
        return;
    if (!Panel) {
        // Without a panel there is nothing to write, so the dialog closes as applied.
        accept();
        return;
    }
    // A check passes when the value is present or the user answers Yes; a No keeps the dialog open
    // and writes nothing.
    const auto confirmed = [this](bool missing, const QString &question) {
        return !missing
               || platform::messageBox(this, question, QStringLiteral("警告"),
                                       platform::MB_YESNO | platform::MB_ICONWARNING)
                      == platform::IDYES;
    };
    if (IsDataWindow(type)) {
        // The chosen entries, or the stored values a list does not hold.
        const QString key = StoredComboText(KeyFields);
        // The questions are asked in order (command, key, table), and the first No stops before
        // the others are asked.
        if (!confirmed(CommandEdit->toPlainText().isEmpty(), QStringLiteral("查询语句为空,这将不能提取数据。你确认吗"))
            || !confirmed(key.isEmpty(), QStringLiteral("主键字段为空,这将不能操作数据。你确认吗"))
            || !confirmed(TableEdit->text().isEmpty(), QStringLiteral("数据源表为空,这将不能操作数据。你确认吗")))
            return;
        Panel->DataKeyField = key;
        Panel->ParWndID = StoredComboText(ParameterPanels);
        Panel->AutoField = StoredComboText(AutoFields);
        Panel->DesignI5 = PresetCode(DataAssignment);
        Panel->SQLText = CommandEdit->toPlainText();
        Panel->DataList = TableEdit->text();
        Panel->AutoFieldRegulation = RuleEdit->toPlainText();
        // The panel's current binding text is passed in, so an unchanged set of names keeps its
        // stored form.
        Panel->ChildTable = ChosenChildTables(Panel->ChildTable);
        Panel->ROnly = ReadOnly->isChecked() ? 1 : 0;
        Panel->NoAdd = NoAdd->isChecked() ? 1 : 0;
        Panel->NoDelete = NoDelete->isChecked() ? 1 : 0;
        Panel->IsLevel = Levelled->isChecked() ? 1 : 0;
        Panel->ShowType = PresetCode(DisplayTypes);
        Panel->SqlVerify = Verifications->StoredText();
    } else {
        // A data collection window has no data of its own.
        Panel->SQLText.clear();
        Panel->DataList.clear();
        Panel->DataKeyField.clear();
        Panel->ParWndID.clear();
        Panel->AutoField.clear();
        Panel->AutoFieldRegulation.clear();
        Panel->ChildTable.clear();
        Panel->SqlVerify.clear();
        Panel->ROnly = 0;
        Panel->NoAdd = 0;
        Panel->NoDelete = 0;
        Panel->IsLevel = 0;
        // EnterOk is written only for a non-data type; a data window keeps the EnterOk it had.
        Panel->EnterOk = EnterOk->isChecked() ? 1 : 0;
    }
    // NodeType and PanelType both take the chosen type.
    Panel->NodeType = type;
    Panel->PanelType = type;
    Panel->Name = name;
    Panel->Caption = TitleEdit->text();
    // The new caption shows on the designed panel at once.
    Panel->setWindowTitle(Panel->Caption);
    Panel->FieldCalText = FieldCalculations->StoredText();
    Panel->InitMsgQueue = InitialMessages->StoredText();
    Panel->InitCalText = InitialCalculations->StoredText();
    accept();
}

void CDlgProperty::ShowChildTables(const QString &stored)
{
    // The names are joined by ';' and empty parts are skipped, so "A;;B" binds A and B.
    for (const QString &name : stored.split(u';', Qt::SkipEmptyParts)) {
        bool listed = false;
        // Every listed entry with the name is ticked, not only the first one.
        for (int i = 0; i < ChildTables->count(); ++i) {
            if (ChildTables->item(i)->text() == name) {
                ChildTables->item(i)->setCheckState(Qt::Checked);
                listed = true;
            }
        }
        if (listed)
            continue;
        // A name no detail grid of the design bears (a grid on a page written
        // whole, renamed or made a master since) stays bound until it is unticked.
        auto *entry = new QListWidgetItem(name, ChildTables);
        entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
        entry->setCheckState(Qt::Checked);
        // The greyed text marks the entry as a name that no listed grid bears.
        entry->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
    }
}

QString CDlgProperty::ChosenChildTables(const QString &stored) const
{
    QStringList ticked;
    // Each ticked name is taken once, in list order, even if the list holds it twice.
    for (int i = 0; i < ChildTables->count(); ++i)
        if (ChildTables->item(i)->checkState() == Qt::Checked && !ticked.contains(ChildTables->item(i)->text()))
            ticked.append(ChildTables->item(i)->text());
    const QStringList storedNames = stored.split(u';', Qt::SkipEmptyParts);
    // The same names ticked: the stored text as it is, in its own order.
    if (QSet<QString>(ticked.cbegin(), ticked.cend()) == QSet<QString>(storedNames.cbegin(), storedNames.cend()))
        return stored;
    // Otherwise the names kept in their stored order, then those ticked now.
    QStringList chosen;
    // For example, stored "B;A;C" with C, D and A ticked gives A and C from the stored order, then
    // D, which makes "A;C;D".
    for (const QString &name : storedNames)
        if (ticked.contains(name) && !chosen.contains(name))
            chosen.append(name);
    for (const QString &name : std::as_const(ticked))
        if (!chosen.contains(name))
            chosen.append(name);
    return chosen.join(u';');
}

int OpenPanelProperty(CDlgView &canvas, QWidget *control)
{
    // -1 unless the control is the canvas's own panel; a canvas without a panel also gives -1.
    if (!canvas.Panel || control != canvas.Panel.data())
        return -1;
    CDlgProperty dialog(&canvas);
    // Both are set before exec, because the dialog reads them while it runs.
    dialog.Canvas = &canvas;
    dialog.Panel = canvas.Panel;
    // 1 when "应用" was accepted, 0 on "退出" or any other close.
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}
