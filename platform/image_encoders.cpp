#include "platform/image_encoders.h"

#include "platform/gif_writer.h"

#include "platform/whole_file.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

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

QByteArray encodeImage(const QImage &image, const QByteArray &format)
{
    if (image.isNull())
        return QByteArray();
    if (format.compare("gif", Qt::CaseInsensitive) == 0 && !QImageWriter::supportedImageFormats().contains("gif"))
        return encodeGif(image);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    return writer.write(image) ? bytes : QByteArray();
}

bool writeImageFile(const QImage &image, const QString &path, const QByteArray &format, QString *error)
{
    // Encoded first, then written whole: a file the disk cannot take whole is
    // not left behind.
    const QByteArray bytes = encodeImage(image, format);
    return !bytes.isEmpty() && writeWholeFile(path, bytes, error);
}

} // namespace platform
