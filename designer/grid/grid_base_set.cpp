/*
 * Builds the grid's basic settings page and moves its values between the controls, a Values
 * snapshot and the designed grid. OnInitPage fills the drop-downs and loads them from Grid.
 * ReadControls copies the controls into values_, which CheckPage validates and WriteToGrid then
 * copies into Grid, so WriteToGrid needs an earlier ReadControls. Editing the SQL box sets
 * sqlChanged_, and losing its focus sends the new text to the sheet. OnFieldList rebuilds the key
 * drop-down from a column list.
 */
#include "designer/grid/grid_base_set.h"

#include "designer/dlg_view.h"
#include "designer/rule_editors.h"

#include "runtime/control_type_code.h"

#include "core/fill_panel_combo.h"
#include "core/param_substitution.h"
#include "core/registered_messages.h"
#include "platform/db/ado_types.h"
#include "platform/message_box.h"
#include "platform/window_message.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QComboBox *NewEntryList(QWidget *parent, bool takesTyping)
{
    auto *combo = new QComboBox(parent);
    combo->setEditable(takesTyping);
    // NoInsert keeps typed text out of the entry list, so the entries stay the ones the page
    // filled in.
    if (takesTyping)
        combo->setInsertPolicy(QComboBox::NoInsert);
    return combo;
}

// Selects a stored entry by its exact text; a text not in the list leaves the
// drop-down without a selection.
void SelectEntry(QComboBox *combo, const QString &text)
{
    combo->setCurrentIndex(-1);
    SelectComboItemByText(text, combo);
}

} // namespace

// Looks for an exact match first, then for the first entry that is equal ignoring case, so a
// stored key "ID" still finds a column listed as "id". With no match at all, the drop-down is left
// without a selection.
void SelectColumn(QComboBox *combo, const QString &name)
{
    combo->setCurrentIndex(-1);
    if (SelectComboItemByText(name, combo))
        return;
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i).compare(name, Qt::CaseInsensitive) == 0) {
            combo->setCurrentIndex(i);
            return;
        }
    }
}

CGridBaseSet::CGridBaseSet()
    : NameEdit(new QLineEdit(this))
    , RefreshIntervalEdit(new QLineEdit(this))
    , RefreshModes(NewEntryList(this, false))
    , SqlEdit(new QPlainTextEdit(this))
    , DataListEdit(new QLineEdit(this))
    , Keys(NewEntryList(this, true))
    , EditWindows(NewEntryList(this, true))
    , AddWindows(NewEntryList(this, true))
    , ParameterWindows(NewEntryList(this, true))
    , ViewWindows(NewEntryList(this, true))
    , ParamSources(NewEntryList(this, false))
    , PageRecordCountEdit(new QLineEdit(this))
    , RecordCountControls(NewEntryList(this, true))
    , PageCountControls(NewEntryList(this, true))
    , CurrentPageControls(NewEntryList(this, true))
    , SumFieldEdit(new QPlainTextEdit(this))
    , AvgFieldEdit(new QPlainTextEdit(this))
    , WorkflowButton(new QPushButton(QStringLiteral("工作流"), this))
    , SmsTriggerButton(new QPushButton(QStringLiteral("短信触发器"), this))
{
    RefreshModes->addItems({QStringLiteral("仅当前页"), QStringLiteral("滚动翻页")});
    ParamSources->addItems({QStringLiteral("参数窗口"), QStringLiteral("工作窗口")});
    // The validator only lets integer text in. ReadControls still trims and converts, so an empty
    // box stores 0.
    RefreshIntervalEdit->setValidator(new QIntValidator(this));
    PageRecordCountEdit->setValidator(new QIntValidator(this));
    // Tab moves the focus out instead of typing a tab character, so tabbing out of the SQL box
    // also triggers its focus-out handling.
    for (QPlainTextEdit *edit : {SqlEdit, SumFieldEdit, AvgFieldEdit})
        edit->setTabChangesFocus(true);
    SqlEdit->setFixedHeight(64);
    SumFieldEdit->setFixedHeight(40);
    AvgFieldEdit->setFixedHeight(40);
    // The page watches the SQL box's events itself to catch the moment it loses the focus; see
    // eventFilter.
    SqlEdit->installEventFilter(this);
    // With autoDefault off, neither button becomes the dialog's default button when it has the
    // focus.
    for (QPushButton *button : {WorkflowButton, SmsTriggerButton})
        button->setAutoDefault(false);

    auto *fields = new QGridLayout;
    int row = 0;
    // Puts a label in `column` and its field in the next column on the current row, so each row
    // holds up to three label–field pairs across columns 0 to 5. `row` is captured by reference
    // and follows each ++row.
    const auto add = [&](int column, const QString &label, QWidget *field, int span = 1) {
        fields->addWidget(new QLabel(label, this), row, column);
        fields->addWidget(field, row, column + 1, 1, span);
    };
    add(0, QStringLiteral("控件名称:"), NameEdit);
    auto *interval = new QHBoxLayout;
    interval->addWidget(RefreshIntervalEdit);
    interval->addWidget(new QLabel(QStringLiteral("秒"), this));
    // Added by hand because the interval field is a layout holding the box and its "秒" label, not
    // a single widget.
    fields->addWidget(new QLabel(QStringLiteral("定时刷新间隔:"), this), row, 2);
    fields->addLayout(interval, row, 3);
    add(4, QStringLiteral("刷新方式:"), RefreshModes);
    ++row;
    fields->addWidget(new QLabel(QStringLiteral("数据源命令:"), this), row, 0, Qt::AlignTop);
    // Spans columns 1 to 5, the whole width to the right of the label.
    fields->addWidget(SqlEdit, row, 1, 1, 5);
    ++row;
    auto *notes = new QLabel(QStringLiteral("内置函数说明:\n"
                                            "1.CurUser():返回当前登陆用户名.\n"
                                            "2.CurLevel():返回当前登陆用户标志,如:00为管理员标志.\n"
                                            "3.CurParentLevel():返回当前登陆用户父级权限标志.\n"
                                            "4.Filter():返回当前筛选条件,如无筛选条件,返回(1=1)"),
                             this);
    fields->addWidget(notes, row, 1, 1, 5);
    ++row;
    add(0, QStringLiteral("数据源表"), DataListEdit);
    add(2, QStringLiteral("主键"), Keys);
    add(4, QStringLiteral("每页记录数:"), PageRecordCountEdit);
    ++row;
    add(0, QStringLiteral("编辑窗口:"), EditWindows);
    add(2, QStringLiteral("新增窗口:"), AddWindows);
    add(4, QStringLiteral("参数来源:"), ParamSources);
    ++row;
    add(0, QStringLiteral("参数窗口"), ParameterWindows);
    add(2, QStringLiteral("查看窗口:"), ViewWindows);
    ++row;
    add(0, QStringLiteral("总记录数控件"), RecordCountControls);
    add(2, QStringLiteral("总页数控件"), PageCountControls);
    add(4, QStringLiteral("当前页控件"), CurrentPageControls);
    ++row;
    fields->addWidget(new QLabel(QStringLiteral("字段合计:(如:总金额-销售额;总进货额-进货额)"), this), row, 0, 1, 3);
    fields->addWidget(new QLabel(QStringLiteral("字段平均:(如:平均进价-进价;平均销售价-销售价)"), this), row, 3, 1, 3);
    ++row;
    fields->addWidget(SumFieldEdit, row, 0, 1, 3);
    fields->addWidget(AvgFieldEdit, row, 3, 1, 3);
    // Only the field columns stretch, so the labels keep their size and the spare width is shared
    // among the three field columns.
    for (int column : {1, 3, 5})
        fields->setColumnStretch(column, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(WorkflowButton);
    buttons->addWidget(SmsTriggerButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addStretch();
    layout->addLayout(buttons);

    // Every edit sets the flag, including setPlainText in OnInitPage, which is why OnInitPage
    // clears it at the end.
    connect(SqlEdit, &QPlainTextEdit::textChanged, this, [this] { sqlChanged_ = true; });
    connect(WorkflowButton, &QPushButton::clicked, this, [this] { OnWorkflow(); });
    connect(SmsTriggerButton, &QPushButton::clicked, this, [this] { OnSmsTrigger(); });
}

bool CGridBaseSet::eventFilter(QObject *watched, QEvent *event)
{
    // The focus loss is handled first; the event is then passed on, so the box still gets it.
    if (watched == SqlEdit && event->type() == QEvent::FocusOut)
        OnSqlKillFocus();
    return CGridSettingsPage::eventFilter(watched, event);
}

void CGridBaseSet::OnInitPage()
{
    // Each companion list is cleared here and starts with an empty entry, which allows no control
    // to be chosen. FillWindowLists only appends the canvas's controls after that entry.
    for (QComboBox *combo : {RecordCountControls, PageCountControls, CurrentPageControls}) {
        combo->clear();
        combo->addItem(QString());
    }
    FillWindowLists();
    // Without a Grid these stay unselected, as do the window and companion lists.
    for (QComboBox *combo : {Keys, RefreshModes, ParamSources})
        combo->setCurrentIndex(-1);
    if (Grid) {
        NameEdit->setText(Grid->ControlName);
        PageRecordCountEdit->setText(QString::number(Grid->PageRecordCount));
        RefreshIntervalEdit->setText(QString::number(Grid->RefreshInterval));
        SqlEdit->setPlainText(Grid->SQLText);
        DataListEdit->setText(Grid->DataList);
        SumFieldEdit->setPlainText(Grid->SumField);
        AvgFieldEdit->setPlainText(Grid->AvgField);
        SelectColumn(Keys, Grid->DataKeyField);
        SelectPreset(RefreshModes, Grid->RefreshMode);
        SelectEntry(EditWindows, Grid->DataShowDlgName);
        SelectEntry(AddWindows, Grid->AddDlgName);
        SelectEntry(ParameterWindows, Grid->ParWndID);
        SelectEntry(ViewWindows, Grid->DataLookDlgName);
        SelectEntry(RecordCountControls, Grid->RecordCountName);
        SelectEntry(PageCountControls, Grid->RecordPageName);
        SelectEntry(CurrentPageControls, Grid->CurPageName);
        SelectPreset(ParamSources, Grid->ParamSource);
    }
    // Reset last, after setPlainText has raised textChanged, so the loaded SQL is not reported as
    // edited.
    sqlChanged_ = false;
}

void CGridBaseSet::FillWindowLists()
{
    // EditWindows is filled first and its entries are copied to the other three window lists, so
    // all four offer the same panels in the same order.
    FillPanelCombo(EditWindows, Canvas ? Canvas->NodeId : -1);
    QStringList panels;
    for (int i = 0; i < EditWindows->count(); ++i)
        panels.append(EditWindows->itemText(i));
    for (QComboBox *combo : {AddWindows, ParameterWindows, ViewWindows}) {
        combo->clear();
        combo->addItems(panels);
    }
    if (!Canvas)
        return;
    for (const KeyValueItem &item : Canvas->Controls) {
        // A control without a value counts as no kind and is left out. Statics and edits can show
        // the two counts; only drop-downs can serve as the current page control.
        const int kind = item.Value ? GetControlTypeCode(item.Value.data()) : -1;
        if (kind == CONTROL_STATIC || kind == CONTROL_EDIT) {
            RecordCountControls->addItem(item.Name);
            PageCountControls->addItem(item.Name);
        } else if (kind == CONTROL_DROPDOWN) {
            CurrentPageControls->addItem(item.Name);
        }
    }
}

void CGridBaseSet::OnFieldList(const QList<DesignColumn> &columns)
{
    Keys->clear();
    Keys->addItem(QString());
    for (const DesignColumn &column : columns)
        if (platform::db::ado::IsIntegerType(column.Type))
            Keys->addItem(column.Name);
    // Reselects the grid's stored key, because clear() dropped the selection when the list was
    // rebuilt.
    SelectColumn(Keys, Grid ? Grid->DataKeyField : QString());
}

void CGridBaseSet::OnSqlKillFocus()
{
    // Nothing is sent when the SQL is unchanged or there is no sheet; in the second case the flag
    // stays set, so a later focus loss can still send it.
    if (!sqlChanged_ || !Sheet)
        return;
    ReadControls();
    // ReadControls runs first, so the address sent points at the box's current text as held in
    // values_.
    platform::SendMessage(Sheet->hwnd(), WM_SQLTEXTCHANGE, 0, reinterpret_cast<LPARAM>(&values_.SQLText));
    // Cleared only after sending, so the same text is not sent again on the next focus loss.
    sqlChanged_ = false;
}

void CGridBaseSet::ReadControls()
{
    values_.Name = NameEdit->text();
    // Trimmed before toInt, which gives 0 for empty or unreadable text.
    values_.RefreshInterval = RefreshIntervalEdit->text().trimmed().toInt();
    values_.RefreshMode = PresetCode(RefreshModes);
    values_.SQLText = SqlEdit->toPlainText();
    values_.DataList = DataListEdit->text();
    values_.PageRecordCount = PageRecordCountEdit->text().trimmed().toInt();
    values_.SumField = SumFieldEdit->toPlainText();
    values_.AvgField = AvgFieldEdit->toPlainText();
    values_.ParamSource = PresetCode(ParamSources);
    // The drop-downs are kept as entry indexes, not as text; WriteToGrid turns the indexes back
    // into entry text.
    values_.Key = ChosenComboEntry(Keys);
    values_.EditWindow = ChosenComboEntry(EditWindows);
    values_.AddWindow = ChosenComboEntry(AddWindows);
    values_.ParameterWindow = ChosenComboEntry(ParameterWindows);
    values_.ViewWindow = ChosenComboEntry(ViewWindows);
    values_.RecordCountControl = ChosenComboEntry(RecordCountControls);
    values_.PageCountControl = ChosenComboEntry(PageCountControls);
    values_.CurrentPageControl = ChosenComboEntry(CurrentPageControls);
}

bool CGridBaseSet::CheckPage()
{
    // Reads fresh values, so the checks and a later WriteToGrid see what the controls hold right
    // now.
    ReadControls();
    // The key's first entry is the empty one.
    if (!PassChecks(this, {
                              {values_.Name.isEmpty(), QStringLiteral("控件名称不能为空")},
                              {values_.SQLText.isEmpty(), QStringLiteral("数据源命令不能为空")},
                              {values_.DataList.isEmpty(), QStringLiteral("数据源表不能为空")},
                              {values_.Key <= 0, QStringLiteral("主键字段不能为空")},
                          }))
        return false;
    // Answering yes fails the check so the user can choose a parameter window first. Answering no
    // passes, as does a SQL with no parameter word or a page with a window already chosen.
    if (HoldsParamWord(values_.SQLText) && values_.ParameterWindow <= 0
        && platform::messageBox(this, QStringLiteral("本数据源有参数,是否现在设置参数窗口?"), QStringLiteral("询问"),
                                platform::MB_YESNO)
               == platform::IDYES)
        return false;
    return true;
}

void CGridBaseSet::WriteToGrid()
{
    // Nothing is written without a grid. values_ comes from the last ReadControls, so CheckPage or
    // another ReadControls must run before this.
    if (!Grid)
        return;
    Grid->ControlName = values_.Name;
    Grid->RefreshInterval = values_.RefreshInterval;
    Grid->SQLText = values_.SQLText;
    Grid->DataList = values_.DataList;
    Grid->PageRecordCount = values_.PageRecordCount;
    Grid->SumField = values_.SumField;
    Grid->AvgField = values_.AvgField;
    Grid->RefreshMode = values_.RefreshMode;
    // Each row ties a drop-down and its chosen index to the CGridCtrl member, given as a pointer
    // to member, that receives that entry's text.
    const struct {
        QComboBox *Combo;
        int Chosen;
        QString CGridCtrl::*Property;
    } entries[] = {
        {Keys, values_.Key, &CGridCtrl::DataKeyField},
        {EditWindows, values_.EditWindow, &CGridCtrl::DataShowDlgName},
        {AddWindows, values_.AddWindow, &CGridCtrl::AddDlgName},
        {ParameterWindows, values_.ParameterWindow, &CGridCtrl::ParWndID},
        {ViewWindows, values_.ViewWindow, &CGridCtrl::DataLookDlgName},
        {RecordCountControls, values_.RecordCountControl, &CGridCtrl::RecordCountName},
        {PageCountControls, values_.PageCountControl, &CGridCtrl::RecordPageName},
        {CurrentPageControls, values_.CurrentPageControl, &CGridCtrl::CurPageName},
    };
    // A drop-down without a chosen entry leaves its property as it was.
    for (const auto &entry : entries)
        if (entry.Chosen >= 0)
            (*Grid).*entry.Property = entry.Combo->itemText(entry.Chosen);
    Grid->ParamSource = values_.ParamSource;
}

void CGridBaseSet::OnWorkflow()
{
    // The rules are filed under the name the grid is stored with, not the name typed on this page,
    // which reaches Grid only in WriteToGrid.
    if (Grid)
        RunWorkflowEditor(window(), RulesOwnerOn(Canvas, Grid, Grid->ControlName));
}

void CGridBaseSet::OnSmsTrigger()
{
    // The SMS editor gets the grid's stored data table, not the one typed on the page.
    if (Grid)
        RunSmsTriggerEditor(window(), RulesOwnerOn(Canvas, Grid, Grid->ControlName), Grid->DataList);
}
