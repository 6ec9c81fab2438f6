#pragma once

#include "platform/window_types.h"

// Registered messages of the shell, each registered once by its name, so any window of
// the program (or of another folder registering the same name) gets the same id.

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
