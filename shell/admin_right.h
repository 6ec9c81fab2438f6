#pragma once

class CMainFrame;

// The program's main frame, found by the main window's handle; null before it
// exists and after it is gone.
CMainFrame *MainFrame();

// True for an administrator. Anyone else, and anyone when there is no frame to
// ask, is told "您没有管理员权限,不能进行该操作!" and gets false.
bool RequireAdministrator();
