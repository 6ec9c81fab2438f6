#pragma once

#include "designer/grid/grid_property_set.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "基本设置": the grid's name, paging and refresh, data source (SQL text, table
// and key), the panels it opens to edit, add, ask for parameters and view a
// record, the controls that show its record count, page count and current page,
// and its sum and average fields; with the grid's workflow and SMS rules. A
// changed SQL text is reported to the sheet when the SQL box loses the focus,
// which reads the key list again.
class CGridBaseSet : public CGridSettingsPage {
public:
    CGridBaseSet();

    void OnInitPage() override;
    void OnFieldList(const QList<DesignColumn> &columns) override;
    bool CheckPage() override;
    void WriteToGrid() override;

    // The window drop-downs with the panels under the designed node, the
    // companion drop-downs with the canvas's controls of their kinds.
    void FillWindowLists();
    void OnSqlKillFocus();
    void OnWorkflow();
    void OnSmsTrigger();

    QLineEdit *NameEdit;
    QLineEdit *RefreshIntervalEdit;
    QComboBox *RefreshModes;
    QPlainTextEdit *SqlEdit;
    QLineEdit *DataListEdit;
    QComboBox *Keys;
    QComboBox *EditWindows;
    QComboBox *AddWindows;
    QComboBox *ParameterWindows;
    QComboBox *ViewWindows;
    QComboBox *ParamSources;
    QLineEdit *PageRecordCountEdit;
    QComboBox *RecordCountControls;
    QComboBox *PageCountControls;
    QComboBox *CurrentPageControls;
    QPlainTextEdit *SumFieldEdit;
    QPlainTextEdit *AvgFieldEdit;
    QPushButton *WorkflowButton;
    QPushButton *SmsTriggerButton;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The page's members, read from its controls.
    struct Values {
        QString Name;
        int RefreshInterval = 0;
        int RefreshMode = -1;
        QString SQLText;
        QString DataList;
        int PageRecordCount = 0;
        QString SumField;
        QString AvgField;
        int ParamSource = -1;
        // The entries chosen in the drop-downs; -1 for none.
        int Key = -1;
        int EditWindow = -1;
        int AddWindow = -1;
        int ParameterWindow = -1;
        int ViewWindow = -1;
        int RecordCountControl = -1;
        int PageCountControl = -1;
        int CurrentPageControl = -1;
    };
    void ReadControls();

    Values values_;
    bool sqlChanged_ = false;
};
