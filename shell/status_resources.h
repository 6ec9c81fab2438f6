#pragma once

#include <QIcon>
#include <QList>
#include <QPixmap>

// The status bar's pictures, drawn by the program itself.
enum StatusResourceId {
    IDI_STATUS_WELCOME = 370, // the welcome pane's icon
    IDI_STATUS_COMPANY = 372, // the news line's icon
    IDR_STATUS_BUSY = 303,    // the busy animation
};

// The icon with that resource id; a null icon for an unknown id.
QIcon LoadStatusIcon(int resourceId);

// The frames of the animation with that resource id, 16 x 16 pixels each, and the
// time each frame stays; no frames for an unknown id.
QList<QPixmap> LoadStatusAnimation(int resourceId);
constexpr int StatusAnimationFrameMs = 100;
