#pragma once

#include "grid/filter_condition.h"

#include "data/data_dialog.h"

#include <QList>
#include <QString>

class QTableWidget;

// The dialog "高级筛选": a list of conditions, each added or edited in
// CGridFilterCondition, composed on OK into one SQL condition of pieces joined by
// " and ". The caller sets FieldListXml; after IDOK ConditionText holds the
// condition (never empty), written for the engine of the main connection.
class CAdvanceFilter : public DataDialog {
public:
    enum {
        IDD = 340,
        IDC_CONDITIONS = 1000,
        IDC_ADD = 1001,
        IDC_EDIT = 1002,
        IDC_DELETE = 1003,
    };

    explicit CAdvanceFilter(QWidget *parent = nullptr);
    ~CAdvanceFilter() override;

    // IDOK with a condition, IDCANCEL when the user cancels.
    int DoModal();

    void OnOK();
    void OnAddCondition();
    void OnEditCondition();
    void OnDeleteCondition();

    QTableWidget *ConditionList() const { return m_ConditionList; }
    const QList<FilterField> &Fields() const { return m_Fields; }

    QString FieldListXml;
    QString ConditionText;

protected:
    bool OnInitDialog() override;

private:
    // The row last chosen in the list, -1 when none.
    int SelectionMark() const;
    QString CellText(int row, int col) const;
    void SetRow(int row, const QString &field, const QString &word, const QString &value);

    QList<FilterField> m_Fields;
    QTableWidget *m_ConditionList = nullptr;
};
