#pragma once

#include "designer/editors/designer_dialog.h"

#include <QPointer>

class DesignedPanel;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;

// The built-in formulas of field calculations (engine "自定义"), which the panel
// engine expands itself, with the description shown for each.
struct BuiltInFormula {
    QString Formula;
    QString Description;
};
const QList<BuiltInFormula> &BuiltInFormulas();

// "字段计算设置": one field or initial calculation of the panel: its name, the
// control that receives the result, the engine (0 "JavaScript", 1 "SQL", 2
// "自定义", -1 none) and the formula.
class CFieldCal : public CDesignerDialog {
public:
    explicit CFieldCal(QWidget *parent = nullptr);

    QString Name;
    QString Formula;
    QString Result;
    int Engine = -1;
    // The result controls are offered only while the panel exists.
    QPointer<DesignedPanel> Panel;
    CDlgView *Canvas = nullptr;

    void OnInitDialog() override;
    void OnFormulaSelected();
    // "<<": the selected built-in formula becomes the whole formula.
    void OnTakeFormula();
    // "测试": the formula in the test dialog with the engine's name.
    void OnTest();
    void OnOK() override;

    QLineEdit *NameEdit;
    QComboBox *Results;
    QComboBox *Engines;
    QPlainTextEdit *FormulaEdit;
    QListWidget *Formulas;
    QLabel *Description;
    QPushButton *TakeButton;
    QPushButton *TestButton;
};

// Runs the calculation editor on a row of a calculation list (name, result
// control, engine, formula; empty for a new one); true with the confirmed row.
bool EditCalculationRow(CDlgView *canvas, QStringList &row, QWidget *parent);
