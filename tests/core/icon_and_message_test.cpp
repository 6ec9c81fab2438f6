/*
 * Tests cover icon conversion to and from ICO bytes, the choice of one image from an icon
 * directory, message boxes, the search for a running process and sound playback. testIcon builds a
 * deterministic picture whose colour and mask contents are known pixel by pixel. icoOf encodes a
 * picture with Qt's "ico" image writer, so LoadIconFile is also fed files it did not write. The
 * directory test builds a file by hand from the header and entries of two such encoded files.
 * Message boxes go to a recorder that answers in a set order and keeps each box it was asked to
 * show.
 */
#include "core/icon_file.h"
#include "core/play_sound.h"
#include "core/process_running.h"
#include "core/show_message.h"
#include "platform/message_box.h"
#include "platform/message_box_recorder.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPixmap>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// Only the diagonal x == y is fully transparent. Every other pixel is opaque, with red and green
// taken from its coordinates; for example (2, 5) is (16, 40, 90, 255). This gives both the mask
// and the colour bits known content.
QImage testIcon(int side)
{
    QImage image(side, side, QImage::Format_ARGB32);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, x == y ? qRgba(0, 0, 0, 0) : qRgba(x * 8 % 256, y * 8 % 256, 90, 255));
    return image;
}

// A failed write is flagged by the test, but whatever bytes were written are still returned.
QByteArray icoOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "ico");
    EXPECT_TRUE(writer.write(image));
    return bytes;
}

TEST(IconFileTest, IcoBytesHaveTheFixedLayoutAndReadBack)
{
    const QIcon icon(QPixmap::fromImage(testIcon(32)));
    const QByteArray ico = IconToIcoBytes(icon);
    // 22 is the 6-byte header plus one 16-byte directory entry, and 40 is the bitmap header. After
    // that come the colour bits at 4 bytes per pixel and the mask at 4 bytes per 32-pixel row: 22
    // + 40 + 4096 + 128 = 4286 bytes.
    ASSERT_EQ(ico.size(), 22 + 40 + 32 * 32 * 4 + 32 * 4);
    const auto u16 = [&](int at) { return qFromLittleEndian<quint16>(ico.constData() + at); };
    const auto u32 = [&](int at) { return qFromLittleEndian<quint32>(ico.constData() + at); };
    // The header holds a reserved 0, type 1 and an image count of 1.
    EXPECT_EQ(u16(0), 0);
    EXPECT_EQ(u16(2), 1);
    EXPECT_EQ(u16(4), 1);
    EXPECT_EQ(uchar(ico[6]), 32);
    EXPECT_EQ(uchar(ico[7]), 32);
    EXPECT_EQ(uchar(ico[8]), 32); // planes x bits per pixel
    EXPECT_EQ(u16(10), 0);
    EXPECT_EQ(u16(12), 0);
    // The directory entry gives the image's byte count as everything after the first 22 bytes, and
    // its offset as 22.
    EXPECT_EQ(u32(14), quint32(ico.size() - 22));
    EXPECT_EQ(u32(18), 22u);
    EXPECT_EQ(u32(22), 40u);
    // The bitmap header's height counts the colour rows and the mask rows together, so 32 becomes
    // 64.
    EXPECT_EQ(u32(26 + 4), 64u); // height doubled
    EXPECT_EQ(u16(34 + 2), 32);
    // Bottom row first: pixel (0, 31) opens the colour bits as B, G, R, A.
    const QRgb corner = testIcon(32).pixel(0, 31);
    // Offset 62 = 22 + 40 is the first byte of colour bits. Pixel (0, 31) is off the diagonal, so
    // its alpha at byte 65 is 255.
    EXPECT_EQ(uchar(ico[62]), qBlue(corner));
    EXPECT_EQ(uchar(ico[65]), 255);
    // Mask of the bottom row: only (31, 31) is transparent.
    const int mask = 62 + 32 * 32 * 4;
    // The bottom mask row reads as the bytes 00 00 00 01. The lowest bit of the last byte stands
    // for x = 31, the one transparent pixel of that row.
    EXPECT_EQ(u32(mask), qToBigEndian<quint32>(1u));

    const QIcon back = LoadIconFile(ico);
    ASSERT_FALSE(back.isNull());
    const QImage image = back.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
    // After the round trip the pixels are equal, including the transparent diagonal.
    EXPECT_EQ(image, testIcon(32));
}

TEST(IconFileTest, LoadPicksTheImageNearest32)
{
    // A 16 x 16 image comes back offered at 32 x 32.
    const QIcon from16 = LoadIconFile(icoOf(testIcon(16)));
    ASSERT_FALSE(from16.isNull());
    EXPECT_EQ(from16.availableSizes().value(0), QSize(32, 32));
    // A null pointer with a nonzero size, a zero size or bytes that are not an icon all give a
    // null icon.
    EXPECT_TRUE(LoadIconFile(nullptr, 10).isNull());
    EXPECT_TRUE(LoadIconFile("abc", 0).isNull());
    EXPECT_TRUE(LoadIconFile(QByteArray("not an icon")).isNull());
    EXPECT_TRUE(IconToIcoBytes(QIcon()).isEmpty());
}

// A directory may claim 65,535 images (a 1 MB file); only the first 64 are
// looked at: here they are red 16 x 16 images, and the blue 32 x 32 one that
// every later entry names is never the one chosen.
TEST(IconFileTest, OnlyTheFirstImagesOfAHugeDirectoryAreLookedAt)
{
    const auto solid = [](int side, QRgb colour) {
        QImage image(side, side, QImage::Format_ARGB32);
        image.fill(colour);
        return icoOf(image);
    };
    const QByteArray red = solid(16, qRgb(255, 0, 0));
    const QByteArray blue = solid(32, qRgb(0, 0, 255));
    const int count = 65535;
    // Image data begins after the 6-byte header and 65,535 entries of 16 bytes each. The blue data
    // follows the red data, which is the red file minus its own 22-byte header.
    const quint32 redAt = 6 + 16 * count;
    const quint32 blueAt = redAt + quint32(red.size() - 22);
    QByteArray ico(6, '\0');
    qToLittleEndian<quint16>(1, ico.data() + 2);
    qToLittleEndian<quint16>(count, ico.data() + 4);
    // The first 64 entries copy red's directory entry and every later one copies blue's. The data
    // offset at byte 12 of each entry is patched to point into the shared data.
    for (int i = 0; i < count; ++i) {
        const QByteArray &one = i < 64 ? red : blue;
        QByteArray entry = one.mid(6, 16);
        qToLittleEndian<quint32>(i < 64 ? redAt : blueAt, entry.data() + 12);
        ico += entry;
    }
    ico += red.mid(22) + blue.mid(22);
    ASSERT_GT(ico.size(), 1000000);

    const QIcon icon = LoadIconFile(ico);
    ASSERT_FALSE(icon.isNull());
    // The centre pixel is red, so the blue image named by every entry past the 64th was not
    // chosen.
    EXPECT_EQ(icon.pixmap(32, 32).toImage().pixel(16, 16), qRgb(255, 0, 0));
    // The same from a file, at the size the icon board asks for.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("huge.ico")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ico);
    file.close();
    const QPixmap pixmap = LoadIconFileAt(file.fileName(), 32);
    ASSERT_FALSE(pixmap.isNull());
    EXPECT_EQ(pixmap.toImage().pixel(16, 16), qRgb(255, 0, 0));
    // A directory within the cap is searched whole: the 32 x 32 image wins.
    QByteArray small = ico.left(6) + ico.mid(6, 16) + ico.mid(6 + 16 * 64, 16);
    qToLittleEndian<quint16>(2, small.data() + 4);
    qToLittleEndian<quint32>(6 + 32, small.data() + 6 + 12);
    qToLittleEndian<quint32>(6 + 32 + quint32(red.size() - 22), small.data() + 6 + 16 + 12);
    small += red.mid(22) + blue.mid(22);
    EXPECT_EQ(LoadIconFile(small).pixmap(32, 32).toImage().pixel(16, 16), qRgb(0, 0, 255));
}

TEST(ShowMessageTest, KindsButtonsAndCaption)
{
    platform::MessageBoxRecorder boxes;
    // The answers are used in order, one per box shown. Kind 2 shows no box, so only three are
    // recorded.
    boxes.answerInTurn({platform::IDOK, platform::IDYES, platform::IDNO});
    // With IDOK, kind 0 gives false. Kind 1 gives true for IDYES and false for IDNO. The kind 2
    // call returns false without showing anything.
    EXPECT_FALSE(ShowMessage(0, QStringLiteral("未能加载工具栏资源\n")));
    EXPECT_TRUE(ShowMessage(1, QStringLiteral("真的吗")));
    EXPECT_FALSE(ShowMessage(1, QStringLiteral("真的吗")));
    EXPECT_FALSE(ShowMessage(2, QStringLiteral("never shown")));

    const auto calls = boxes.boxes();
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(calls[0].text, QStringLiteral("未能加载工具栏资源\n"));
    EXPECT_EQ(calls[0].buttons(), platform::MB_OK);
    EXPECT_EQ(calls[1].buttons(), platform::MB_YESNO);
}

TEST(ProcessRunningTest, ComparesExecutableNamesWithoutCase)
{
    // The test's own executable is certainly running, so its file name must be found in any letter
    // case. An empty name must not match.
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    EXPECT_TRUE(IsProcessRunning(self));
    EXPECT_TRUE(IsProcessRunning(self.toUpper()));
    EXPECT_FALSE(IsProcessRunning(QStringLiteral("sqlservr.exe")));
    EXPECT_FALSE(IsProcessRunning(QString()));
}

TEST(PlaySoundTest, MissingFileIsQuiet)
{
    // Neither an empty path nor a file that cannot be found may crash or throw. The test passes by
    // returning.
    PlaySoundFile(QString());
    PlaySoundFile(QStringLiteral("Res\\tada.wav"));
    SUCCEED();
}

} // namespace
