#pragma once

#include "platform/window_types.h"

// The program's registered window messages, registered by name when the program
// starts. Pointers they carry stay valid only while a sent message is handled.
extern const UINT WM_DATACHANGE;
extern const UINT WM_SENDTOWND;
extern const UINT WM_SOCKETRET;
extern const UINT WM_DYNSENDMESSAGE;
// To the main frame: open a model node. wParam: pointer to a parameter text or 0;
// lParam: OpenNodeRequest. Result 1 when the node was opened.
extern const UINT WM_BTNPRESSED;
// Posted by the main frame to itself: wParam 0, lParam a SheetTabItem that the
// receiver owns and frees.
extern const UINT WM_CREATESHEET;
// To the main frame: close the current tab (never the first). Result 1.
extern const UINT WM_REMOVESHEET;
// To the view that was just created in the lower pane of the tabbed splitter:
// wParam 0, lParam the tab's SheetTabItem or 0, valid only during the send.
extern const UINT WM_REFRESHVIEW;
extern const UINT WM_INITDATA;
extern const UINT WM_TRANSACTIONTIP;
extern const UINT WM_ANIMATE;
extern const UINT WM_SETDEBUGMESSAGE;
extern const UINT WM_ISPRESSED;
extern const UINT WM_GETPARENTNODETYPE;
extern const UINT WM_INSERTNODE;
extern const UINT WM_DELETENODE;
extern const UINT WM_REFRESHTRANSPARENTWINDOW;
extern const UINT WM_REFRESHPRINTWINDOW;
extern const UINT WM_SQLTEXTCHANGE;
extern const UINT WM_DEVELOPSIGN;
