#pragma once

#include <QDialog>
#include <QString>

class CDlgView;
class QComboBox;
class QLabel;
class QLineEdit;

// Fills a dialog's grid drop-down with the names of the grids on the canvas, in
// the canvas's order, none selected.
void FillGridNameCombo(const CDlgView &view, QComboBox &combo);

// "给表格导入记录数组件": the grid and the names of its record-count, page-count
// and current-page controls, for the record-count line.
class CInputGridRecord : public QDialog {
public:
    explicit CInputGridRecord(CDlgView &view, QWidget *parent = nullptr);

    QString GridName;
    QString RecordCountName;
    QString PageCountName;
    QString CurrentPageName;

    void OnGridChanged();
    void OnOK();

    QComboBox *Grids;
    QLineEdit *RecordCountEdit;
    QLineEdit *PageCountEdit;
    QLineEdit *CurrentPageEdit;
    QLabel *RecordCountHint;
    QLabel *PageCountHint;
    QLabel *CurrentPageHint;

private:
    CDlgView &view_;
};

// "导入合计平均控件": the grid and its sum and average texts, for the labelled
// sum and average fields.
class CSumAvgInput : public QDialog {
public:
    explicit CSumAvgInput(CDlgView &view, QWidget *parent = nullptr);

    QString GridName;
    QString SumText;
    QString AverageText;

    void OnGridChanged();
    void OnOK();

    QComboBox *Grids;
    QLineEdit *SumEdit;
    QLineEdit *AverageEdit;

private:
    CDlgView &view_;
    // The texts last loaded from the grid, which decide whether there is anything
    // to place.
    QString loadedSum_;
    QString loadedAverage_;
};
