/*
 * Reads an image with its format fixed to the file's suffix or to the given format, with automatic
 * detection turned off.
 */
#include "platform/resource_image.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>

namespace platform {

QImage ResourceImage(const QString &path)
{
    QImageReader reader(path, QFileInfo(path).suffix().toLatin1().toLower());
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

QImage ResourceImage(QByteArray bytes, const char *format)
{
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

} // namespace platform
