#pragma once

#include <QIcon>

// The pictures of the designer's toolbar buttons, drawn by the program itself: the
// control toolbar's (32 x 31) and the layout toolbar's (32 x 32), by toolbar
// resource and command id. A null icon for a command without a button.
QIcon LoadDesignerIcon(int toolbarResource, int commandId);
