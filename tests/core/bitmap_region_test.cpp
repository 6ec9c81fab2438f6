// The shape of a window from a picture: the pixels outside the left-out colour
// range, channel by channel.
#include "core/bitmap_region.h"

#include <QBuffer>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

QImage Shape()
{
    // White around a red bar (row 1) and a blue dot (2, 3), and one near-white pixel.
    QImage image(6, 5, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int x = 1; x < 5; ++x)
        image.setPixel(x, 1, qRgb(255, 0, 0));
    image.setPixel(2, 3, qRgb(0, 0, 255));
    image.setPixel(5, 4, qRgb(250, 250, 250));
    return image;
}

TEST(BitmapRegionTest, PixelsOutsideTheRangeMakeTheShape)
{
    const struct {
        const char *name;
        quint32 transparent, tolerance; // 0x00BBGGRR
        QRegion expected;
    } cases[] = {
        {"pure white left out", 0xFFFFFF, 0x101010,
         QRegion(1, 1, 4, 1) + QRegion(2, 3, 1, 1) + QRegion(5, 4, 1, 1)},
        {"white with its tolerance from below", 0xF0F0F0, 0x101010, QRegion(1, 1, 4, 1) + QRegion(2, 3, 1, 1)},
        // Red only: the blue dot stays, which comparing blue with red would lose.
        {"red left out", 0x0000FF, 0, QRegion(0, 0, 6, 5) - QRegion(1, 1, 4, 1)},
        {"blue left out", 0xFF0000, 0, QRegion(0, 0, 6, 5) - QRegion(2, 3, 1, 1)},
        {"every colour left out", 0, 0xFFFFFF, QRegion()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QRegion shape = CreateRegionFromBitmap(Shape(), c.transparent, c.tolerance);
        EXPECT_TRUE(shape.xored(c.expected).isEmpty()) << shape.boundingRect().width();
    }
    EXPECT_TRUE(CreateRegionFromBitmap(QImage(), 0xFFFFFF, 0).isEmpty());
}

TEST(BitmapRegionTest, BytesLoadAsABitmapOrEmptyIt)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(Shape().save(&buffer, "PNG"));
    QImage bitmap;
    EXPECT_EQ(LoadBitmapFromBytes(png.constData(), png.size(), bitmap), 1);
    EXPECT_EQ(bitmap.size(), QSize(6, 5));
    EXPECT_EQ(LoadBitmapFromBytes(png.constData(), 0, bitmap), 0);
    EXPECT_TRUE(bitmap.isNull());
    EXPECT_EQ(LoadBitmapFromBytes(nullptr, 10, bitmap), 0);
    EXPECT_EQ(LoadBitmapFromBytes("no picture", 10, bitmap), 0);
    EXPECT_TRUE(bitmap.isNull());
}

} // namespace
