#include "shell/vesk_app.h"

#include "shell/app_settings.h"
#include "shell/main_frame.h"
#include "shell/placeholder_view.h"
#include "shell/resource_ids.h"
#include "shell/string_table.h"
#include "shell/vesk_doc.h"
#include "shell/vesk_view.h"

#include "core/show_message.h"
#include "platform/font_faces.h"
#include "platform/program_folder.h"
#include "platform/qt_translations.h"
#include "platform/remote_message.h"

#include <QIcon>
#include <QPixmap>
#include <QScreen>

#include <csignal>

CVeskApp::CVeskApp(int &argc, char **argv)
    : QApplication(argc, argv)
{
    // Without Qt's translations installed its dialogs stay in English.
    platform::installQtTranslations();
}

CVeskApp::~CVeskApp()
{
    ExitInstance(0);
}

bool CVeskApp::InitInstance()
{
    LoadSettings();
    InstallProgramIcon();

    // Sockets: a peer that closes must fail our send, not end the program.
    if (std::signal(SIGPIPE, SIG_IGN) == SIG_ERR) {
        ShowMessage(0, LoadResourceString(IDS_SOCKETS_INIT_FAILED));
        return false;
    }
    platform::installFaceSubstitutions();

    // The template's roles: the document, the frame, and the views the frame's
    // client area makes by class name.
    RegisterVeskView();
    RegisterPlaceholderViews();
    document_ = std::make_unique<CVeskDoc>();
    frame_ = std::make_unique<CMainFrame>(document_.get());
    if (!frame_->LoadFrame())
        return false;
    // Other programs reach the frame from here on, also while the login is shown.
    remote_ = std::make_unique<platform::RemoteMessageServer>(frame_->hwnd(),
                                                              QStringList{QStringLiteral("WM_DEVELOPSIGN")});
    if (!remote_->listen())
        qWarning("vesk: no WM_DEVELOPSIGN from other programs: %s", qPrintable(remote_->errorString()));
    return ShowMainFrame(*frame_);
}

void InstallProgramIcon()
{
    const QPixmap icon(platform::programPath(QStringLiteral("Res\\MainIcon.ico")));
    if (!icon.isNull())
        QApplication::setWindowIcon(QIcon(icon));
}

bool ShowMainFrame(CMainFrame &frame)
{
    // Maximising is the window manager's job; without one the window still fills
    // the screen. Done first: the login centres over the frame.
    frame.setGeometry(frame.screen()->availableGeometry());
    // A frame without its database has ended the program: no login follows.
    if (!frame.DatabaseOpen() || !frame.InitialUpdateFrame())
        return false;

    frame.setWindowTitle(ApplicationCaption());
    frame.showMaximized();
    return true;
}

int CVeskApp::ExitInstance(int exitCode)
{
    remote_.reset();
    frame_.reset();
    document_.reset();
    return exitCode;
}
