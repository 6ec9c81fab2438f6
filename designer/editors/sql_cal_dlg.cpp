/*
 * Edits and stores the SQL calculations of one control. Each calculation is a statement run at a
 * chosen moment, whose result columns replace fields of a result control. CSqlCalList loads the
 * owner's rows from the SQLCal table and opens a CSqlCalDlg to add or edit a row; after acceptance
 * the list saves the row and shows it again. Inside the dialog, the chosen result control decides
 * which fields can be replaced, and the statement's columns become the choices for each replacing
 * field. The mapping is kept as "replaced=replacing" pairs joined by ";".
 */
#include "designer/editors/sql_cal_dlg.h"

#include "designer/design_columns.h"
#include "designer/dlg_view.h"
#include "designer/rule_storage.h"

#include "controls/edit_list_ctrl.h"
#include "runtime/control_type_code.h"
#include "runtime/panel_grid.h"

#include "core/clear_unresolved_params.h"
#include "core/result_rows.h"
#include "core/sql_literal.h"
#include "data/database_kind.h"
#include "shell/shell_requests.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTreeWidgetItem>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The columns of the field list.
enum : int { kReplacedColumn = 0, kReplacingColumn = 1 };

// The kinds of a panel's controls that receive a calculated value.
bool IsFieldKind(int kind)
{
    return kind == CONTROL_STATIC || kind == CONTROL_EDIT || kind == CONTROL_RICHEDIT || kind == CONTROL_DROPDOWN
           || kind == CONTROL_DATETIME;
}

QStringList ColumnNames(const QList<DesignColumn> &columns)
{
    QStringList names;
    for (const DesignColumn &column : columns)
        names.append(column.Name);
    return names;
}

// The columns of a statement, its parameters made neutral; false when they
// cannot be read (an empty statement among the cases).
bool StatementColumns(const QString &statement, QStringList *names)
{
    if (statement.isEmpty())
        return false;
    QList<DesignColumn> columns;
    // On failure *names is left as the caller passed it, so FillFieldList gets no rows and
    // LoadShiftChoices keeps the earlier choices.
    if (!QueryDesignColumns(ClearUnresolvedParams(statement, DatabaseKind()), &columns))
        return false;
    *names = ColumnNames(columns);
    return true;
}

} // namespace

CSqlCalDlg::CSqlCalDlg(QWidget *parent)
    : CDesignerDialog(parent)
    , NameEdit(new QLineEdit(this))
    , KeyEdit(new QLineEdit(this))
    , StatementEdit(new QPlainTextEdit(this))
    , Moments(new QComboBox(this))
    , Results(new QComboBox(this))
    , Fields(new CEditListCtrl(this))
{
    setWindowTitle(QStringLiteral("SQL计算设置"));
    Moments->addItems({QStringLiteral("保存后"), QStringLiteral("新增后"), QStringLiteral("更新后"),
                       QStringLiteral("删除后")});
    // No moment is preselected; OnInitDialog selects the stored one, and OnOK reports a missing
    // choice.
    Moments->setCurrentIndex(-1);
    // The key is shown only: it comes from the list's row and is assigned by the save.
    KeyEdit->setReadOnly(true);
    KeyEdit->setFixedWidth(80);
    KeyEdit->setAlignment(Qt::AlignRight);
    // Tab moves the focus out instead of typing a tab, so leaving by keyboard also raises the
    // focus-out that reloads the column choices.
    StatementEdit->setTabChangesFocus(true);
    StatementEdit->installEventFilter(this);

    // The field list: the replaced fields stand as the result control has them,
    // the replacing field of each is chosen in place from the statement's columns.
    Fields->InsertColumn(kReplacedColumn, QStringLiteral("被替换字段"), 80);
    Fields->InsertColumn(kReplacingColumn, QStringLiteral("替换字段"), 80);
    Fields->SetReadOnlyColumn(kReplacedColumn);
    // Until a statement is described, the replacing column offers only the empty choice.
    Fields->SetComboColumn(kReplacingColumn, {QString()}, true);
    Fields->setShowGrid(true);
    Fields->setSelectionBehavior(QAbstractItemView::SelectRows);
    Fields->setSelectionMode(QAbstractItemView::SingleSelection);
    Fields->verticalHeader()->hide();
    QPalette colours = Fields->palette();
    // Every colour group gets the same colours, so the list keeps its look when the dialog is
    // inactive or the list is disabled.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colours.setColor(group, QPalette::Base, QColor(247, 247, 255));
        colours.setColor(group, QPalette::Text, QColor(0, 0, 255));
    }
    Fields->setPalette(colours);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("SQL计算名称"), this), 0, 0);
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(NameEdit, 1);
    nameRow->addWidget(KeyEdit);
    grid->addLayout(nameRow, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("执行语句"), this), 1, 0, Qt::AlignTop);
    grid->addWidget(StatementEdit, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("触发时刻"), this), 2, 0);
    grid->addWidget(Moments, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("结果控件"), this), 3, 0);
    grid->addWidget(Results, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("结果控件只能为主表"), this), 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("字段替换"), this), 5, 0, Qt::AlignTop);
    grid->addWidget(Fields, 5, 1);
    grid->setRowStretch(5, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    AddOkCancel(layout);
    resize(440, 460);

    // Choosing another result control rebuilds the field list and drops the replacing fields
    // already picked; an index of -1 empties the list.
    connect(Results, &QComboBox::currentIndexChanged, this,
            [this] { FillFieldList(Results->currentIndex() >= 0 ? Results->currentText() : QString()); });
}

bool CSqlCalDlg::eventFilter(QObject *watched, QEvent *event)
{
    // The base filter's result is returned, so the focus-out still reaches the edit.
    if (watched == StatementEdit && event->type() == QEvent::FocusOut)
        OnStatementKillFocus();
    return CDesignerDialog::eventFilter(watched, event);
}

void CSqlCalDlg::OnInitDialog()
{
    // Moment is stored as an absolute code, and the combo index is its offset from
    // kFirstCalcMoment: kFirstCalcMoment + 2 selects the third item, "更新后"; -1 selects nothing.
    SelectPreset(Moments, Moment < 0 ? -1 : Moment - kFirstCalcMoment);
    NameEdit->setText(Name);
    // A row not stored yet (keyed -1 until its save) shows 0.
    KeyEdit->setText(QString::number(std::max(Key, 0)));
    StatementEdit->setPlainText(Statement);
    {
        // Signals are blocked so that filling and selecting do not rebuild the field list at each
        // change; it is built once below.
        const QSignalBlocker quiet(Results);
        Results->clear();
        Results->addItems(Candidates.split(u';', Qt::SkipEmptyParts));
        // The stored control by its whole name; one that is no longer a candidate
        // stays the result until another is chosen. A new calculation has none.
        SelectStoredText(Results, Result);
    }
    // The order matters: the rows must exist and the replacing choices must be loaded from the
    // stored statement before the stored pairs are written into the rows.
    FillFieldList(StoredComboText(Results));
    LoadShiftChoices();
    // Each stored pair goes to the first row with the same replaced field, so "A=B" puts B in the
    // row of A. A pair without "=" sets an empty replacing field, and a pair whose field has no
    // row is dropped.
    for (const QString &pair : Shift.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(u'=');
        const QString replaced = eq < 0 ? pair : pair.left(eq);
        const QString replacing = eq < 0 ? QString() : pair.mid(eq + 1);
        for (int row = 0; row < Fields->GetItemCount(); ++row) {
            if (Fields->GetItemText(row, kReplacedColumn) == replaced) {
                Fields->SetItemText(row, kReplacingColumn, replacing);
                break;
            }
        }
    }
}

// Lists the fields the result control can receive, one row each with an empty replacing cell; rows
// shown before are discarded.
void CSqlCalDlg::FillFieldList(const QString &resultControl)
{
    Fields->setRowCount(0);
    if (resultControl.isEmpty())
        return;
    const KeyValueArray controls = CanvasControls(Canvas);
    const QObject *control = nullptr;
    // The first canvas control with that name and a live object is used.
    for (const KeyValueItem &item : controls) {
        if (item.Name == resultControl && item.Value) {
            control = item.Value.data();
            break;
        }
    }
    // Only the stored result control falls back on its stored pairs: Shift "A=B;C=D" lists A and
    // C. Any other unknown name leaves the list empty.
    if (!control) {
        // A result control no longer on the panel keeps the fields it replaces.
        if (resultControl == Result)
            for (const QString &pair : Shift.split(u';', Qt::SkipEmptyParts))
                Fields->InsertItem(Fields->GetItemCount(), pair.section(u'=', 0, 0));
        return;
    }
    QStringList fields;
    // A panel offers every value control of the canvas by its name, not only the controls inside
    // it. A grid offers the columns of its query. Any other kind offers nothing.
    switch (GetControlTypeCode(control)) {
    case CONTROL_PANEL:
        for (const KeyValueItem &item : controls)
            if (item.Value && IsFieldKind(GetControlTypeCode(item.Value.data())))
                fields.append(item.Name);
        break;
    case CONTROL_GRID:
        if (const auto *grid = dynamic_cast<const PanelGrid *>(control))
            StatementColumns(grid->QuerySource().SQLText, &fields);
        break;
    default:
        break;
    }
    for (const QString &field : fields)
        Fields->InsertItem(Fields->GetItemCount(), field);
}

void CSqlCalDlg::LoadShiftChoices()
{
    const QString statement = StatementEdit->toPlainText();
    // The text is recorded before it is described, so a later focus-out with the same text does
    // nothing, even when this attempt failed.
    describedStatement_ = statement;
    QStringList names;
    if (!StatementColumns(statement, &names))
        return;
    // The empty first choice lets a row stay without a replacing field.
    names.prepend(QString());
    // When the column already has a choice list, the list is overwritten through the returned
    // pointer; otherwise the column is made a combo column with these names.
    if (QStringList *choices = Fields->RemoveComboColumn(kReplacingColumn, false))
        *choices = names;
    else
        Fields->SetComboColumn(kReplacingColumn, names, true);
}

void CSqlCalDlg::OnStatementKillFocus()
{
    if (StatementEdit->toPlainText() == describedStatement_)
        return;
    LoadShiftChoices();
}

QString CSqlCalDlg::BuildShift() const
{
    // Rows with an empty replacing field are left out: rows A→B, C→(none) and E→F give "A=B;E=F".
    QStringList pairs;
    for (int row = 0; row < Fields->GetItemCount(); ++row) {
        const QString replacing = Fields->GetItemText(row, kReplacingColumn);
        if (!replacing.isEmpty())
            pairs.append(Fields->GetItemText(row, kReplacedColumn) + u'=' + replacing);
    }
    return pairs.join(u';');
}

void CSqlCalDlg::OnOK()
{
    // The fields are copied back before the checks, so a refused dialog still holds what was
    // typed; accept() runs only when every check passes.
    Name = NameEdit->text();
    Statement = StatementEdit->toPlainText();
    const int position = PresetCode(Moments);
    // Position 1 gives kFirstCalcMoment + 1, and no selection gives -1.
    Moment = position < 0 ? -1 : position + kFirstCalcMoment;
    Result = StoredComboText(Results);
    Shift = BuildShift();
    if (PassChecks(this, {
                             {Name.isEmpty(), QStringLiteral("名称不能为空")},
                             {Statement.isEmpty(), QStringLiteral("SQL命令不能为空")},
                             {Moment < 0, QStringLiteral("未选触发时刻")},
                             {Result.isEmpty(), QStringLiteral("结果控件未选择")},
                             {Shift.isEmpty(), QStringLiteral("替换字段未选择")},
                         }))
        accept();
}

// The column order (key, name, statement, moment, result, replacement) matches the cells of
// ShowRow and the indices that OnEdit reads.
CSqlCalList::CSqlCalList(CDlgView *canvas, const RulesOwner &owner, CandidateSource candidates, QWidget *parent)
    : CDesignerListBox({{QStringLiteral("AutoID"), 80},
                        {QStringLiteral("名称"), 80},
                        {QStringLiteral("执行语句"), 80},
                        {QStringLiteral("执行时刻"), 160},
                        {QStringLiteral("结果控件"), 160},
                        {QStringLiteral("字段替换"), 160}},
                       parent)
    , canvas_(canvas)
    , owner_(owner)
    , candidates_(std::move(candidates))
{
}

void CSqlCalList::Load()
{
    List()->RemoveAllRows();
    QList<ResultRow> rows;
    bool isNode = false;
    const qint64 node = owner_.NodeId.trimmed().toLongLong(&isNode);
    // Rows are queried only for a numeric, non-negative node and a named control; otherwise, or
    // when the query fails, the list stays empty.
    if (!isNode || node < 0 || owner_.ControlName.isEmpty()
        || !QueryRows(QStringLiteral("select * from SQLCal where ID=%1 and CtrlName=%2")
                          .arg(node)
                          .arg(SqlQuoted(owner_.ControlName)),
                      &rows))
        return;
    // Each row goes through ShowRow, so its result column shows the control's current name.
    for (const ResultRow &row : rows)
        ShowRow(-1, {row.value(QStringLiteral("AUTOID")), row.value(QStringLiteral("NAME")),
                     row.value(QStringLiteral("COMMAND")), row.value(QStringLiteral("STIME")),
                     row.value(QStringLiteral("RESULT")), row.value(QStringLiteral("SHIFT"))});
}

namespace {

// The receiving control is stored, as the owner is, under the name its rules
// stand under until the design is saved, so that the save moves both alike;
// the dialog shows and offers the controls by the names they bear.
QString ResultRulesName(CDlgView *canvas, const QString &shown)
{
    // The first canvas control with the shown name gives its rules name; a name not on the canvas
    // is stored as it stands.
    for (const KeyValueItem &item : CanvasControls(canvas))
        if (item.Value && item.Name == shown)
            return RulesNameOn(canvas, item.Value.data(), shown);
    return shown;
}

QString ResultShownName(const CDlgView *canvas, const QString &stored)
{
    // With no canvas, or no control holding rules under the stored name, the stored name is shown
    // as it stands.
    const QWidget *control = canvas ? canvas->RuleNames.ControlOfRules(stored) : nullptr;
    for (const KeyValueItem &item : CanvasControls(canvas))
        if (control && item.Value.data() == control)
            return item.Name;
    return stored;
}

} // namespace

// The result column of a row keeps the name the calculation is stored under.
constexpr int kResultColumn = 4;

void CSqlCalList::ShowRow(int row, QStringList cells)
{
    // The cell shows the control's current name, while the stored name is kept as the cell's
    // UserRole data; a row of -1 appends.
    const QString stored = cells.value(kResultColumn);
    cells[kResultColumn] = ResultShownName(canvas_, stored);
    if (row < 0)
        row = List()->AppendRow(cells);
    else
        List()->SetRow(row, cells);
    if (QTreeWidgetItem *item = List()->topLevelItem(row))
        item->setData(kResultColumn, Qt::UserRole, stored);
}

bool CSqlCalList::EditAndStore(CSqlCalDlg &dialog, QStringList *row)
{
    // Candidates are fetched again for each dialog, and are empty when no source was given.
    dialog.Candidates = candidates_ ? candidates_() : QString();
    dialog.Canvas = canvas_;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QString moment = QString::number(dialog.Moment);
    // The row is saved under the result's rules name, and a negative key from the save means
    // failure, so nothing is shown.
    const QString result = ResultRulesName(canvas_, dialog.Result);
    const int key = SaveSqlCalculation(dialog.Key, owner_, dialog.Name, moment, dialog.Statement, dialog.Shift, result);
    if (key < 0)
        return false;
    *row = {QString::number(key), dialog.Name, dialog.Statement, moment, result, dialog.Shift};
    return true;
}

void CSqlCalList::OnAdd()
{
    CSqlCalDlg dialog(window());
    QStringList row;
    if (EditAndStore(dialog, &row))
        ShowRow(-1, row);
}

void CSqlCalList::OnEdit(int row)
{
    CSqlCalDlg dialog(window());
    bool isKey = false;
    // A row whose key cell is not an integer is not opened.
    dialog.Key = List()->Cell(row, 0).trimmed().toInt(&isKey);
    if (!isKey)
        return;
    dialog.Name = List()->Cell(row, 1);
    dialog.Statement = List()->Cell(row, 2);
    // A moment cell that is not a number becomes 0.
    dialog.Moment = List()->Cell(row, 3).trimmed().toInt();
    // The receiving control as the row shows it: the name it bears now.
    dialog.Result = List()->Cell(row, kResultColumn);
    dialog.Shift = List()->Cell(row, 5);
    QStringList cells;
    if (EditAndStore(dialog, &cells))
        ShowRow(row, cells);
}

void CSqlCalList::OnDelete(int row)
{
    // A key that is not a number names no row: nothing is sent.
    bool isKey = false;
    const qint64 key = List()->Cell(row, 0).trimmed().toLongLong(&isKey);
    // The row leaves the list only when DeleteRule reports success.
    if (isKey && DeleteRule(QStringLiteral("SQLCal"), key, owner_))
        List()->RemoveRow(row);
}
