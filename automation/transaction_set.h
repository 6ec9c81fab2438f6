#pragma once

#include <QDialog>

class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;

// "事务设置" (dialog 284): the form of one automatic transaction. Its caller fills
// the members before it opens and reads them back after OK.
class CTransactionSet : public QDialog {
public:
    enum {
        IDD = 284,
        IDC_PARAMETER_LIST = 1000,
        IDC_TYPE = 1002,
        IDC_NAME = 1010,
        IDC_TIP = 1011,
        IDC_SQL = 1012,
        IDC_CYCLE = 1013,
        IDC_RUN_CODE = 1014,
        IDC_START = 1077,
    };

    explicit CTransactionSet(QWidget *parent = nullptr);

    QString Name;
    QString Tip;
    int Type = -1; // 0 "执行提示", 1 "后台执行", -1 none
    QString SqlText;
    QString CycleText = QStringLiteral("0");
    QString RunCode;
    QString StartText;
    QString ParameterText;

    // Puts the members into the controls; exec() does it itself.
    void Open();
    int exec() override;
    void accept() override;

    // The statement was left: one parameter row per parameter of it.
    void OnSqlLeft();

    QTableWidget *ParameterList() const { return list_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void readControls();
    bool refuse(const QString &text);

    QLineEdit *name_ = nullptr;
    QLineEdit *tip_ = nullptr;
    QComboBox *type_ = nullptr;
    QPlainTextEdit *sql_ = nullptr;
    QLineEdit *cycle_ = nullptr;
    QLineEdit *runCode_ = nullptr;
    QDateTimeEdit *start_ = nullptr;
    QTableWidget *list_ = nullptr;
    bool sqlChanged_ = false;
    bool opened_ = false;
};
