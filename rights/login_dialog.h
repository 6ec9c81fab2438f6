#pragma once

#include "data/data_dialog.h"
#include "platform/message_target.h"
#include "rights/login_frame.h"
#include "rights/session_info.h"

#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;

// The first window a user sees: a borderless splash with the user name, the password
// and, where several systems are configured, the system. It ends with OK only after
// a successful login, which has made the session current, filled the main frame and
// (network client) brought the design cache up to date. Its exit button ends the
// program. A connection test fills the user list meanwhile.
class CLogin : public DataDialog, public platform::MessageTarget {
    Q_OBJECT
public:
    enum {
        IDD = 164,
        IDC_LOGIN = 1,
        IDC_EXIT = 2,
        IDC_USER = 1002,
        IDC_PASSWORD = 1003,
        IDC_SYSTEM = 1004,
        IDC_STATUS = 1067,
        IDC_USER_LABEL = 1078,
        IDC_PASSWORD_LABEL = 1079,
        IDC_SYSTEM_LABEL = 1080,
    };

    explicit CLogin(QWidget *parent = nullptr, LoginFrame frame = {});
    ~CLogin() override;

    // IDOK after a successful login, IDCANCEL after "退出".
    int DoModal();

    void OnLogin();
    void OnExit();

    // Puts a text into the status line, showing it first; with `resize` the line
    // becomes 12 pixels wide per character.
    void ShowStatusText(const QString &text, bool resize = true);
    void HideStatusText();

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

    bool SplashLoaded() const { return !splash_.isNull(); }
    // The session of the last successful login.
    const SessionInfo &Session() const { return session_; }

    // The user name and the password, as read from the controls by the login.
    QString m_UserName;
    QString m_Password;

protected:
    bool OnInitDialog() override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void OnPaint();
    void OnLButtonDown(const QPoint &screen);
    void OnMouseMove(const QPoint &screen);
    void OnLButtonUp();
    void LayOutOverSplash();
    void FillSystemList(const QString &systems);
    // The chosen system's connection: false when the login must stop.
    bool SelectSystem();
    void FillFrame();
    LRESULT OnServerSet();

    // A text drawn over the splash picture.
    struct SplashText {
        QString text;
        QPoint position;
        int height = 0;
    };

    LoginFrame frame_;
    QList<SplashText> splashTexts_;
    SessionInfo session_;
    QPixmap splash_;
    QString systemList_;
    QComboBox *user_ = nullptr;
    QLineEdit *password_ = nullptr;
    QComboBox *system_ = nullptr;
    QLabel *status_ = nullptr;
    int dragging_ = 0;
    QPoint lastCursor_;
};

// The password the login field starts with: BaseSet "DefaultPassword", or the
// system's default password when the key is missing.
QString LoginDefaultPassword();
