/*
 * Loads a grid picture by type and id, reattaching the animated picture to the viewport first so
 * it takes the viewport's current size.
 */
#include "grid/busy_picture.h"

#include "grid/grid_resources.h"

#include <QWidget>

bool BusyPicture::LoadFromResource(const QString &type, int id)
{
    const QByteArray bytes = GridResource(type, id);
    if (bytes.isEmpty() || !viewport_)
        return false;
    picture_.Detach();
    picture_.Attach(viewport_);
    return picture_.LoadFromMemory(bytes);
}
