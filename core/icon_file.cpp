#include "core/icon_file.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QtEndian>

namespace {

constexpr int IconSide = 32;
constexpr quint16 MaxIconImages = 64;
// Far beyond 64 images of 256 x 256 pixels in 32 bits.
constexpr qint64 MaxIconFileSize = qint64(32) << 20;

void putU16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void putU32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

int distanceFromSide(const QSize &size, int side)
{
    return qAbs(size.width() - side) + qAbs(size.height() - side);
}

// The image of the ".ico" data closest to side x side pixels, scaled to that size;
// null when the data holds no icon.
QImage ReadIconImage(QIODevice *device, int side)
{
    QImageReader reader(device, "ico");
    QImage best;
    do {
        const QImage image = reader.read();
        if (image.isNull())
            break;
        if (best.isNull() || distanceFromSide(image.size(), side) < distanceFromSide(best.size(), side))
            best = image;
    } while (reader.jumpToNextImage());
    if (!best.isNull() && best.size() != QSize(side, side))
        best = best.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return best;
}

// The image of ".ico" bytes closest to side x side pixels. A directory may
// claim up to 65,535 images, each decoded in turn; icons hold a handful, so only
// the first MaxIconImages are looked at.
QImage ReadIconBytes(QByteArray data, int side)
{
    if (data.size() >= 6 && qFromLittleEndian<quint16>(data.constData() + 4) > MaxIconImages) {
        data.detach();
        qToLittleEndian<quint16>(MaxIconImages, data.data() + 4);
    }
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    return ReadIconImage(&buffer, side);
}

} // namespace

QIcon LoadIconFile(const char *bytes, qsizetype length)
{
    if (!bytes || length <= 0)
        return QIcon();
    // Decoded from memory: no "Icon.ico" file is written into the program folder.
    const QImage best = ReadIconBytes(QByteArray::fromRawData(bytes, length), IconSide);
    return best.isNull() ? QIcon() : QIcon(QPixmap::fromImage(best));
}

QPixmap LoadIconFileAt(const QString &path, int side)
{
    QFile file(path);
    if (side <= 0 || !file.open(QIODevice::ReadOnly) || file.size() > MaxIconFileSize)
        return QPixmap();
    const QImage image = ReadIconBytes(file.readAll(), side);
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

QByteArray IconToIcoBytes(const QIcon &icon)
{
    if (icon.isNull())
        return QByteArray();
    const QList<QSize> sizes = icon.availableSizes();
    const QSize size = sizes.isEmpty() ? QSize(IconSide, IconSide) : sizes.front();
    const QImage image = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
    if (image.isNull() || image.width() > 256 || image.height() > 256)
        return QByteArray();

    const int width = image.width();
    const int height = image.height();
    const int colourRow = width * 4;
    const int maskRow = ((width + 31) / 32) * 4;
    const quint32 headerSize = 40;
    const quint32 imageSize = headerSize + quint32(colourRow * height) + quint32(maskRow * height);

    QByteArray out;
    out.reserve(int(22 + imageSize));
    // Icon directory and its one entry.
    putU16(out, 0);
    putU16(out, 1);
    putU16(out, 1);
    out.append(char(width & 0xFF)); // 256 is written as 0
    out.append(char(height & 0xFF));
    out.append(char(32)); // planes x bits per pixel of the colour image
    out.append('\0');
    putU16(out, 0);
    putU16(out, 0);
    putU32(out, imageSize);
    putU32(out, 22);
    // Bitmap header; icon images count colour and mask rows together.
    putU32(out, headerSize);
    putU32(out, quint32(width));
    putU32(out, quint32(height * 2));
    putU16(out, 1);
    putU16(out, 32);
    putU32(out, 0); // uncompressed
    putU32(out, quint32(colourRow * height + maskRow * height));
    putU32(out, 0);
    putU32(out, 0);
    putU32(out, 0);
    putU32(out, 0);
    // Rows bottom up: colour as B, G, R, A, then the mask.
    for (int y = height - 1; y >= 0; --y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < width; ++x)
            putU32(out, line[x]);
    }
    for (int y = height - 1; y >= 0; --y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        QByteArray row(maskRow, '\0');
        for (int x = 0; x < width; ++x) {
            if (qAlpha(line[x]) == 0)
                row[x / 8] = char(uchar(row[x / 8]) | (0x80 >> (x % 8)));
        }
        out.append(row);
    }
    return out;
}
