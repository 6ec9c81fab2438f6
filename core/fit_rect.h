#pragma once

#include <QRect>

// With fit set, the largest rectangle of ratio width : height centred in the box
// (the other side truncated to whole pixels); without it the box itself. An
// empty rectangle when width or height is 0.
QRect FitRect(const QRect &box, bool fit, int width, int height);
