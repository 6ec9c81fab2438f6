#pragma once

#include "designer/editors/designer_dialog.h"

class CDesignerList;
class QLineEdit;
class QPlainTextEdit;

// "Js与SQL测试": a formula tried with values for its "?" parameters, evaluated as
// a JavaScript expression or an SQL query. It changes nothing of the design.
class CJSSQL : public CDesignerDialog {
public:
    explicit CJSSQL(QWidget *parent = nullptr);

    QString Statement;
    // "JavaScript", "SQL" or any other engine name.
    QString Engine;

    // The parameters of the statement, once, each with an empty value.
    void OnInitDialog() override;
    // A row selected: its name and value in the edits below the list.
    void OnRowSelected();
    // The value edit left after a change: the current row takes its text.
    void OnValueEditDone();
    void OnRun();

    QLineEdit *EngineEdit;
    QPushButton *RunButton;
    QPlainTextEdit *StatementEdit;
    CDesignerList *Params;
    QLineEdit *NameEdit;
    QLineEdit *ValueEdit;
    QLineEdit *ResultEdit;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The working text for the engine: every parameter word replaced by its
    // row's value, escaped for where it stands; false when a parameter word is left.
    bool FillParameters(QString *text) const;
    void RunQuery(const QString &sql);

    int currentRow_ = -1;
    bool valueChanged_ = false;
};

// The text a formula runs as: each "?name" of the rows, as a whole word, by its
// value, escaped for SQL (`sql`) or script text where it stands; false when a
// parameter word is left (one without a row, or whose value cannot stand where
// it is). A "?" no name follows is the formula's own ("a > 1 ? 'x' : 'y'"). SQL takes the
// login's words ("CurUser()") in the same pass.
bool FillTestParameters(QString &text, const QList<QPair<QString, QString>> &values, bool sql);
