#include "platform/image_encoders.h"

#include "platform/gif_writer.h"

#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

namespace platform {

QList<ImageEncoder> imageEncoders()
{
    QList<ImageEncoder> encoders;
    bool haveGif = false;
    for (const QByteArray &mime : QImageWriter::supportedMimeTypes()) {
        const QList<QByteArray> formats = QImageWriter::imageFormatsForMimeType(mime);
        if (formats.isEmpty())
            continue;
        encoders.append({QString::fromLatin1(mime), formats.front()});
        haveGif = haveGif || mime == "image/gif";
    }
    // Qt reads GIF but does not write it; our own writer does.
    if (!haveGif)
        encoders.append({QStringLiteral("image/gif"), QByteArray("gif")});
    return encoders;
}

bool writeImageFile(const QImage &image, const QString &path, const QByteArray &format)
{
    if (image.isNull())
        return false;
    if (format.compare("gif", Qt::CaseInsensitive) == 0
        && !QImageWriter::supportedImageFormats().contains("gif")) {
        const QByteArray bytes = encodeGif(image);
        if (bytes.isEmpty())
            return false;
        QSaveFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()
               && file.commit();
    }
    QImageWriter writer(path, format);
    return writer.write(image);
}

} // namespace platform
