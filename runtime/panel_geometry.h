#pragma once

#include <QRect>
#include <QSize>

class CDlgFile;

// How the controls of a design are placed in their host. A dialog places them at
// their designed rectangles; a tab form stretches the design to its client area
// (never shrinks it) and may move it by an offset.
struct PanelScale {
    bool scaled = false; // false: the designed rectangles as they are
    int dx = 0;
    int dy = 0;
    float sx = 1.0f;
    float sy = 1.0f;

    // The same factors without the offset, for the children of a container.
    PanelScale inner() const { return PanelScale{scaled, 0, 0, sx, sy}; }
};

// The scale of a tab form whose client area is `client` for a design of `design`
// (width W and height H, the height counting a 25-pixel caption bar), and the size
// the form scrolls over.
PanelScale FormScale(QSize design, QSize client, QSize *scrollSize);

// The rectangle of a control record in its parent, in pixels.
QRect ControlRect(const CDlgFile &record, const PanelScale &scale);

// The rectangle of a drop-down list: as tall as four designed heights, room for
// the open list.
QRect DropDownRect(const QRect &rect);
