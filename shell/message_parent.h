#pragma once

#include "platform/window_types.h"

class QWidget;

// The nearest window above `widget` that receives messages: a control placed on
// a scrolled canvas still reaches the view that owns the canvas. 0 when none.
HWND MessageParent(const QWidget *widget);
