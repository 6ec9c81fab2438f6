/*
 * Runs the frameless login dialog and, on success, hands the session to the caller's frame. The
 * constructor lays out the fields and fills in the password from system.ini. OnInitDialog reads
 * the BaseSet settings, lays the controls over a splash picture when one loads, and either starts
 * a connection test or offers a list of systems. Status text, the server's user list and the
 * server-address dialog reach the dialog through OnMessage. OnLogin first applies the chosen
 * system, then sends the name and the password's MD5 digest. On status 1 it builds the session,
 * makes it current, fills the frame's optional pointers, syncs the design cache and accepts.
 * Pressing and dragging anywhere moves the window.
 */
#include "rights/login_dialog.h"

#include "core/decimal_text.h"
#include "core/get_data.h"
#include "core/md5_digest.h"
#include "core/request_command.h"
#include "core/request_environment.h"
#include "core/request_submission.h"
#include "core/send_data.h"
#include "core/server_addresses.h"
#include "core/settings_file.h"
#include "data/data_link_file.h"
#include "data/startup_connection.h"
#include "data/system_schema.h"
#include "platform/dialog_layout.h"
#include "platform/font_faces.h"
#include "platform/message_box.h"
#include "platform/private_profile.h"
#include "platform/program_folder.h"
#include "rights/connection_test.h"
#include "rights/design_cache.h"
#include "shell/app_settings.h"
#include "shell/server_set.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace {

const QString kBaseSet = QStringLiteral("BaseSet");

// Reads one key of the BaseSet section; the callers treat an empty result as the key not being
// set.
QString Setting(const char *key)
{
    return ReadIniString(kBaseSet, QString::fromLatin1(key));
}

// The program's version as the about box shows it.
constexpr double kSoftVersion = 7.3;

} // namespace

QString LoginDefaultPassword()
{
    // Reads the BaseSet DefaultPassword key from system.ini in the program folder, with
    // DefaultPassword() as the value passed for a missing key.
    return platform::readProfileString(platform::programPath(QStringLiteral("system.ini")), kBaseSet,
                                       QStringLiteral("DefaultPassword"), DefaultPassword());
}

CLogin::CLogin(QWidget *parent, LoginFrame frame)
    : DataDialog(parent)
    , platform::MessageTarget(this)
    , frame_(std::move(frame))
{
    // With no title bar, the window is moved by the mouse handlers at the end of this file.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    platform::setDialogClientSize(this, 168, 148);
    using platform::createDialogControl;
    AddStatic(QStringLiteral("用户名:"), QRect(22, 42, 30, 10), IDC_USER_LABEL);
    user_ = createDialogControl<QComboBox>(this, IDC_USER, QRect(55, 40, 90, 12));
    // The field is editable so that a name missing from the server's list can still be typed.
    user_->setEditable(true);
    AddStatic(QStringLiteral("密码:"), QRect(22, 60, 30, 10), IDC_PASSWORD_LABEL);
    password_ = createDialogControl<QLineEdit>(this, IDC_PASSWORD, QRect(55, 58, 90, 12));
    password_->setEchoMode(QLineEdit::Password);
    AddStatic(QStringLiteral("系统:"), QRect(22, 78, 30, 10), IDC_SYSTEM_LABEL);
    system_ = createDialogControl<QComboBox>(this, IDC_SYSTEM, QRect(55, 76, 90, 12));
    AddButton(IDC_LOGIN, QStringLiteral("登陆"), QRect(35, 100, 40, 14), &CLogin::OnLogin)->setDefault(true);
    AddButton(IDC_EXIT, QStringLiteral("退出"), QRect(95, 100, 40, 14), &CLogin::OnExit);
    status_ = createDialogControl<QLabel>(this, IDC_STATUS, QRect(10, 128, 148, 10));
    // The field starts with the default password; OnInitDialog clears it when a system list is
    // configured.
    m_Password = LoginDefaultPassword();
    password_->setText(m_Password);
}

CLogin::~CLogin() = default;

int CLogin::DoModal()
{
    return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

bool CLogin::OnInitDialog()
{
    systemList_ = Setting("MultiSystem");
    status_->hide();

    QString splashName = Setting("Splash");
    if (splashName.isEmpty())
        splashName = QStringLiteral("Res\\Splash.jpg");
    // A relative name such as the default one is resolved against the program folder.
    splash_.load(platform::programPath(splashName));
    // Without a picture, the controls keep the places the constructor gave them and OnPaint draws
    // nothing of its own.
    if (!splash_.isNull())
        LayOutOverSplash();

    auto job = std::make_unique<ConnectionTestJob>();
    // The test job carries this dialog's handle.
    job->Dialog = hwnd();
    // The connection test starts here only without a system list; with one, SelectSystem chooses
    // the database at login time.
    if (systemList_.isEmpty()) {
        platform::controlById(this, IDC_SYSTEM_LABEL)->hide();
        system_->hide();
        StartConnectionTest(std::move(job));
    } else {
        // With a choice of systems, both the default password and any name are cleared.
        password_->clear();
        user_->setEditText(QString());
        platform::controlById(this, IDC_SYSTEM_LABEL)->show();
        system_->show();
        FillSystemList(systemList_);
    }
    return true;
}

void CLogin::LayOutOverSplash()
{
    // The window takes the picture's size, centred over its owner.
    setFixedSize(splash_.size());
    const QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    // Worked example: a 400 x 300 picture over an owner frame of (0,0)-(1023,767) gives a centre
    // of (511,383), so the window moves to (311,233).
    const QRect over = owner ? owner->frameGeometry()
                             : (screen() ? screen()->availableGeometry() : QRect(QPoint(0, 0), splash_.size()));
    move(over.center() - QPoint(width() / 2, height() / 2));

    // Each row: its keys, its controls, its default place. Integer divisions
    // truncate as the layout keys were always computed.
    const int x0 = (width() - 170) / 2;
    const int h = (height() - 160) / 2;
    // Worked example: for a 400 x 300 picture, x0 = 115, h = 70 and y0 = 105, so the rows fall at
    // y = 105, 135, 165 and 195.
    const int y0 = h + h / 2;
    struct Row {
        const char *leftKey;
        const char *topKey;
        int first;
        // A second value of 0 marks a row with a single control, such as a button.
        int second;
        QPoint fallback;
    };
    const Row rows[] = {
        {"UserLeft", "UserTop", IDC_USER_LABEL, IDC_USER, {x0, y0}},
        {"PassLeft", "PassTop", IDC_PASSWORD_LABEL, IDC_PASSWORD, {x0, y0 + 30}},
        {"SysLeft", "SysTop", IDC_SYSTEM_LABEL, IDC_SYSTEM, {x0, y0 + 60}},
        {"SubmitLeft", "SubmitTop", IDC_LOGIN, 0, {x0, y0 + 90}},
        {"ExitLeft", "ExitTop", IDC_EXIT, 0, {x0 + 90, y0 + 90}},
    };
    for (const Row &row : rows) {
        // The system row is skipped without a list, because its controls stay hidden.
        if (row.first == IDC_SYSTEM_LABEL && systemList_.isEmpty())
            continue;
        const QString left = Setting(row.leftKey);
        const QString top = Setting(row.topKey);
        QPoint at = row.fallback;
        // Both keys must be set for a row to use them. A place with a negative coordinate leaves
        // that row's controls where they are rather than falling back to the default place.
        if (!left.isEmpty() && !top.isEmpty()) {
            at = QPoint(DecimalTextValue(left), DecimalTextValue(top));
            if (at.x() < 0 || at.y() < 0)
                continue;
        }
        platform::controlById(this, row.first)->move(at);
        if (row.second != 0)
            platform::controlById(this, row.second)->move(at + QPoint(50, -4));
    }

    // The texts painted over the picture: (text, keys, default place, height).
    auto place = [](const char *xKey, const char *yKey, QPoint fallback) {
        const int x = DecimalTextValue(Setting(xKey));
        const int y = DecimalTextValue(Setting(yKey));
        // Unlike the control rows, a coordinate of 0 in either key falls back to the default
        // place.
        return x == 0 || y == 0 ? fallback : QPoint(x, y);
    };
    splashTexts_.clear();
    const QString caption = Setting("MainWndCaption");
    if (!caption.isEmpty())
        splashTexts_.append({caption, place("CaptionX", "CaptionY", {80, 100}), 54});
    const QString company = Setting("CompanyName");
    if (!company.isEmpty())
        splashTexts_.append({company, place("CompanyNameX", "CompanyNameY", {90, 157}), 24});
    // kSoftVersion formatted with one decimal gives "V7.3".
    splashTexts_.append({QStringLiteral("V") + QString::number(kSoftVersion, 'f', 1),
                         place("SoftVersionX", "SoftVersionY", {90, 185}), 24});
}

void CLogin::FillSystemList(const QString &systems)
{
    // Each name ends at the next ";"; the walk stops when nothing is left.
    QString rest = systems;
    while (!rest.isEmpty()) {
        const qsizetype end = rest.indexOf(u';');
        // Worked example: "A;B;" adds "A" and "B" and then stops on the empty rest, while "A;;B"
        // adds "A", an empty entry and "B".
        system_->addItem(end < 0 ? rest : rest.left(end));
        rest = end < 0 ? QString() : rest.mid(end + 1);
    }
    // As a drop-down list starts: nothing chosen.
    system_->setCurrentIndex(-1);
}

void CLogin::ShowStatusText(const QString &text, bool resize)
{
    status_->show();
    if (resize)
        status_->resize(12 * int(text.size()), status_->height());
    status_->setText(text);
}

void CLogin::HideStatusText()
{
    status_->hide();
}

LRESULT CLogin::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_LOGINSTATUSTEXT) {
        // lParam carries the address of a QString, read here while the message is handled; a
        // nonzero wParam asks for the label to be resized to the text.
        ShowStatusText(*reinterpret_cast<const QString *>(lParam), wParam != 0);
        return 1;
    }
    if (msg == WM_LOGINUSERLIST) {
        // The list comes when the server answers: a name the user typed or chose
        // meanwhile stays, the first user is offered only in an empty field.
        const QString typed = user_->currentText();
        user_->addItems(*reinterpret_cast<const QStringList *>(lParam));
        if (typed.isEmpty()) {
            if (user_->count() > 0)
                user_->setCurrentIndex(0);
        } else {
            // For a typed name missing from the list, findText gives -1 and leaves no entry
            // chosen, while setEditText keeps the typed text.
            user_->setCurrentIndex(user_->findText(typed, Qt::MatchExactly | Qt::MatchCaseSensitive));
            user_->setEditText(typed);
        }
        return 1;
    }
    if (msg == WM_LOGINSERVERSET)
        return OnServerSet();
    return platform::MessageTarget::OnMessage(msg, wParam, lParam);
}

LRESULT CLogin::OnServerSet()
{
    const ServerAddresses current = CurrentServerAddresses();
    CServerSet dialog(this);
    dialog.m_Server = current.Server;
    dialog.m_SecondServer = current.SecondServer;
    // The dialog starts from the addresses in use, with the port as decimal text; the text is read
    // back with DecimalTextValue below.
    dialog.m_Port = QString::number(current.Port);
    if (dialog.DoModal() != platform::IDOK)
        return platform::IDCANCEL;
    ServerAddresses chosen;
    chosen.Server = dialog.m_Server;
    chosen.SecondServer = dialog.m_SecondServer;
    chosen.Port = DecimalTextValue(dialog.m_Port);
    SetServerAddresses(chosen);
    // The next connection goes to the server just chosen, not to the one that failed.
    SetCurrentServerAddress(QString());
    // Used from now on; kept for the next start only when the file takes them.
    if (!WriteIniStrings(kBaseSet, {{QStringLiteral("Server"), chosen.Server},
                                    {QStringLiteral("SecondServer"), chosen.SecondServer},
                                    {QStringLiteral("Port"), dialog.m_Port}}))
        platform::messageBox(this, SettingsNotWrittenText() + QStringLiteral(",新的服务器设置只用于本次运行"),
                             QStringLiteral("警告"), platform::MB_OK);
    return platform::IDOK;
}

bool CLogin::SelectSystem()
{
    // The setting is read again rather than taken from OnInitDialog.
    systemList_ = Setting("MultiSystem");
    if (systemList_.isEmpty())
        return true;
    // FillSystemList leaves nothing chosen, so the user must pick a system.
    if (system_->currentIndex() < 0) {
        platform::messageBox(this, QStringLiteral("请选择要登陆的系统"), QStringLiteral("提示"), platform::MB_OK);
        return false;
    }
    const QString name = system_->currentText();
    // The BaseSet key named after the system holds that system's connection setting.
    const QString setting = ReadIniString(kBaseSet, name).trimmed();
    if (setting.isEmpty()) {
        platform::messageBox(this, QStringLiteral("%1设置不能为空,请检查System设置").arg(name), QStringLiteral("提示"),
                             platform::MB_OK);
        return false;
    }
    QString connectionString = setting;
    if (NetworkMode() == 1) {
        // "address:port:connection string"; the connection string may hold colons itself.
        const QString address = setting.section(u':', 0, 0);
        int port = 0;
        if (!ServerPortOfText(setting.section(u':', 1, 1), &port)) {
            platform::messageBox(this, QStringLiteral("%1设置中的端口必须是1到65535之间的整数,请检查System设置").arg(name),
                                 QStringLiteral("提示"), platform::MB_OK);
            return false;
        }
        connectionString = setting.section(u':', 2);
        ServerAddresses servers = CurrentServerAddresses();
        servers.Server = address;
        servers.Port = port;
        SetServerAddresses(servers);
        // Clearing the current address makes the next connection use the address just set.
        SetCurrentServerAddress(QString());
    }
    const QString path = DataLinkFilePath();
    // The database is reopened only when the data link file was written and the frame gave a
    // callback. A failed write still lets the login go on.
    if (WriteDataLinkString(path, connectionString) && frame_.ReopenDatabase)
        frame_.ReopenDatabase(path);
    return true;
}

void CLogin::OnLogin()
{
    m_UserName = user_->currentText();
    m_Password = password_->text();
    // The fields are read before the system check, so a failed check leaves the dialog as it was
    // for another try.
    if (!SelectSystem())
        return;

    const QString refused = QStringLiteral("用户名或密码不正确!");
    // A quote can match no stored user name; refused here, it never reaches a
    // server that might paste it into SQL.
    if (m_UserName.contains(u'\'')) {
        platform::messageBox(this, refused, ApplicationTitle(), platform::MB_OK);
        return;
    }
    // Only the digest of the password is sent: the name travels in FileName and the digest in
    // KeyValue.
    const QString digest = Md5HexOfString(m_Password);
    CSendData request;
    request.Command = RequestCommand::Login;
    request.FileName = m_UserName;
    request.KeyValue = digest;
    // Without a reply nothing further happens: the request layer has told what
    // it had to, and the dialog stays for another try.
    CGetData reply;
    if (!SubmitRequest(reply, request))
        return;
    if (reply.Status == 0) {
        // A refusal that says why (the database cannot be reached, too many
        // attempts) was shown by the request layer: it is no wrong password.
        if (reply.Message.isEmpty())
            platform::messageBox(this, refused, ApplicationTitle(), platform::MB_OK);
        return;
    }
    if (reply.Status == 10) {
        platform::messageBox(this, QStringLiteral("该用户已在线!"), ApplicationTitle(), platform::MB_OK);
        return;
    }
    // Any other status shows nothing here and leaves the dialog open.
    if (reply.Status != 1)
        return;

    SessionInfo session;
    // The reply's Number1 is the session token, Text2 is the login document read into the session,
    // and ResultXml holds the rights rows for NodeList.
    session.Token = reply.Number1;
    session.UserName = m_UserName;
    session.PasswordDigest = digest;
    session.MainWndCaption = ApplicationCaption();
    ReadLoginDocument(reply.Text2, &session);
    ReadRightsRows(reply.ResultXml, &session.NodeList);
    // The session is stored and made current before FillFrame copies from it and before the design
    // cache is synced.
    session_ = session;
    SetCurrentSession(session);
    FillFrame();

    if (frame_.Database)
        SyncDesignCache(*frame_.Database, session, this);
    accept();
}

void CLogin::FillFrame()
{
    // Each frame pointer is optional and skipped when null; the node list is appended to, not
    // replaced.
    if (frame_.NodeList)
        frame_.NodeList->append(session_.NodeList);
    if (frame_.AdminFlag)
        *frame_.AdminFlag = session_.MayDesign;
    if (frame_.GroupAutoSet)
        *frame_.GroupAutoSet = session_.AutoSet;
    if (frame_.GroupNavigateName)
        *frame_.GroupNavigateName = session_.NavigateName;
}

void CLogin::OnExit()
{
    // PostQuitMessage asks the application's loop to end, and reject makes DoModal return
    // IDCANCEL.
    PostQuitMessage(0);
    reject();
}

void CLogin::paintEvent(QPaintEvent *event)
{
    // The base class paints first, so the picture and its texts lie over it.
    DataDialog::paintEvent(event);
    OnPaint();
}

void CLogin::OnPaint()
{
    if (splash_.isNull())
        return;
    QPainter painter(this);
    // The picture is stretched to the window, which LayOutOverSplash sized to the picture.
    painter.drawPixmap(rect(), splash_);
    for (const SplashText &text : splashTexts_) {
        platform::LogicalFontRequest font;
        font.face = QStringLiteral("黑体");
        font.height = text.height;
        font.weight = 100;
        painter.setFont(platform::fontForLogicalFont(font));
        painter.setPen(Qt::black);
        // The text's rectangle runs from its place to a full window size, so it is not cut short.
        painter.drawText(QRect(text.position, QSize(width(), height())), Qt::AlignLeft | Qt::AlignTop, text.text);
    }
}

void CLogin::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(event->globalPosition().toPoint());
    DataDialog::mousePressEvent(event);
}

void CLogin::mouseMoveEvent(QMouseEvent *event)
{
    OnMouseMove(event->globalPosition().toPoint());
    DataDialog::mouseMoveEvent(event);
}

void CLogin::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonUp();
    DataDialog::mouseReleaseEvent(event);
}

void CLogin::OnLButtonDown(const QPoint &screen)
{
    dragging_ = 1;
    lastCursor_ = screen;
}

void CLogin::OnMouseMove(const QPoint &screen)
{
    if (!dragging_)
        return;
    // Worked example: a cursor going from (500,300) to (510,305) moves the window by (10,5).
    move(pos() + (screen - lastCursor_));
    lastCursor_ = screen;
}

void CLogin::OnLButtonUp()
{
    dragging_ = 0;
    // Both fields are reset, so moves after the release no longer move the window.
    lastCursor_ = QPoint();
}
