/*
 * Tests platform::ResourceImage, which decodes bytes only as the format it is told, or, for a
 * file, as the format its extension names in any case. A small PNG made in memory must read back
 * pixel for pixel. The same bytes yield a null image when declared as GIF or stored under a .bmp
 * name, and text that is no picture also yields a null image.
 */
#include "platform/resource_image.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray Encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace

// A picture of the program reads as the format it is named, and only as that:
// nothing is guessed from the bytes.
TEST(ResourceImageTest, ReadsOnlyAsTheNamedFormat)
{
    QImage image(6, 4, QImage::Format_ARGB32);
    image.fill(qRgba(10, 20, 30, 255));
    // One pixel differs from the fill, so a flipped or shifted decode would not compare equal.
    image.setPixel(5, 3, qRgba(200, 100, 50, 255));
    const QByteArray png = Encoded(image, "PNG");

    const QImage read = platform::ResourceImage(png, "png");
    ASSERT_FALSE(read.isNull());
    EXPECT_EQ(read.convertToFormat(QImage::Format_ARGB32), image);
    EXPECT_TRUE(platform::ResourceImage(png, "gif").isNull());
    EXPECT_TRUE(platform::ResourceImage(QByteArray("not a picture"), "png").isNull());

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile named(folder.filePath(QStringLiteral("picture.PNG")));
    ASSERT_TRUE(named.open(QIODevice::WriteOnly));
    named.write(png);
    named.close();
    EXPECT_EQ(platform::ResourceImage(named.fileName()).convertToFormat(QImage::Format_ARGB32), image);
    QFile misnamed(folder.filePath(QStringLiteral("picture.bmp")));
    ASSERT_TRUE(misnamed.open(QIODevice::WriteOnly));
    misnamed.write(png);
    misnamed.close();
    EXPECT_TRUE(platform::ResourceImage(misnamed.fileName()).isNull());
}
