/*
 * A table control whose rows the user edits in place. Its columns come from an XML column list in
 * the design, and its value is the rows joined by "\r\n", each row's cells joined by single
 * spaces. A double click on a cell opens a line edit or a drop-down over it, or toggles a tick,
 * depending on the column type. The open editor is written back on the next left click or before a
 * delete. A change of the current row runs the control's configured messages. Rights commands
 * raise read-only, no-add and no-delete flags, which EditCell and the add and delete commands
 * check.
 */
#include "controls/self_list_ctrl.h"

#include "controls/right_commands.h"
#include "runtime/control_command.h"
#include "runtime/control_type_code.h"
#include "runtime/design_slots.h"

#include "core/decimal_text.h"
#include "core/split_head.h"
#include "core/xml_doc.h"
#include "data/data_dialog.h"
#include "platform/message_box.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>

namespace {

// A check cell holds one of these two marks; a cell holding anything else, empty included, becomes
// ticked on its first toggle.
const QString kTicked = QStringLiteral("√");
const QString kCrossed = QStringLiteral("×");

} // namespace

CListEdit::CListEdit(QWidget *parent) : QLineEdit(parent)
{
    setFont(Font.ToQFont());
    setFrame(false);
}

CListComboBox::CListComboBox(QWidget *parent) : QComboBox(parent)
{
    setFont(Font.ToQFont());
    setEditable(false);
}

CSelfListCtrl::CSelfListCtrl(QWidget *parent) : QTableWidget(parent), RuntimeControl(this, CONTROL_SELFLIST)
{
    verticalHeader()->hide();
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setMinimumSectionSize(0);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are never edited by the table itself, only through the overlaid editors opened on a
    // double click.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
    setFrameShape(QFrame::Box);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

void CSelfListCtrl::ReadDesign(const CDlgFile &record)
{
    SetControlName(DesignS(record, 0));
    setObjectName(ControlName());
    ColumnList = DesignS(record, 1);
    MessageQueue = DesignS(record, 2);
    // The rights flags start from slots E0 to E2, and the rights commands can only raise them to
    // 1.
    ReadOnly = DesignE(record, 0);
    NoAdd = DesignE(record, 1);
    NoDelete = DesignE(record, 2);
}

void CSelfListCtrl::OnCreated()
{
    // Blue text on a pale lilac ground.
    QPalette colours = palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colours.setColor(group, QPalette::Base, QColor(247, 247, 255));
        colours.setColor(group, QPalette::Text, QColor(0, 0, 255));
    }
    setPalette(colours);
    BuildColumns();
}

void CSelfListCtrl::MakeEditors()
{
    // Made at the first edit rather than with the list, which most panels only
    // show. They take the places in the focus order that they would have taken
    // then: right after the list, the edit field before the drop-down.
    if (edit_)
        return;
    // Both editors are viewport children, so GetCellRect's viewport positions can be used directly
    // as their geometry.
    edit_ = new CListEdit(viewport());
    edit_->hide();
    combo_ = new CListComboBox(viewport());
    combo_->hide();
    QWidget::setTabOrder(this, edit_);
    QWidget::setTabOrder(edit_, combo_);
}

CListEdit *CSelfListCtrl::InPlaceEdit()
{
    MakeEditors();
    return edit_;
}

CListComboBox *CSelfListCtrl::InPlaceCombo()
{
    MakeEditors();
    return combo_;
}

void CSelfListCtrl::BuildColumns()
{
    // Clearing comes first, so an empty or unparsable list leaves a table with no columns.
    Columns.clear();
    setColumnCount(0);
    if (ColumnList.isEmpty())
        return;
    CXmlDoc columns;
    if (!columns.SetDocText(ColumnList) || !columns.FindElement())
        return;
    // Each COL child gives one column in document order; SelStr is the '#'-separated choice list
    // of a Choice column.
    while (columns.FindChildElement(QStringLiteral("COL"))) {
        SelfListColumn column;
        column.Caption = columns.GetChildAttribute(QStringLiteral("FieldText"));
        column.Width = DecimalTextValue(columns.GetChildAttribute(QStringLiteral("FieldWidth")));
        column.Type = DecimalTextValue(columns.GetChildAttribute(QStringLiteral("ColType")));
        column.Choices = columns.GetChildAttribute(QStringLiteral("SelStr"));
        Columns.append(column);
    }
    setColumnCount(int(Columns.size()));
    for (int i = 0; i < Columns.size(); ++i) {
        setHorizontalHeaderItem(i, new QTableWidgetItem(Columns[i].Caption));
        // A negative width is shown as 0.
        setColumnWidth(i, qMax(0, Columns[i].Width));
    }
}

bool CSelfListCtrl::ValidCell(int row, int column) const
{
    return row >= 0 && column >= 0 && row < rowCount() && column < columnCount();
}

QString CSelfListCtrl::CellText(int row, int column) const
{
    const QTableWidgetItem *cell = item(row, column);
    return cell ? cell->text() : QString();
}

void CSelfListCtrl::SetCellText(int row, int column, const QString &text)
{
    if (QTableWidgetItem *cell = item(row, column)) {
        cell->setText(text);
        return;
    }
    auto *cell = new QTableWidgetItem(text);
    // New cells are selectable but lack the editable flag, so text changes only through
    // SetCellText.
    cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    setItem(row, column, cell);
}

// Cells are joined by spaces in the value, so an inner space or line break would split a cell into
// more cells on reload. Outer blanks pass, since output trims them: " 12 " fits, "1 2" does not.
bool CSelfListCtrl::CellTextFits(const QString &text)
{
    const QString inner = text.trimmed();
    return !inner.contains(u' ') && !inner.contains(u'\r') && !inner.contains(u'\n');
}

bool CSelfListCtrl::WriteCell(int row, int column, const QString &text)
{
    if (!ValidCell(row, column))
        return false;
    // Rejected text shows a message and leaves the cell as it was.
    if (!CellTextFits(text)) {
        platform::messageBox(this, QStringLiteral("列表单元格中不能含有空格或换行:\n%1").arg(text.trimmed()),
                             QStringLiteral("提示"));
        return false;
    }
    SetCellText(row, column, text);
    return true;
}

// For example, rows with cells a, b and c, d give "a b\r\nc d"; a cell with no item gives empty
// text.
QString CSelfListCtrl::GetRowsText() const
{
    QStringList rows;
    rows.reserve(rowCount());
    for (int row = 0; row < rowCount(); ++row) {
        QStringList cells;
        cells.reserve(columnCount());
        for (int column = 0; column < columnCount(); ++column)
            cells.append(CellText(row, column).trimmed());
        rows.append(cells.join(u' '));
    }
    return rows.join(QStringLiteral("\r\n"));
}

void CSelfListCtrl::SetRowsText(const QString &text)
{
    // An editor still open was typed into a row of the rows now replaced (the
    // last record's): its text goes nowhere.
    CloseEditor();
    EditRow = EditColumn = -1;
    setRowCount(0);
    // Empty lines are skipped; cells past the column count are dropped, so "a b c" in two columns
    // keeps a and b.
    for (const QString &line : text.split(QStringLiteral("\r\n"))) {
        if (line.isEmpty())
            continue;
        const int row = rowCount();
        insertRow(row);
        const QStringList cells = line.split(u' ');
        for (int column = 0; column < cells.size() && column < columnCount(); ++column)
            SetCellText(row, column, cells[column]);
    }
    // Loading at least one row makes row 0 current and runs the messages.
    if (rowCount() > 0) {
        CurrentRow = 0;
        RunMessages(MessageQueue);
    }
}

int CSelfListCtrl::SelectionMark() const
{
    // Under single selection the first range's top row is the selected row; -1 when none is
    // selected.
    const QList<QTableWidgetSelectionRange> ranges = selectedRanges();
    if (!ranges.isEmpty())
        return ranges.first().topRow();
    return -1;
}

void CSelfListCtrl::CommitEditor()
{
    // Only a visible editor writes, and a drop-down with no entry chosen writes nothing; the
    // editors are closed in every case, including when WriteCell rejects the text.
    if (ValidCell(EditRow, EditColumn)) {
        if (edit_ && edit_->isVisible())
            WriteCell(EditRow, EditColumn, edit_->text());
        if (combo_ && combo_->isVisible() && combo_->currentIndex() >= 0)
            WriteCell(EditRow, EditColumn, combo_->currentText());
    }
    CloseEditor();
}

bool CSelfListCtrl::HitTestCell(const QPoint &point, int *row, int *column) const
{
    const QModelIndex index = indexAt(point);
    if (!index.isValid())
        return false;
    *row = index.row();
    *column = index.column();
    return true;
}

QRect CSelfListCtrl::GetCellRect(int row, int column)
{
    // The column is scrolled into view: a column outside the client area to its
    // left edge, one that runs past the right edge by its overflow.
    const int left = columnViewportPosition(column);
    const int width = columnWidth(column);
    QScrollBar *bar = horizontalScrollBar();
    const int client = viewport()->width();
    // For example, with a client width of 300 and a column at 250 of width 100, the bar moves by
    // 50 so the column's right edge meets the client's.
    if (left < 0 || left >= client)
        bar->setValue(bar->value() + left);
    else if (left + width > client)
        bar->setValue(bar->value() + left + width - client);
    // Positions are read again after scrolling, so the rectangle matches what is shown.
    return QRect(columnViewportPosition(column), rowViewportPosition(row), width, rowHeight(row));
}

void CSelfListCtrl::EditCell(int row, int column)
{
    // A list made read-only opens no editor and turns no tick.
    if (ReadOnly || !ValidCell(row, column) || column >= Columns.size())
        return;
    // A column type other than the three opens nothing.
    switch (Columns[column].Type) {
    case SelfListColumn::Text: {
        MakeEditors();
        edit_->setText(CellText(row, column));
        edit_->setGeometry(GetCellRect(row, column));
        edit_->show();
        edit_->setFocus();
        break;
    }
    case SelfListColumn::Check:
        SetCellText(row, column, CellText(row, column) == kTicked ? kCrossed : kTicked);
        break;
    case SelfListColumn::Choice: {
        QRect rect = GetCellRect(row, column);
        MakeEditors();
        combo_->clear();
        if (!Columns[column].Choices.isEmpty())
            combo_->addItems(Columns[column].Choices.split(u'#'));
        combo_->setGeometry(rect);
        combo_->show();
        // Only an exact, case-sensitive match is preselected; otherwise the index is -1, and
        // committing then writes nothing.
        combo_->setCurrentIndex(combo_->findText(CellText(row, column), Qt::MatchExactly | Qt::MatchCaseSensitive));
        combo_->setFocus();
        break;
    }
    default:
        break;
    }
}

void CSelfListCtrl::mousePressEvent(QMouseEvent *event)
{
    // Only the left button commits the editor and moves the current row.
    if (event->button() != Qt::LeftButton) {
        QTableWidget::mousePressEvent(event);
        return;
    }
    // The open editor writes into the cell it was opened on before the press changes the
    // selection.
    CommitEditor();
    QTableWidget::mousePressEvent(event);
    const int mark = SelectionMark();
    // The mark is stored even when it is -1, and any change runs the messages.
    if (mark != CurrentRow) {
        CurrentRow = mark;
        RunMessages(MessageQueue);
    }
}

void CSelfListCtrl::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QTableWidget::mouseDoubleClickEvent(event);
        return;
    }
    CommitEditor();
    int row = -1, column = -1;
    // The hit cell becomes the edit cell before the editor opens, so CommitEditor later writes
    // there; outside any cell the edit cell is cleared.
    if (HitTestCell(event->position().toPoint(), &row, &column)) {
        EditRow = row;
        EditColumn = column;
        EditCell(row, column);
        return;
    }
    EditRow = EditColumn = -1;
    QTableWidget::mouseDoubleClickEvent(event);
}

// The value is expected as a control name, "@", then a column caption. One that is empty, starts
// with "@" or lacks either half answers 0.
LRESULT CSelfListCtrl::FillCellFromControl(const QString &value)
{
    if (value.isEmpty() || value.startsWith(u'@'))
        return 0;
    QString caption = value;
    const QString control = SplitHead(caption, QStringLiteral("@"));
    if (control.isEmpty() || caption.isEmpty())
        return 0;
    ControlCommandRecord get;
    get.target = control;
    SendParentToWnd(CMD_GET_VALUE, get);
    // Nothing is written when no control answered to that name or when there is no current row.
    if (!get.delivered || CurrentRow < 0 || CurrentRow >= rowCount())
        return 0;
    for (int column = 0; column < Columns.size(); ++column) {
        // The first column with that caption takes the value, under the same space and line-break
        // rule as typed text.
        if (Columns[column].Caption == caption)
            return WriteCell(CurrentRow, column, get.value) ? 1 : 0;
    }
    return 0;
}

void CSelfListCtrl::CloseEditor()
{
    // Either editor may not exist yet, since MakeEditors runs only at the first edit.
    if (edit_) {
        edit_->clear();
        edit_->hide();
    }
    if (combo_) {
        combo_->setCurrentIndex(-1);
        combo_->hide();
    }
}

LRESULT CSelfListCtrl::OnDataChange(int code, ControlCommandRecord &record)
{
    if (TakeRightCommand(code, ReadOnly, NoAdd, NoDelete)) {
        // An editor the user opened before the rights came writes nothing.
        if (ReadOnly)
            CloseEditor();
        return 1;
    }
    switch (code) {
    case CMD_ADD: {
        // A refused add shows a message and answers 0.
        if (NoAdd) {
            platform::messageBox(this, QStringLiteral("您的权限不允许增加"), ApplicationTitle(), platform::MB_OK);
            return 0;
        }
        const int row = rowCount();
        insertRow(row);
        // The new row goes at the bottom, and its first cell is numbered from 1: with three rows,
        // the new one shows "4".
        SetCellText(row, 0, QString::number(row + 1));
        return 1;
    }
    case CMD_DELETE: {
        if (NoDelete) {
            platform::messageBox(this, QStringLiteral("您的权限不允许删除"), ApplicationTitle(), platform::MB_OK);
            return 0;
        }
        const int mark = SelectionMark();
        // With no row selected, nothing is deleted and the open editor stays.
        if (mark < 0)
            return 0;
        // An editor still open goes into its row first: the rows below the one
        // deleted move up.
        CommitEditor();
        removeRow(mark);
        return 1;
    }
    case CMD_SET_VALUE:
        SetRowsText(record.value);
        return 1;
    case CMD_GET_VALUE:
        // The panel asks a bare name with the name as its part: the whole value,
        // as it stores and reloads it.
        if (record.part.isEmpty() || record.part == ControlName()) {
            record.value = GetRowsText();
        } else if (CurrentRow < 0 || CurrentRow >= rowCount()) {
            record.value.clear();
        } else {
            for (int column = 0; column < Columns.size(); ++column) {
                if (Columns[column].Caption == record.part) {
                    record.value = CellText(CurrentRow, column);
                    break;
                }
            }
        }
        return 1;
    case CMD_SET_SELFLIST_ROW:
        // Answers 1 only when a cell was written.
        return FillCellFromControl(record.value);
    default:
        return 0;
    }
}
