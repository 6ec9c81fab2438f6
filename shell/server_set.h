#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

// The application server's address, a second (fallback) server and the port. The
// opener fills the three texts before the modal run and reads them after OK; the
// dialog stores nothing itself, and its OK takes only a port from 1 to 65535.
class CServerSet : public QDialog {
    Q_OBJECT
public:
    enum {
        IDD = 286,
        IDC_SERVER = 1010,
        IDC_SECOND_SERVER = 1011,
        IDC_PORT = 1012,
    };

    explicit CServerSet(QWidget *parent = nullptr);

    // IDOK or IDCANCEL.
    int DoModal();

    QString m_Server;
    QString m_Port;
    QString m_SecondServer;

    void OnOK();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLineEdit *server_;
    QLineEdit *port_;
    QLineEdit *secondServer_;
};
