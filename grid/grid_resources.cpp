/*
 * Looks up embedded resource files by a type name and an id and returns their raw bytes, or empty
 * bytes for an unknown pair or a file that will not open. LoadGridImageList decodes the bitmap
 * strip once, turns its white pixels transparent and cuts it into 16-pixel-wide images.
 */
#include "grid/grid_resources.h"

#include "platform/resource_image.h"

#include <QFile>

namespace {

constexpr int kImageWidth = 16;

QString ResourcePath(const QString &type, int id)
{
    // The type matches in any case, so "gif" 370 also finds the file.
    if (type.compare(QLatin1String("GIF"), Qt::CaseInsensitive) == 0 && id == 370)
        return QStringLiteral(":/grid/busy.gif");
    if (type.compare(QLatin1String("BITMAP"), Qt::CaseInsensitive) == 0 && id == 379)
        return QStringLiteral(":/grid/operation_images.png");
    return QString();
}

} // namespace

QByteArray GridResource(const QString &type, int id)
{
    const QString path = ResourcePath(type, id);
    if (path.isEmpty())
        return QByteArray();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QList<QImage> LoadGridImageList()
{
    // Decoded once; images are shared by every grid.
    static const QList<QImage> images = [] {
        QList<QImage> list;
        QImage strip = platform::ResourceImage(GridResource(QStringLiteral("BITMAP"), 379), "png");
        // The list is built only once, so a missing or undecodable bitmap leaves it empty for
        // good.
        if (strip.isNull())
            return list;
        strip = strip.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < strip.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(strip.scanLine(y));
            for (int x = 0; x < strip.width(); ++x) {
                // Only the colour bits are compared, so white of any alpha becomes 0, fully
                // transparent; 0xFFFFFFFF turns into 0.
                if ((line[x] & 0xFFFFFF) == 0xFFFFFF)
                    line[x] = 0;
            }
        }
        // Only whole slices are taken: a 40-pixel-wide strip gives two images, at x 0 and 16, and
        // its last 8 columns are dropped.
        for (int x = 0; x + kImageWidth <= strip.width(); x += kImageWidth)
            list.append(strip.copy(x, 0, kImageWidth, strip.height())
                            .convertToFormat(QImage::Format_ARGB32_Premultiplied));
        return list;
    }();
    return images;
}
