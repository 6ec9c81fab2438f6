#pragma once

#include <QDialog>

class QTableWidget;

// "事务参数设置" (dialog 306): the values of a transaction's parameters, one row per
// parameter of its statement; both columns are typed in place.
class CAutoParSet : public QDialog {
public:
    enum { IDD = 306, IDC_PARAMETER_LIST = 1000 };

    CAutoParSet(const QString &sql, const QString &parameter, QWidget *parent = nullptr);

    // The parameter document, after OK.
    QString Parameter() const { return parameter_; }
    QTableWidget *List() const { return list_; }

    void accept() override;

private:
    QString sql_;
    QString parameter_;
    QTableWidget *list_ = nullptr;
    bool read_ = true; // false when the stored values did not read: kept as they are
};

// Puts the dialog in as the runner's parameter editor.
void RegisterAutoParSet();
