/*
 * Builds the "主从显示" page of the grid settings sheet: whether the grid is a master or a detail and
 * what binds it, how rows are shown (a table, or icons picked by a JavaScript rule), column
 * display formats, messages sent on a row change and six permission switches. OnInitPage loads the
 * grid's stored values, and OnFieldList fills the column drop-downs and formats once the SQL
 * columns are known. The two Show methods hide the controls that the current master/detail and
 * display choices do not use. CheckPage demands the fields each choice needs, and WriteToGrid
 * copies the page back, keeping stored texts whose content did not change.
 */
#include "designer/grid/grid_section.h"

#include "designer/editors/item_list_editor.h"
#include "designer/editors/message_edit.h"
#include "designer/grid/column_format_list.h"
#include "designer/properties/stored_entry.h"

#include "grid/grid_ctrl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

bool Checked(const QCheckBox *check)
{
    // The grid's flags are tested with != 0 when loaded; this gives the check state as a bool when
    // they are written.
    return check->isChecked();
}

} // namespace

CGridSection::CGridSection()
    : GridTypes(NewPresetList(this, {QStringLiteral("主表"), QStringLiteral("从表")}))
    , MasterControls(new QComboBox(this))
    , Cascades(NewPresetList(this, {QStringLiteral("否"), QStringLiteral("是")}))
    , RelationEdit(new QPlainTextEdit(this))
    , DisplayModes(NewPresetList(this, {QStringLiteral("表格"), QStringLiteral("图标")}))
    , CompareFields(new QComboBox(this))
    , TitleFields(new QComboBox(this))
    , CompareRuleEdit(new QPlainTextEdit(this))
    , Formats(new CColumnFormatList(true, this))
    // The sheet sets the canvas after construction: the editor reads it when it runs.
    , Messages(new ItemListEditor(
          MessageListForm(), [this](QStringList &row, QWidget *owner) { return EditMessageRow(Canvas, row, owner); },
          this))
    , ReadOnlyCheck(new QCheckBox(QStringLiteral("只读"), this))
    , NoAddCheck(new QCheckBox(QStringLiteral("禁止增加"), this))
    , NoDeleteCheck(new QCheckBox(QStringLiteral("禁止删除"), this))
    , LevelCheck(new QCheckBox(QStringLiteral("数据分级"), this))
    , UniteSaveCheck(new QCheckBox(QStringLiteral("统一保存"), this))
    , DeleteKeyCheck(new QCheckBox(QStringLiteral("Delete删除"), this))
    , MasterLabel(new QLabel(QStringLiteral("主表控件"), this))
    , CascadeLabel(new QLabel(QStringLiteral("级联处理"), this))
    , RelationLabel(new QLabel(QStringLiteral("从表绑定"), this))
    , RelationExample(new QLabel(this))
{
    Messages->AddButton()->setText(QStringLiteral("增"));
    Messages->EditButton()->setText(QStringLiteral("改"));
    Messages->DeleteButton()->setText(QStringLiteral("删"));
    RelationEdit->setMaximumHeight(44);
    CompareRuleEdit->setMaximumHeight(44);

    auto *binding = new QGroupBox(QStringLiteral("主从绑定"), this);
    auto *bindingLayout = new QGridLayout(binding);
    bindingLayout->addWidget(new QLabel(QStringLiteral("本表作为"), binding), 0, 0);
    bindingLayout->addWidget(GridTypes, 0, 1);
    bindingLayout->addWidget(MasterLabel, 1, 0);
    bindingLayout->addWidget(MasterControls, 1, 1);
    bindingLayout->addWidget(CascadeLabel, 2, 0);
    bindingLayout->addWidget(Cascades, 2, 1);
    bindingLayout->addWidget(RelationLabel, 3, 0, Qt::AlignTop);
    bindingLayout->addWidget(RelationEdit, 3, 1);
    bindingLayout->addWidget(RelationExample, 4, 1);

    auto *display = new QGroupBox(QStringLiteral("显示方式"), this);
    auto *displayLayout = new QGridLayout(display);
    auto *compareLabel = new QLabel(QStringLiteral("比较字段:"), display);
    auto *titleLabel = new QLabel(QStringLiteral("标题字段:"), display);
    auto *ruleLabel = new QLabel(QStringLiteral("表达式"), display);
    auto *ruleNote =
        new QLabel(QStringLiteral("JavaScript书写,直接返回图标文件名称,图标文件默认放在当前目录的Res文件夹下"), display);
    ruleNote->setWordWrap(true);
    displayLayout->addWidget(new QLabel(QStringLiteral("显示方式:"), display), 0, 0);
    displayLayout->addWidget(DisplayModes, 0, 1);
    displayLayout->addWidget(compareLabel, 1, 0);
    displayLayout->addWidget(CompareFields, 1, 1);
    displayLayout->addWidget(titleLabel, 2, 0);
    displayLayout->addWidget(TitleFields, 2, 1);
    displayLayout->addWidget(ruleLabel, 3, 0, Qt::AlignTop);
    displayLayout->addWidget(CompareRuleEdit, 3, 1);
    displayLayout->addWidget(ruleNote, 4, 0, 1, 2);
    // These seven widgets are shown only in the icon display mode; ShowIconControls toggles them
    // as a group.
    IconControls = {compareLabel, titleLabel, ruleLabel, ruleNote, CompareFields, TitleFields, CompareRuleEdit};

    auto *formats = new QGroupBox(QStringLiteral("显示格式"), this);
    auto *formatsLayout = new QVBoxLayout(formats);
    formatsLayout->addWidget(Formats);

    auto *messages = new QGroupBox(QStringLiteral("换行时发送消息"), this);
    auto *messagesLayout = new QVBoxLayout(messages);
    messagesLayout->addWidget(Messages);

    auto *rights = new QGroupBox(QStringLiteral("强制权限控制"), this);
    auto *rightsLayout = new QGridLayout(rights);
    const QList<QCheckBox *> checks{ReadOnlyCheck, NoAddCheck, NoDeleteCheck, LevelCheck, UniteSaveCheck, DeleteKeyCheck};
    // Six boxes in two rows of three: i / 3 picks the row and i % 3 the column, so the fourth box
    // lands at row 1, column 0.
    for (int i = 0; i < checks.size(); ++i)
        rightsLayout->addWidget(checks[i], i / 3, i % 3);

    auto *left = new QVBoxLayout;
    left->addWidget(binding);
    left->addWidget(display);
    auto *right = new QVBoxLayout;
    right->addWidget(formats, 1);
    right->addWidget(messages, 1);
    auto *columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addWidget(rights);

    // activated is emitted only for the user's choices, so OnInitPage calls both Show methods
    // itself after selecting the stored values.
    QObject::connect(GridTypes, &QComboBox::activated, this, [this](int position) { ShowBindingControls(position); });
    QObject::connect(DisplayModes, &QComboBox::activated, this, [this](int position) { ShowIconControls(position); });
}

void CGridSection::OnInitPage()
{
    if (!Grid)
        return;
    MasterControls->clear();
    // The blank first entry stands for no master control; CheckPage refuses it for a detail grid.
    MasterControls->addItem(QString());
    // A grid leads its details only as a master, itself included.
    MasterControls->addItems(MasterCandidates(Canvas));
    SelectPreset(GridTypes, Grid->GridType);
    SelectPreset(Cascades, Grid->LevelRelationDealWith);
    SelectPreset(DisplayModes, Grid->DisplayMode);
    SelectColumn(MasterControls, Grid->MastDataName);
    RelationEdit->setPlainText(Grid->RelationRegulation);
    CompareRuleEdit->setPlainText(Grid->CompareRegulation);
    ReadOnlyCheck->setChecked(Grid->ROnly != 0);
    NoAddCheck->setChecked(Grid->NoAdd != 0);
    NoDeleteCheck->setChecked(Grid->NoDelete != 0);
    LevelCheck->setChecked(Grid->IsLevel != 0);
    UniteSaveCheck->setChecked(Grid->IsUniteSave != 0);
    DeleteKeyCheck->setChecked(Grid->AllowDeleteKey != 0);
    // Runs after the presets are selected, so the visible controls match the stored type and mode
    // from the start.
    ShowBindingControls(Grid->GridType);
    ShowIconControls(Grid->DisplayMode);
    Messages->Load(Grid->MessageQueue);
}

void CGridSection::OnFieldList(const QList<DesignColumn> &columns)
{
    QStringList names;
    for (const DesignColumn &column : columns)
        names.append(column.Name);
    for (QComboBox *combo : {CompareFields, TitleFields}) {
        combo->clear();
        combo->addItem(QString());
        // Both drop-downs get a blank first entry and then the columns in query order; clearing
        // dropped the selection, so the stored names are selected again below.
        combo->addItems(names);
    }
    Formats->SetColumnNames(names);
    // Marks that Formats now lists real columns; WriteToGrid writes ShowFormat only after this,
    // even when no grid is set.
    columnsRead_ = true;
    if (!Grid)
        return;
    SelectColumn(CompareFields, Grid->CompareField);
    SelectColumn(TitleFields, Grid->TitleField);
    Formats->ApplyStored(Grid->ShowFormat);
}

void CGridSection::ShowBindingControls(int position)
{
    // Any other position, such as -1 when nothing is selected, leaves the controls as they are.
    if (position != 0 && position != 1)
        return;
    // A detail grid shows its master and cascade choices and takes a master-to-detail field list;
    // a master grid hides them and lists its detail grids instead, as the example texts show.
    const bool detail = position == 1;
    for (QWidget *widget : {static_cast<QWidget *>(MasterLabel), static_cast<QWidget *>(MasterControls),
                            static_cast<QWidget *>(CascadeLabel), static_cast<QWidget *>(Cascades)})
        widget->setVisible(detail);
    RelationLabel->setText(detail ? QStringLiteral("主从关联") : QStringLiteral("从表绑定"));
    RelationExample->setText(detail ? QStringLiteral("例:主表字段1=从表字段1;主表字段2=从表字段2")
                                    : QStringLiteral("例:从表1;从表2;从表3"));
}

void CGridSection::ShowIconControls(int position)
{
    if (position != 0 && position != 1)
        return;
    for (QWidget *widget : IconControls)
        widget->setVisible(position == 1);
}

bool CGridSection::CheckPage()
{
    const int type = GridTypes->currentIndex();
    const bool detail = type == 1;
    const bool icons = DisplayModes->currentIndex() == 1;
    // Checks run in order and only the first failing one is shown; index <= 0 catches both no
    // selection and the blank entry.
    return PassChecks(
        this, {
                  {type < 0, QStringLiteral("本表作为不能为空")},
                  {detail && RelationEdit->toPlainText().isEmpty(), QStringLiteral("本表为从表,字段关联不能为空")},
                  {detail && MasterControls->currentIndex() <= 0, QStringLiteral("本表为从表,主表控件不能为空")},
                  {icons && CompareFields->currentIndex() <= 0, QStringLiteral("本表显示方式为图标,比较字段不能为空")},
                  {icons && TitleFields->currentIndex() <= 0, QStringLiteral("本表显示方式为图标,标题字段不能为空")},
                  {icons && CompareRuleEdit->toPlainText().isEmpty(),
                   QStringLiteral("本表显示方式为图标,比较规则不能为空")},
              });
}

void CGridSection::WriteToGrid()
{
    if (!Grid)
        return;
    // Written without a >= 0 guard because CheckPage has already refused a negative type.
    Grid->GridType = GridTypes->currentIndex();
    // The data binding takes a grid as a detail by its link mode: a grid that
    // became a master or a detail here is bound as one.
    if ((Grid->LinkMode != 0) != (Grid->GridType != 0))
        Grid->LinkMode = Grid->GridType;
    Grid->RelationRegulation = RelationEdit->toPlainText();
    Grid->CompareRegulation = CompareRuleEdit->toPlainText();
    Grid->ROnly = Checked(ReadOnlyCheck);
    Grid->NoAdd = Checked(NoAddCheck);
    Grid->NoDelete = Checked(NoDeleteCheck);
    Grid->IsLevel = Checked(LevelCheck);
    Grid->IsUniteSave = Checked(UniteSaveCheck);
    Grid->AllowDeleteKey = Checked(DeleteKeyCheck);
    // Each guarded field keeps its stored value when its drop-down has no selection, while the
    // blank entry (index 0) writes an empty name.
    if (Cascades->currentIndex() >= 0)
        Grid->LevelRelationDealWith = Cascades->currentIndex();
    if (DisplayModes->currentIndex() >= 0)
        Grid->DisplayMode = DisplayModes->currentIndex();
    if (MasterControls->currentIndex() >= 0)
        Grid->MastDataName = MasterControls->currentText();
    if (CompareFields->currentIndex() >= 0)
        Grid->CompareField = CompareFields->currentText();
    if (TitleFields->currentIndex() >= 0)
        Grid->TitleField = TitleFields->currentText();
    // Lists that hold what their texts hold keep the texts' bytes.
    // Without the columns of the grid's statement (none, or not readable) the
    // list never held the formats: they stay as they are.
    if (columnsRead_)
        Grid->ShowFormat = Formats->StoredTextKeeping(Grid->ShowFormat);
    const QString messages = Messages->StoredText();
    // The two texts are compared after parsing, so a stored text that lists the same messages
    // keeps its exact bytes and only a real change replaces it.
    if (MessageListForm().Read(messages) != MessageListForm().Read(Grid->MessageQueue))
        Grid->MessageQueue = messages;
}
