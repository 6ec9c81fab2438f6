#pragma once

#include "data/data_dialog.h"

#include <QString>

class QLineEdit;
class QRadioButton;

// The data-link wizard: a server, a login and a database, with a test button. It
// writes no file; the caller reads the members after OK, which is given only when
// the login opens the server's maintenance database.
class CDataLink : public DataDialog {
    Q_OBJECT
public:
    enum {
        IDD = 410,
        IDC_TEST = 1001,
        IDC_SERVER = 1010,
        IDC_USER = 1011,
        IDC_WINDOWS_LOGIN = 1012,
        IDC_SQL_LOGIN = 1013,
        IDC_PASSWORD = 1014,
        IDC_DATABASE = 1015,
    };

    explicit CDataLink(QWidget *parent = nullptr);

    QString ServerName;
    QString UserName;
    QString Password;
    QString DatabaseName;
    int LoginKind = 0;
    int DatabaseFixed = 0;

    void OnWindowsLogin();
    void OnSqlLogin();
    void OnTestConnection();
    void OnOK();

protected:
    bool OnInitDialog() override;

private:
    void UpdateLoginControls();
    // Members to controls (false) or controls to members (true).
    void UpdateData(bool save);

    QLineEdit *server_;
    QLineEdit *user_;
    QLineEdit *password_;
    QLineEdit *database_;
    QRadioButton *windowsLogin_;
    QRadioButton *sqlLogin_;
};
