/*
 * Turns a font picked in the dialog into a logical-font record and runs the font-and-colour
 * dialog.
 */
#include "shell/font_color_choice.h"

#include "platform/color_ref.h"
#include "platform/font_dialog.h"

#include <QFont>

#include <algorithm>

LOGFONTW LogFontOfChosen(const QFont &font, const LOGFONTW &base)
{
    LOGFONTW lf = base;
    int pixels = font.pixelSize();
    // A font sized in points is converted at 96 pixels per inch: 12 pt gives 16 px, stored as -16.
    if (pixels <= 0)
        pixels = qRound(font.pointSizeF() * 96.0 / 72.0);
    lf.lfHeight = -pixels;
    lf.lfWeight = font.weight();
    lf.lfItalic = font.italic() ? 1 : 0;
    lf.lfUnderline = font.underline() ? 1 : 0;
    lf.lfStrikeOut = font.strikeOut() ? 1 : 0;
    // One unit is kept free and the whole array is zeroed first, so the face name is always
    // terminated.
    const QString face = font.family().left(LOGFONTW::faceNameUnits - 1);
    std::fill(std::begin(lf.lfFaceName), std::end(lf.lfFaceName), u'\0');
    std::copy_n(reinterpret_cast<const char16_t *>(face.utf16()), face.size(), lf.lfFaceName);
    return lf;
}

bool ChooseFontAndColor(QWidget *owner, const CLogFont &font, LOGFONTW *chosen, quint32 *color)
{
    QFont qfont = font.ToQFont();
    QColor qcolor = font.Color();
    // On cancel neither output is written.
    if (!platform::chooseFont(owner, font.ToQFont(), font.Color(), &qfont, &qcolor))
        return false;
    *chosen = LogFontOfChosen(qfont, font.LogFont);
    *color = platform::colorRefFromColor(qcolor);
    return true;
}
