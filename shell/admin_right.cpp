/*
 * Finds the main frame among the top-level widgets by matching the main window's handle, and gates
 * administrator-only operations on that frame's AdminFlag.
 */
#include "shell/admin_right.h"

#include "core/request_environment.h"
#include "core/show_message.h"
#include "shell/main_frame.h"

#include <QApplication>

CMainFrame *MainFrame()
{
    const HWND main = MainWindow();
    if (!main)
        return nullptr;
    // Top-level widgets that are not CMainFrame are skipped by the cast.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *frame = dynamic_cast<CMainFrame *>(widget); frame && frame->hwnd() == main)
            return frame;
    }
    return nullptr;
}

bool RequireAdministrator()
{
    if (const CMainFrame *frame = MainFrame(); frame && frame->AdminFlag)
        return true;
    ShowMessage(0, QStringLiteral("您没有管理员权限,不能进行该操作!"));
    return false;
}
