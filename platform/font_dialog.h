#pragma once

#include <QColor>
#include <QFont>

#include <functional>

class QWidget;

namespace platform {

// The font dialog for screen fonts with effects: face, style, size, underline,
// strike-out and a text colour. True, with the choice, on OK.
bool chooseFont(QWidget *parent, const QFont &initialFont, const QColor &initialColor, QFont *font, QColor *color);

// Replaces the dialog (tests): the handler gets the initial font and colour and
// answers as the dialog would. An empty handler brings the dialog back. Returns
// the previous handler.
using FontDialogHandler = std::function<bool(const QFont &initialFont, const QColor &initialColor, QFont *font,
                                             QColor *color)>;
FontDialogHandler setFontDialogHandler(FontDialogHandler handler);

} // namespace platform
