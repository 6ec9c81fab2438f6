/*
 * Tests the GIF encoder by decoding its output with Qt's GIF reader and comparing pixels. Images
 * with at most 256 colours must come back exactly, and richer ones only closely. Fully transparent
 * pixels must stay transparent and opaque ones opaque. A null image must give no bytes at all.
 */
#include "platform/gif_writer.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// The reader gets a QBuffer over a copy because QBuffer takes a non-const QByteArray pointer.
// Naming "gif" stops the reader from guessing the format. Converting to ARGB32 lets decoded pixels
// compare directly with the ARGB32 source.
QImage decode(const QByteArray &bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    return reader.read().convertToFormat(QImage::Format_ARGB32);
}

// Exact colours survive as long as the image has at most 256 of them; the sizes
// cover one-pixel images, odd widths and enough pixels to fill the code table.
TEST(GifWriterTest, FewColoursRoundTripExactly)
{
    const struct {
        int width, height, colours;
    } cases[] = {{1, 1, 1}, {3, 2, 2}, {17, 9, 5}, {64, 64, 256}, {300, 200, 37}};
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2 with %3 colours").arg(c.width).arg(c.height).arg(c.colours).toStdString());
        QImage image(c.width, c.height, QImage::Format_ARGB32);
        // The seed is fixed, so each run draws the same pixels and a failure repeats.
        QRandomGenerator random(42);
        QList<QRgb> palette;
        for (int i = 0; i < c.colours; ++i)
            palette.append(qRgb(i * 7 % 256, i * 13 % 256, i));
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                image.setPixel(x, y, palette[random.bounded(c.colours)]);

        const QByteArray gif = platform::encodeGif(image);
        // The header and trailer are checked before decoding, so a stream that is cut short fails
        // here rather than in the reader.
        ASSERT_TRUE(gif.startsWith("GIF89a"));
        ASSERT_TRUE(gif.endsWith(';'));
        const QImage back = decode(gif);
        ASSERT_EQ(back.size(), image.size());
        int mismatches = 0;
        QString first;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (back.pixel(x, y) != image.pixel(x, y) && mismatches++ == 0)
                    first = QStringLiteral("(%1,%2) %3 != %4").arg(x).arg(y)
                                .arg(back.pixel(x, y), 8, 16).arg(image.pixel(x, y), 8, 16);
        EXPECT_EQ(mismatches, 0) << first.toStdString();
    }
}

TEST(GifWriterTest, ManyColoursAndTransparencyDecode)
{
    QImage image(120, 80, QImage::Format_ARGB32);
    // The ten leftmost columns are fully transparent. The rest vary with x and y, giving 110 times
    // 80 distinct colours, far more than 256.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, x < 10 ? qRgba(0, 0, 0, 0) : qRgb(x * 2, y * 3, (x + y) % 256));
    const QImage back = decode(platform::encodeGif(image));
    ASSERT_EQ(back.size(), image.size());
    EXPECT_EQ(qAlpha(back.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(back.pixel(50, 40)), 255);
    // Reduced to 256 colours with dithering: close, not equal.
    const QRgb original = image.pixel(60, 40);
    const QRgb decoded = back.pixel(60, 40);
    // The channel differences are summed and must stay under 120, out of a possible 765.
    EXPECT_LT(qAbs(qRed(original) - qRed(decoded)) + qAbs(qGreen(original) - qGreen(decoded))
                  + qAbs(qBlue(original) - qBlue(decoded)),
              120);
}

TEST(GifWriterTest, NullImageGivesNothing)
{
    EXPECT_TRUE(platform::encodeGif(QImage()).isEmpty());
}

} // namespace
