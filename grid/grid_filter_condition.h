#pragma once

#include "data/data_dialog.h"

#include <QString>

class QComboBox;
class QLineEdit;

// The dialog "编辑筛选条件": one condition of a filter, a field from the caller's
// field list, a comparison word offered by the field's type, and a value checked
// against that type. The caller sets FieldListXml (and, to edit a condition, the
// other three texts); after OK the three hold the confirmed condition.
class CGridFilterCondition : public DataDialog {
public:
    enum {
        IDD = 342,
        IDC_FIELD = 1002,
        IDC_COMPARISON = 1003,
        IDC_VALUE = 1010,
    };

    explicit CGridFilterCondition(QWidget *parent = nullptr);
    ~CGridFilterCondition() override;

    // IDOK or IDCANCEL.
    int DoModal();

    void OnOK();
    // The selection of the field list changed: the words of its type are offered,
    // none of them chosen.
    void OnFieldChange();

    QComboBox *FieldList() const { return m_FieldList; }
    QComboBox *ComparisonList() const { return m_ComparisonList; }
    QLineEdit *ValueEdit() const { return m_ValueEdit; }

    QString FieldListXml;
    QString FieldName;
    QString OperatorText;
    QString ValueText;

protected:
    bool OnInitDialog() override;

private:
    QComboBox *m_FieldList = nullptr;
    QComboBox *m_ComparisonList = nullptr;
    QLineEdit *m_ValueEdit = nullptr;
};
