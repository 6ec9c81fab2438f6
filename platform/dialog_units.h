#pragma once

#include <QRect>
#include <QSize>

class QFont;

namespace platform {

// Windows' MulDiv: number * numerator / denominator through 64 bits, rounded half away
// from zero; -1 when the denominator is 0 or the result does not fit.
int MulDiv(int number, int numerator, int denominator);

// A dialog's base units for its font: the average width of "A".."Z" and "a".."z"
// ((width / 26 + 1) / 2, as Windows rounds it) and the font's height.
struct DialogBaseUnits {
    int x = 0;
    int y = 0;
};
DialogBaseUnits dialogBaseUnits(const QFont &dialogFont);

// Dialog units to pixels as MapDialogRect does: left and right edges are x * baseX / 4,
// top and bottom y * baseY / 8, each rounded with MulDiv; the pixel size is the distance
// between the mapped edges.
QRect mapDialogRect(const QRect &dialogUnits, const DialogBaseUnits &base);
QRect mapDialogRect(const QRect &dialogUnits, const QFont &dialogFont);
QSize mapDialogSize(const QSize &dialogUnits, const QFont &dialogFont);

} // namespace platform
