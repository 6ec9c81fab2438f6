/*
 * Fits a picture of a given ratio inside a box, centred, or returns the box itself.
 */
#include "core/fit_rect.h"

QRect FitRect(const QRect &box, bool fit, int width, int height)
{
    if (width == 0 || height == 0)
        return QRect();
    if (!fit)
        return box;
    const double picture = double(width) / double(height);
    const int boxWidth = box.width();
    const int boxHeight = box.height();
    // A box of height 0 or less takes this branch, which avoids dividing by it; for a 200×100 box
    // and a 4:3 picture, 2.0 > 1.333, so w = 133 and x moves 33 to the right.
    if (boxHeight <= 0 || double(boxWidth) / double(boxHeight) > picture) {
        const int w = int(double(boxHeight) * picture);
        return QRect(box.left() + (boxWidth - w) / 2, box.top(), w, boxHeight);
    }
    const int h = int(double(boxWidth) / picture);
    return QRect(box.left(), box.top() + (boxHeight - h) / 2, boxWidth, h);
}
