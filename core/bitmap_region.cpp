/*
 * Loads image bytes into a QImage and derives a window shape from it. The region keeps every pixel
 * whose colour lies outside a per-channel range, gathered as horizontal one-pixel-high runs.
 */
#include "core/bitmap_region.h"

#include <QList>
#include <QRect>

int LoadBitmapFromBytes(const char *bytes, qsizetype length, QImage &bitmap)
{
    bitmap = QImage();
    if (!bytes || length <= 0)
        return 0;
    // QImage takes an int length, so longer inputs are capped at INT_MAX bytes.
    bitmap.loadFromData(reinterpret_cast<const uchar *>(bytes), int(qMin<qsizetype>(length, INT_MAX)));
    return bitmap.isNull() ? 0 : 1;
}

QRegion CreateRegionFromBitmap(const QImage &bitmap, quint32 transparent, quint32 tolerance)
{
    if (bitmap.isNull())
        return QRegion();
    // RGB32 makes every scan line an array of QRgb, whatever the source format.
    const QImage image = bitmap.convertToFormat(QImage::Format_RGB32);
    // Each channel compared with its own: red with red, and so on.
    const auto low = [transparent](int shift) { return int((transparent >> shift) & 0xFF); };
    const auto high = [transparent, tolerance](int shift) {
        return qMin(255, int((transparent >> shift) & 0xFF) + int((tolerance >> shift) & 0xFF));
    };
    // Red sits in the low byte: transparent 0x00FF00FF with tolerance 0x00101010 keeps out red
    // 255, green 0 to 16 and blue 255.
    const int lowR = low(0), lowG = low(8), lowB = low(16);
    const int highR = high(0), highG = high(8), highB = high(16);
    const auto isTransparent = [&](QRgb pixel) {
        const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
        return r >= lowR && r <= highR && g >= lowG && g <= highG && b >= lowB && b <= highB;
    };

    QList<QRect> runs;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (isTransparent(line[x]))
                continue;
            const int start = x;
            // Extends the run over consecutive kept pixels; the outer loop then resumes after its
            // last pixel.
            while (x + 1 < image.width() && !isTransparent(line[x + 1]))
                ++x;
            runs.append(QRect(start, y, x - start + 1, 1));
        }
    }
    QRegion region;
    region.setRects(runs.constData(), int(runs.size()));
    return region;
}
