#pragma once

#include "platform/window_types.h"

// The program's registered window messages, registered by name when the program
// starts. Pointers they carry stay valid only while a sent message is handled.
extern const UINT WM_DATACHANGE;
extern const UINT WM_SENDTOWND;
extern const UINT WM_SOCKETRET;
extern const UINT WM_DYNSENDMESSAGE;
extern const UINT WM_BTNPRESSED;
extern const UINT WM_CREATESHEET;
extern const UINT WM_REMOVESHEET;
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
