#pragma once

#include "data/pic_ex.h"

#include <QPointer>
#include <QString>

class QWidget;

// The picture a grid shows in place of its cells while its data is on the way: the
// shared animated picture over the grid's viewport, fed from the grid's own pictures.
// While it holds an image it paints the viewport instead of the grid.
class BusyPicture {
public:
    explicit BusyPicture(QWidget *viewport) : viewport_(viewport) {}

    // One of the grid's own pictures by type and id; false when there is none or it
    // does not decode. The picture takes the viewport's size as it is now: the grid
    // is laid out after it is made, so the size at construction would be stale.
    bool LoadFromResource(const QString &type, int id);
    // Ends the animation and releases the image; the grid paints itself again.
    void Stop() { picture_.Stop(); }
    bool HasImage() const { return picture_.IsLoaded(); }
    int FrameNumber() const { return picture_.IsLoaded() ? picture_.FrameIndex() : -1; }
    // The display settings and the redraw.
    CPicEx &Picture() { return picture_; }

private:
    QPointer<QWidget> viewport_;
    CPicEx picture_;
};
