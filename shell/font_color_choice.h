#pragma once

#include "core/log_font.h"

class QFont;
class QWidget;

// A font chosen in the font dialog as a logical-font description: `base` with the
// face, the pixel height (negative: a character height), the weight (100 to 900),
// italic, underline and strike-out of `font`.
LOGFONTW LogFontOfChosen(const QFont &font, const LOGFONTW &base);

// The font dialog for screen fonts with effects, opened on a font and its text
// colour. On OK: true, the chosen description (the font's own with the choice
// written over it) and the chosen colour (0x00BBGGRR). The caller gives them to
// the widget whose font it is.
bool ChooseFontAndColor(QWidget *owner, const CLogFont &font, LOGFONTW *chosen, quint32 *color);
