/*
 * Checks five MIME types offered by imageEncoders. For each, it finds that encoder's Qt format and
 * writes a small image with it. Qt, judging only the content, must then recognise the file as that
 * format and read back an image of the same size.
 */
#include "platform/image_encoders.h"

#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ImageEncodersTest, WritesEveryFormatTheProgramOffers)
{
    QList<QString> mimes;
    for (const auto &encoder : platform::imageEncoders())
        mimes.append(encoder.mimeType);

    QImage image(21, 13, QImage::Format_ARGB32);
    image.fill(qRgb(200, 30, 40));
    QTemporaryDir dir;
    const struct {
        const char *mime;
        const char *detected;
    } cases[] = {{"image/bmp", "bmp"}, {"image/gif", "gif"}, {"image/jpeg", "jpeg"},
                 {"image/png", "png"}, {"image/tiff", "tiff"}};
    for (const auto &c : cases) {
        ASSERT_TRUE(mimes.contains(QLatin1String(c.mime))) << c.mime;
        QByteArray format;
        // Finds the Qt format name for the MIME type. If more than one encoder shares the type,
        // the last one found is used.
        for (const auto &encoder : platform::imageEncoders())
            if (encoder.mimeType == QLatin1String(c.mime))
                format = encoder.format;
        // A neutral file name: the content, not the extension, must say the format.
        const QString path = dir.filePath(QString::fromLatin1(c.detected) + QStringLiteral(".out"));
        ASSERT_TRUE(platform::writeImageFile(image, path, format)) << c.mime;
        QImageReader reader(path);
        // The reader is asked for the format before reading. With the unknown ".out" extension,
        // the answer must come from the file's own bytes.
        EXPECT_EQ(reader.format(), QByteArray(c.detected)) << c.mime;
        EXPECT_EQ(reader.read().size(), image.size()) << c.mime;
    }
}

} // namespace
