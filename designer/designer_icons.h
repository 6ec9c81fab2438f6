#pragma once

#include <QColor>
#include <QIcon>

// The colours of the program's own toolbar pictures.
namespace DesignerIconColour {
inline const QColor Ink{0x26, 0x32, 0x38};
inline const QColor Blue{0x2f, 0x6f, 0xc0};
inline const QColor Pale{0xdd, 0xe8, 0xf6};
inline const QColor Green{0x2e, 0x8b, 0x47};
inline const QColor Red{0xc6, 0x28, 0x28};
} // namespace DesignerIconColour

// The pictures of the designer's toolbar buttons, drawn by the program itself: the
// control toolbar's (32 x 31) and the layout toolbar's (32 x 32), by toolbar
// resource and command id. A null icon for a command without a button.
QIcon LoadDesignerIcon(int toolbarResource, int commandId);
