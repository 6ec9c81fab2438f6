/*
 * Builds and runs the dialog that edits one filter condition. The constructor lays out the field
 * list, the comparison list, the value edit and the buttons. OnInitDialog loads the fields from
 * FieldListXml, keeping each field's type as item data, and preselects the caller's previous
 * texts. Picking a field offers the comparison words of its type class. OnOK checks field,
 * comparison and value in that order, and accepts only a value that suits the field's type class.
 */
#include "grid/grid_filter_condition.h"

#include "grid/filter_condition.h"

#include "core/combo_select.h"
#include "platform/dialog_layout.h"
#include "platform/message_box.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kTip = QStringLiteral("提示");

} // namespace

CGridFilterCondition::CGridFilterCondition(QWidget *parent)
    : DataDialog(parent)
{
    setWindowTitle(QStringLiteral("编辑筛选条件"));
    platform::setDialogClientSize(this, 186, 132);
    using platform::createDialogControl;
    AddStatic(QStringLiteral("字段:"), QRect(20, 22, 36, 10));
    m_FieldList = createDialogControl<QComboBox>(this, IDC_FIELD, QRect(60, 20, 106, 12));
    AddStatic(QStringLiteral("比较符:"), QRect(20, 44, 36, 10));
    m_ComparisonList = createDialogControl<QComboBox>(this, IDC_COMPARISON, QRect(60, 42, 106, 12));
    AddStatic(QStringLiteral("条件值:"), QRect(20, 66, 36, 10));
    m_ValueEdit = createDialogControl<QLineEdit>(this, IDC_VALUE, QRect(60, 64, 106, 13));
    AddButton(IDC_OK, QStringLiteral("确定"), QRect(38, 104, 50, 14), &CGridFilterCondition::OnOK)->setDefault(true);
    AddButton(IDC_CANCEL, QStringLiteral("取消"), QRect(98, 104, 50, 14), &QDialog::reject);
    // The template's own comparison words; a field's choice replaces them.
    m_ComparisonList->addItems(FilterComparisonWords());
    // No word is preselected, so OK refuses until the user picks one.
    m_ComparisonList->setCurrentIndex(-1);
    // A user's choice only, as a list's selection-change notice.
    connect(m_FieldList, &QComboBox::activated, this, [this] { OnFieldChange(); });
}

CGridFilterCondition::~CGridFilterCondition() = default;

int CGridFilterCondition::DoModal()
{
    // Anything other than acceptance, including closing the window, gives IDCANCEL.
    return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

bool CGridFilterCondition::OnInitDialog()
{
    for (const FilterField &field : ReadFilterFields(FieldListXml))
        m_FieldList->addItem(field.Name, field.Type);
    m_FieldList->setCurrentIndex(-1);
    if (!FieldName.isEmpty())
        SelectComboItemByText(FieldName, m_FieldList);
    // OperatorText is looked up among the template's words, because selecting a field from code
    // does not emit activated and so does not swap the comparison list.
    if (!OperatorText.isEmpty())
        SelectComboItemByText(OperatorText, m_ComparisonList);
    if (!ValueText.isEmpty())
        m_ValueEdit->setText(ValueText);
    return true;
}

void CGridFilterCondition::OnFieldChange()
{
    const int index = m_FieldList->currentIndex();
    if (index < 0)
        return;
    // The old comparison choice goes with the old list, so OK needs a new one.
    m_ComparisonList->clear();
    m_ComparisonList->addItems(FilterWordsOf(FilterTypeClassOf(m_FieldList->itemData(index).toInt())));
    m_ComparisonList->setCurrentIndex(-1);
}

void CGridFilterCondition::OnOK()
{
    // The outputs are cleared first, so after a refused OK they hold empty or partial texts
    // instead of the caller's old condition.
    FieldName.clear();
    OperatorText.clear();
    ValueText.clear();
    int type = 0;
    if (m_FieldList->currentIndex() >= 0) {
        FieldName = m_FieldList->currentText();
        type = m_FieldList->currentData().toInt();
    }
    if (FieldName.isEmpty()) {
        platform::messageBox(this, QStringLiteral("请选择字段"), kTip);
        return;
    }
    if (m_ComparisonList->currentIndex() >= 0)
        OperatorText = m_ComparisonList->currentText();
    if (OperatorText.isEmpty()) {
        platform::messageBox(this, QStringLiteral("请选择比较符"), kTip);
        return;
    }
    ValueText = m_ValueEdit->text();
    if (ValueText.isEmpty()) {
        platform::messageBox(this, QStringLiteral("请输入条件值"), kTip);
        return;
    }
    const FilterTypeClass typeClass = FilterTypeClassOf(type);
    // The type class comes from the selected field's item data. With no field selected, the
    // earlier return has already stopped this method.
    if (!IsFilterValueValid(typeClass, ValueText)) {
        platform::messageBox(this, FilterValueRefusal(typeClass), QStringLiteral("警告"));
        return;
    }
    accept();
}
