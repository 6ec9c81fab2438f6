#pragma once

#include "data/data_dialog.h"

#include <QString>

class QLineEdit;
class QRadioButton;

// The data-link dialog that composes a new connection string from scratch: an
// SQLite database file, or a PostgreSQL server with its login and database. It
// tests a connection on request and writes nothing; PromptDataLink hands the
// string composed on OK to its caller (the frame's connection settings command).
class CDataLinkPrompt : public DataDialog {
    Q_OBJECT
public:
    enum {
        IDC_TEST = 1001,
        IDC_SQLITE = 1101,
        IDC_FILE = 1102,
        IDC_BROWSE = 1103,
        IDC_POSTGRES = 1104,
        IDC_SERVER = 1105,
        IDC_USER = 1106,
        IDC_PASSWORD = 1107,
        IDC_DATABASE = 1108,
    };

    explicit CDataLinkPrompt(QWidget *parent = nullptr);

    // The string of what the controls hold: "Provider=Microsoft.Jet.OLEDB.4.0;Data
    // Source=…" for a file (the embedded default's form), the SQL Server provider's
    // password login form for a server (it opens PostgreSQL). Empty while the file or
    // the server is missing.
    QString ConnectionString() const;

    void OnEngine();
    void OnBrowse();
    void OnTestConnection();
    void OnOK();

private:
    bool IsFile() const;

    QRadioButton *sqlite_;
    QRadioButton *postgres_;
    QLineEdit *file_;
    QLineEdit *server_;
    QLineEdit *user_;
    QLineEdit *password_;
    QLineEdit *database_;
};

// Asks for a new connection and returns its string; empty when the user cancels.
QString PromptDataLink(QWidget *parent = nullptr);
