/*
 * Shows the "高级筛选" dialog. It holds a three-column list of conditions, and each row is filled by
 * CGridFilterCondition through add or edit. On OK each row is joined into one SQL condition.
 * OnInitDialog reads FieldListXml into m_Fields, so FieldListXml has to be set before the dialog
 * runs. OnOK looks up each row's field by name in m_Fields and has ComposeFilterPiece write the
 * piece for the current database kind. Any refusal or empty result returns without accept(), so
 * the dialog stays open.
 */
#include "grid/advance_filter.h"

#include "grid/grid_filter_condition.h"

#include "data/database_kind.h"
#include "platform/dialog_layout.h"
#include "platform/message_box.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

CAdvanceFilter::CAdvanceFilter(QWidget *parent)
    : DataDialog(parent)
{
    setWindowTitle(QStringLiteral("高级筛选"));
    platform::setDialogClientSize(this, 247, 193);
    using platform::createDialogControl;
    createDialogControl<QGroupBox>(this, 0, QRect(7, 7, 233, 152), QStringLiteral("条件集合"));
    AddStatic(QStringLiteral("在下表中增中筛选条件即可进行筛选"), QRect(15, 21, 217, 10));
    m_ConditionList = createDialogControl<QTableWidget>(this, IDC_CONDITIONS, QRect(15, 34, 217, 98));
    AddButton(IDC_ADD, QStringLiteral("增加条件"), QRect(15, 138, 50, 14), &CAdvanceFilter::OnAddCondition);
    AddButton(IDC_EDIT, QStringLiteral("编辑选中"), QRect(98, 138, 50, 14), &CAdvanceFilter::OnEditCondition);
    AddButton(IDC_DELETE, QStringLiteral("删除选中"), QRect(182, 138, 50, 14), &CAdvanceFilter::OnDeleteCondition);
    // OK is the default button, so Enter also goes through OnOK's checks rather than closing the
    // dialog.
    AddButton(IDC_OK, QStringLiteral("按条件集合开始筛选"), QRect(62, 170, 90, 15), &CAdvanceFilter::OnOK)
        ->setDefault(true);
    AddButton(IDC_CANCEL, QStringLiteral("取消"), QRect(162, 170, 50, 15), &QDialog::reject);
}

CAdvanceFilter::~CAdvanceFilter() = default;

int CAdvanceFilter::DoModal()
{
    // OnOK returns early without accept() when the condition is refused or empty, so IDOK comes
    // back only with a non-empty ConditionText.
    return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

bool CAdvanceFilter::OnInitDialog()
{
    StyleResultList(m_ConditionList);
    // The column order (field, operator, value) is the one CellText(row, 0..2) and SetRow rely on.
    m_ConditionList->setColumnCount(3);
    m_ConditionList->setHorizontalHeaderLabels(
        {QStringLiteral("字段"), QStringLiteral("比较符"), QStringLiteral("条件值")});
    m_ConditionList->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // With stretching off, the three fixed widths (100 + 80 + 150 = 330) hold as set.
    m_ConditionList->horizontalHeader()->setStretchLastSection(false);
    const int widths[] = {100, 80, 150};
    for (int col = 0; col < 3; ++col)
        m_ConditionList->setColumnWidth(col, widths[col]);
    // OnOK matches each row's field name against this list to find the field's type.
    m_Fields = ReadFilterFields(FieldListXml);
    return true;
}

int CAdvanceFilter::SelectionMark() const
{
    // The current row alone is no mark: the list makes its first row current
    // when it takes the keyboard focus, with nothing selected.
    const int row = m_ConditionList->currentRow();
    // Guards the empty list, where currentRow() is -1.
    if (row < 0 || row >= m_ConditionList->rowCount())
        return -1;
    // A row counts as marked when any of its cells is selected.
    return m_ConditionList->selectionModel()->rowIntersectsSelection(row, QModelIndex()) ? row : -1;
}

QString CAdvanceFilter::CellText(int row, int col) const
{
    const QTableWidgetItem *item = m_ConditionList->item(row, col);
    // A cell without an item reads as a null string.
    return item ? item->text() : QString();
}

void CAdvanceFilter::SetRow(int row, const QString &field, const QString &word, const QString &value)
{
    // Every row gets three fresh items, so an edit overwrites all three cells.
    const QString texts[] = {field, word, value};
    for (int col = 0; col < 3; ++col)
        m_ConditionList->setItem(row, col, new QTableWidgetItem(texts[col]));
}

void CAdvanceFilter::OnAddCondition()
{
    CGridFilterCondition condition;
    // The condition dialog gets the same field list that OnOK later matches names against.
    condition.FieldListXml = FieldListXml;
    if (condition.DoModal() != platform::IDOK)
        return;
    // New rows go to the end, and OnOK joins the pieces in row order.
    const int row = m_ConditionList->rowCount();
    m_ConditionList->insertRow(row);
    SetRow(row, condition.FieldName, condition.OperatorText, condition.ValueText);
}

void CAdvanceFilter::OnEditCondition()
{
    // Editing needs a selected row, not just a current one, and says so when there is none.
    const int row = SelectionMark();
    if (row < 0) {
        platform::messageBox(this, QStringLiteral("请选择要编辑的行"), QStringLiteral("提示"));
        return;
    }
    // The condition dialog opens filled with the row's three cells. On cancel the row is left
    // untouched.
    CGridFilterCondition condition;
    condition.FieldListXml = FieldListXml;
    condition.FieldName = CellText(row, 0);
    condition.OperatorText = CellText(row, 1);
    condition.ValueText = CellText(row, 2);
    if (condition.DoModal() == platform::IDOK)
        SetRow(row, condition.FieldName, condition.OperatorText, condition.ValueText);
}

void CAdvanceFilter::OnDeleteCondition()
{
    const int row = SelectionMark();
    // Without a selected row, deletion does nothing and shows no message.
    if (row < 0)
        return;
    if (platform::messageBox(this, QStringLiteral("您确实要删除选中的条件吗?"), QStringLiteral("询问"),
                             platform::MB_YESNO) != platform::IDYES)
        return;
    m_ConditionList->removeRow(row);
    // The deleted row was the mark; no other row becomes it.
    m_ConditionList->setCurrentCell(-1, -1);
    m_ConditionList->clearSelection();
}

void CAdvanceFilter::OnOK()
{
    // Cleared first, so the text holds only the pieces of this run.
    ConditionText.clear();
    const int databaseKind = DatabaseKind();
    for (int row = 0; row < m_ConditionList->rowCount(); ++row) {
        const QString fieldName = CellText(row, 0);
        const auto field = std::find_if(m_Fields.cbegin(), m_Fields.cend(),
                                        [&fieldName](const FilterField &f) { return f.Name == fieldName; });
        // A row whose field name is not in m_Fields adds nothing to the condition.
        if (field == m_Fields.cend())
            continue;
        QString piece;
        if (!ComposeFilterPiece(*field, CellText(row, 1), CellText(row, 2), databaseKind, &piece)) {
            // Rows come from the condition dialog, which checks values; one that
            // still cannot stand stops the filter rather than reaching SQL.
            platform::messageBox(this, FilterValueRefusal(FilterTypeClassOf(field->Type)), QStringLiteral("警告"));
            // No partial condition is left behind after a refusal, and the dialog stays open.
            ConditionText.clear();
            return;
        }
        // Pieces are joined in row order: "a" and then "b" give "a and b".
        ConditionText = ConditionText.isEmpty() ? piece : ConditionText + QStringLiteral(" and ") + piece;
    }
    // The condition is empty when the list is empty or every row was skipped.
    if (ConditionText.isEmpty()) {
        platform::messageBox(this, QStringLiteral("筛选条件不允许为空"), ApplicationTitle());
        return;
    }
    accept();
}
