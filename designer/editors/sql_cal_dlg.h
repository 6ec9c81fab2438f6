#pragma once

#include "designer/editors/designer_dialog.h"
#include "designer/editors/designer_list.h"
#include "designer/rule_storage.h"

#include <functional>

class CEditListCtrl;
class QLineEdit;
class QPlainTextEdit;

// The moments of SQL calculations (STime of table SQLCal); the editor's list
// shows them from "保存后" on, so a code is its position plus kFirstCalcMoment.
constexpr int kFirstCalcMoment = 5;

// "SQL计算设置": one SQL calculation, a row of table SQLCal without its owner.
// The statement runs after a write of the owner's data; the columns of its
// result replace fields of the result control, as the field replacement pairs
// them ("field=column", joined by ";"). The dialog stores nothing itself.
class CSqlCalDlg : public CDesignerDialog {
public:
    explicit CSqlCalDlg(QWidget *parent = nullptr);

    QString Name;
    int Key = -1; // -1 for a calculation not stored yet (its box shows 0)
    QString Statement;
    int Moment = -1; // the STime code, -1 for none
    QString Result;
    QString Shift;
    // The result controls offered, joined by ";".
    QString Candidates;
    // The canvas whose controls the result control is looked up in.
    CDlgView *Canvas = nullptr;

    void OnInitDialog() override;
    void OnOK() override;
    // The replaced fields of a result control: the fields of the panel, or the
    // columns of a grid's statement; none for other controls.
    void FillFieldList(const QString &resultControl);
    // The replacing fields offered: the empty text and the statement's columns,
    // described by the engine and not run.
    void LoadShiftChoices();
    void OnStatementKillFocus();
    // The pairs of the rows whose replacing field is set, in list order.
    QString BuildShift() const;

    QLineEdit *NameEdit;
    QLineEdit *KeyEdit;
    QPlainTextEdit *StatementEdit;
    QComboBox *Moments;
    QComboBox *Results;
    CEditListCtrl *Fields;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The statement whose columns the choices hold: it is described again
    // only when the text is another.
    QString describedStatement_;
};

// The SQL calculations of one control of the designed panel: "AutoID", "名称",
// "执行语句", "执行时刻", "结果控件" and "字段替换", loaded from table SQLCal. Rows
// are written at once, whatever becomes of the hosting dialog: "新增" and "编辑"
// store the confirmed calculation and change the list only when the write
// succeeded; "删除" deletes the marked row's calculation by its key and removes
// the row when the delete succeeded.
class CSqlCalList : public CDesignerListBox {
public:
    // The result controls to offer, joined by ";", asked for each time the editor
    // opens.
    using CandidateSource = std::function<QString()>;

    // The receiving control of each row is shown by the name it bears on the
    // canvas now; the row keeps the name it is stored under.
    CSqlCalList(CDlgView *canvas, const RulesOwner &owner, CandidateSource candidates, QWidget *parent = nullptr);

    void Load();

protected:
    void OnAdd() override;
    void OnEdit(int row) override;
    void OnDelete(int row) override;

private:
    // Runs the editor; true when it was confirmed and the calculation stored, with
    // the row's cells.
    bool EditAndStore(CSqlCalDlg &dialog, QStringList *row);

    // A row: its cells with the receiving control as shown, the stored name kept
    // beside it.
    void ShowRow(int row, QStringList cells);

    CDlgView *canvas_;
    RulesOwner owner_;
    CandidateSource candidates_;
};
