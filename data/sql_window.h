#pragma once

#include "data/data_dialog.h"

#include <QString>

class QPlainTextEdit;
class QTableWidget;

// The command window: any SQL text, run as an ordinary query request (so
// against the own database or the application server alike, with the rights
// the executing side gives the logged-in user), with the result set shown as a
// table.
class CSqlWindow : public DataDialog {
    Q_OBJECT
public:
    enum { IDD = 287, IDC_RESULT_LIST = 1000, IDC_EXECUTE = 1001, IDC_SQL_TEXT = 1010 };

    explicit CSqlWindow(QWidget *parent = nullptr);

    QString SqlText;

    void OnExecute();

protected:
    bool OnInitDialog() override;

private:
    QTableWidget *list_;
    QPlainTextEdit *edit_;
};
