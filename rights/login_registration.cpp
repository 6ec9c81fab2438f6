/*
 * Builds the LoginFrame that points the login at a CMainFrame's members, and registers runners
 * that construct a CLogin and return its DoModal result. One form finds the frame from the view's
 * window at each run; the other reuses one LoginFrame given at registration.
 */
#include "rights/login_registration.h"

#include "data/startup_connection.h"
#include "rights/login_dialog.h"
#include "shell/login_runner.h"
#include "shell/main_frame.h"

#include <QWidget>

LoginFrame LoginFrameOf(CMainFrame &frame)
{
    LoginFrame targets;
    targets.NodeList = &frame.NodeList;
    targets.AdminFlag = &frame.AdminFlag;
    targets.GroupAutoSet = &frame.GroupAutoSet;
    targets.GroupNavigateName = &frame.GroupNavigateName;
    targets.Database = &frame.DbHolder().Connection();
    CDbHolder *holder = &frame.DbHolder();
    // The lambda keeps only the holder's pointer, so the frame's CDbHolder must outlive every use
    // of ReopenDatabase.
    targets.ReopenDatabase = [holder](const QString &path) { OpenDatabaseFromUdl(path, *holder); };
    return targets;
}

void RegisterLogin()
{
    RegisterLoginRunner([](QWidget *view) {
        // A null view, or a window that is not a CMainFrame, gives an empty LoginFrame, whose null
        // members the login leaves alone.
        auto *frame = view ? dynamic_cast<CMainFrame *>(view->window()) : nullptr;
        CLogin login(view, frame ? LoginFrameOf(*frame) : LoginFrame());
        return login.DoModal();
    });
}

void RegisterLogin(const LoginFrame &frame)
{
    RegisterLoginRunner([frame](QWidget *view) {
        CLogin login(view, frame);
        return login.DoModal();
    });
}
