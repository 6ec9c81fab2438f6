// Pictures: the still picture (formats, sizes at a device's resolution, drawing,
// saving, the failures it tells), and the picture window with its alignments,
// tiling, backgrounds, caption and the frames of an animated GIF with their own
// delays; a page of each format to look at.
#include "support/event_wait.h"
#include "support/grab_png.h"
#include "support/test_env.h"

#include "data/debug_message_sink.h"
#include "data/pic_ex.h"
#include "data/picture.h"
#include "platform/gif_writer.h"
#include "platform/message_box_recorder.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

// Writes the value as two bytes, low byte first, the little-endian order GIF fields use; 300, for
// example, goes out as 0x2C then 0x01.
void Put16(QByteArray &out, int value)
{
    out.append(char(value & 0xFF)).append(char((value >> 8) & 0xFF));
}

// A GIF89a of solid frames, each with its delay (hundredths of a second). Every
// pixel is sent after a clear code, so the codes stay three bits wide.
QByteArray AnimatedGif(const QSize &size, const QList<QColor> &colours, const QList<int> &delays)
{
    // The stream is built in the order a GIF reader walks it: header and screen size, then for
    // each frame a block carrying its delay, an image descriptor over the whole screen, its own
    // palette and its compressed pixels, then the closing byte.
    QByteArray out("GIF89a");
    Put16(out, size.width());
    Put16(out, size.height());
    out.append(char(0)).append(char(0)).append(char(0));
    out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (qsizetype f = 0; f < colours.size(); ++f) {
        out.append("\x21\xF9\x04\x04", 4);
        // The delay sits in each frame's own block, so every frame of the result can carry a
        // different wait, as the delay list asks.
        Put16(out, delays[f]);
        out.append(char(0)).append(char(0));
        out.append(char(0x2C));
        Put16(out, 0);
        Put16(out, 0);
        Put16(out, size.width());
        Put16(out, size.height());
        out.append(char(0x81)); // a local table of four colours
        // Only the first palette entry is set; every pixel below is sent as index 0, so the frame
        // is one solid colour.
        const QColor c = colours[f];
        out.append(char(c.red())).append(char(c.green())).append(char(c.blue()));
        // Three empty entries of three bytes each fill the rest of the four-colour table.
        out.append(QByteArray(9, '\0'));
        out.append(char(2)); // minimum code size
        QByteArray codes;
        quint32 bits = 0;
        int count = 0;
        // Packs each code into bytes lowest bit first: for codes 4, 0, 4 the first two fill six
        // bits, the third takes the count to nine, so the byte 0x04 goes out and one bit (bits =
        // 1) waits for the next code.
        const auto put = [&](int code) {
            bits |= quint32(code) << count;
            count += 3;
            while (count >= 8) {
                codes.append(char(bits & 0xFF));
                bits >>= 8;
                count -= 8;
            }
        };
        for (int i = 0; i < size.width() * size.height(); ++i) {
            put(4);
            put(0);
        }
        // The end code closes the code stream, so a reader stops here and not only where the data
        // runs out.
        put(5);
        // Fewer than eight bits left over go out padded with zero bits, so the last code is not
        // lost.
        if (count > 0)
            codes.append(char(bits & 0xFF));
        // The codes go out in sub-blocks of at most 255 bytes, each led by its length; a 40 x 30
        // frame sends 2401 codes, 7203 bits, 901 bytes: three full blocks and one of 136.
        for (qsizetype at = 0; at < codes.size(); at += 255) {
            const QByteArray block = codes.mid(at, 255);
            out.append(char(block.size())).append(block);
        }
        // A zero length ends the frame's data.
        out.append(char(0));
    }
    out.append(char(0x3B));
    return out;
}

// Encodes through Qt's image writer into memory; a format the writer cannot produce fails the
// expectation, naming the format.
QByteArray Encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes;
}

// A placeable Windows metafile header and nothing drawn.
QByteArray MetafileBytes()
{
    // Only the first four bytes carry the header's magic number, stored little-endian; the other
    // 60 stay zero.
    QByteArray bytes(64, '\0');
    qToLittleEndian<quint32>(0x9AC6CDD7u, bytes.data());
    return bytes;
}

// A printer's device at 600 dots per inch, as far as sizes go.
class PrinterDevice : public QPaintDevice {
public:
    // The size test expects this 600-dots-per-inch printer to get the 96-per-inch size back;
    // paintEngine returns nullptr, so nothing can be drawn on it and only its metrics are asked.
    int devType() const override { return QInternal::Printer; }
    QPaintEngine *paintEngine() const override { return nullptr; }

protected:
    // Both resolutions answer 600 and the pixel ratio 1; width, height, depth and every other
    // metric fall to 1000.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 600;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // The scaled ratio is the ratio of 1 times Qt's fixed scale factor.
            return int(devicePixelRatioFScale());
        default:
            return 1000;
        }
    }
};

QImage Sample(const QSize &size)
{
    // One colour with another over the top-left quarter and a black outline, so a stretched or
    // misplaced drawing changes pixels a test can check.
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0x21, 0x96, 0xF3));
    QPainter p(&image);
    p.fillRect(QRect(QPoint(0, 0), size / 2), QColor(0xFF, 0xC1, 0x07));
    p.setPen(Qt::black);
    // The rectangle is shrunk by one pixel because an outlined rectangle covers its width plus
    // one; this way the outline stays inside the image.
    p.drawRect(image.rect().adjusted(0, 0, -1, -1));
    return image;
}

class PictureTest : public ::testing::Test {
protected:
    // The tests count the message boxes raised and read each one's caption and text from here.
    platform::MessageBoxRecorder boxes;
    // Files made by Write live here and go with the directory when the fixture ends.
    QTemporaryDir dir;
    QStringList debugLines;

    void SetUp() override
    {
        // The sink captures this fixture, so TearDown clears it; a message after the test would
        // otherwise append to a destroyed list.
        SetDebugMessageSink([this](const QString &text) { debugLines << text; });
    }
    void TearDown() override { SetDebugMessageSink(nullptr); }

    // A failed open is only an expectation, so the path comes back either way; the file closes as
    // it leaves scope, before any caller reads it.
    QString Write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
};

TEST_F(PictureTest, EachFormatLoadsWithItsSizeAndTheFailuresAreTold)
{
    const QImage sample = Sample(QSize(48, 30));
    const struct {
        const char *name;
        QByteArray bytes;
        QSize size;
    } files[] = {
        {"a.bmp", Encoded(sample, "BMP"), {48, 30}},
        {"a.jpg", Encoded(sample, "JPEG"), {48, 30}},
        {"a.gif", platform::encodeGif(sample), {48, 30}},
        {"a.ico", Encoded(sample.scaled(32, 32), "ICO"), {32, 32}},
        {"a.wmf", MetafileBytes(), MetafilePlaceholder().size()},
    };
    // Each format must load, report its size and its byte count, and paint onto a 60 x 40 canvas.
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        CPicture picture;
        ASSERT_TRUE(picture.LoadPictureFile(Write(QString::fromLatin1(f.name), f.bytes)));
        EXPECT_EQ(QSize(picture.m_Width, picture.m_Height), f.size);
        // m_Size counts the file's bytes, not decoded pixels.
        EXPECT_EQ(picture.m_Size, f.bytes.size());
        QImage canvas(60, 40, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        EXPECT_TRUE(picture.RenderPicture(&painter, canvas.rect()));
        painter.end();
        EXPECT_NE(canvas.pixel(30, 30), QColor(Qt::white).rgb()); // stretched over it all
    }
    // One debug line over all five loads, and it comes from the metafile.
    EXPECT_EQ(debugLines.size(), 1); // the metafile's placeholder

    EXPECT_TRUE(boxes.texts().isEmpty());
    CPicture picture;
    // A missing file is the one failure told by a message box, with this caption, and it leaves
    // the sizes at zero.
    EXPECT_FALSE(picture.LoadPictureFile(dir.filePath(QStringLiteral("无此文件.bmp"))));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().caption, QStringLiteral("CPicture Error"));
    EXPECT_FALSE(boxes.last().text.isEmpty());
    EXPECT_EQ(QSize(picture.m_Width, picture.m_Height), QSize(0, 0));
    EXPECT_EQ(picture.m_Size, 0);
    // An empty file and bytes that are no picture load nothing, quietly.
    EXPECT_FALSE(picture.LoadPictureFile(Write(QStringLiteral("空.bmp"), QByteArray())));
    EXPECT_FALSE(picture.LoadPictureFile(Write(QStringLiteral("乱.bmp"), QByteArray("not a picture at all"))));
    EXPECT_FALSE(picture.LoadPictureData(QByteArray("BM garbage")));
    EXPECT_EQ(QSize(picture.m_Width, picture.m_Height), QSize(0, 0));
    // Still one box: the three failures just above add none.
    EXPECT_EQ(boxes.count(), 1);
    QPainter none;
    // A null painter is refused rather than drawn on.
    EXPECT_FALSE(picture.RenderPicture(nullptr, QRect(0, 0, 5, 5)));
}

TEST_F(PictureTest, SizesFollowTheDeviceAndPrintingCountsNinetySixPerInch)
{
    CPicture picture;
    // 96 x 48 pixels at the 96-per-inch base.
    ASSERT_TRUE(picture.LoadPictureFile(Write(QStringLiteral("a.bmp"), Encoded(Sample(QSize(96, 48)), "BMP"))));
    QImage fine(10, 10, QImage::Format_RGB32);
    // 192 dots per inch given as dots per metre, about 7559.
    fine.setDotsPerMeterX(qRound(192 / 0.0254));
    fine.setDotsPerMeterY(qRound(192 / 0.0254));
    ASSERT_TRUE(picture.UpdatePictureSize(&fine));
    // The size scales by the device's resolution over 96: 96 x 192 / 96 = 192 and 48 x 192 / 96 =
    // 96.
    EXPECT_EQ(QSize(picture.m_Width, picture.m_Height), QSize(192, 96));
    PrinterDevice printer;
    ASSERT_TRUE(picture.UpdatePictureSize(&printer));
    // The printer reports 600 per inch yet gets 96 x 48, not 600 x 300: printing counts 96 per
    // inch.
    EXPECT_EQ(QSize(picture.m_Width, picture.m_Height), QSize(96, 48));
    // No device fails and resets the size to zero.
    EXPECT_FALSE(picture.UpdatePictureSize(nullptr));
    EXPECT_EQ(QSize(picture.m_Width, picture.m_Height), QSize(0, 0));
}

TEST_F(PictureTest, SavingWritesABitmapAndAMetafileKeepsItsBytes)
{
    CPicture picture;
    ASSERT_TRUE(picture.LoadPictureFile(Write(QStringLiteral("a.jpg"), Encoded(Sample(QSize(40, 20)), "JPEG"))));
    const QString saved = dir.filePath(QStringLiteral("saved.bmp"));
    // A picture loaded from JPEG is saved as a bitmap: the file starts with BM and keeps 40 x 20.
    ASSERT_TRUE(picture.SaveToFile(saved));
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(2) == "BM");
    EXPECT_EQ(QImage(saved).size(), QSize(40, 20));

    // A metafile, whatever its file name says, is written back as exactly the bytes it was loaded
    // from.
    ASSERT_TRUE(picture.LoadPictureFile(Write(QStringLiteral("a.emf"), MetafileBytes())));
    const QString metafile = dir.filePath(QStringLiteral("saved.wmf"));
    ASSERT_TRUE(picture.SaveToFile(metafile));
    QFile kept(metafile);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), MetafileBytes());

    // A missing directory fails the save and raises a box with the same caption.
    EXPECT_FALSE(picture.SaveToFile(dir.filePath(QStringLiteral("无此目录/x.bmp"))));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("CPicture Error"));
}

class PicExTest : public PictureTest {
protected:
    QWidget parent;
    QWidget *window = nullptr;

    void SetUp() override
    {
        PictureTest::SetUp();
        // The 40 x 30 window sits at (10, 10) inside a 200 x 120 parent that owns it, so a test
        // that does not delete the window leaves that to the parent.
        parent.resize(200, 120);
        window = new QWidget(&parent);
        window->setGeometry(10, 10, 40, 30);
        parent.show();
    }

    // Converted to RGB32 so pixels compare as opaque colours whatever format the grab has.
    QImage Shot() { return window->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // One step of the animation as its timer gives it, taken here rather than
    // waited for: a frame whose delay is 0 lasts a millisecond, which no look
    // at the clock could be sure to catch.
    static void Step(QTimer *timer) { QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection); }
};

// What an animation promises: it plays by itself; each step shows the next frame,
// round and round, and waits that frame's own delay (a delay of 0 the least
// there is) before the next; a hidden window keeps its frame until shown again.
TEST_F(PicExTest, AnAnimatedGifPlaysItsFramesWithTheirDelaysOnlyWhileShown)
{
    CPicEx picture;
    ASSERT_TRUE(picture.Attach(window));
    // Delays of 10, 0 and 20 hundredths of a second.
    ASSERT_TRUE(picture.LoadFromMemory(AnimatedGif({40, 30}, {Qt::red, Qt::green, Qt::blue}, {10, 0, 20})));
    EXPECT_EQ(picture.FrameCount(), 3);
    // Delays come back as the file holds them, 0 included; the one-millisecond floor is the
    // timer's alone.
    EXPECT_EQ(picture.FrameDelays(), (QList<int>{10, 0, 20}));
    EXPECT_TRUE(picture.IsAnimating());
    EXPECT_EQ(QColor(Shot().pixel(20, 15)), QColor(Qt::red));
    // By itself it leaves the first frame (for 201 of every 301 ms).
    ASSERT_TRUE(vesk::test::waitUntil([&] { return picture.FrameIndex() != 0; }));

    // The frame timer is a child object of the picture, found so the test can drive it.
    QTimer *timer = picture.findChild<QTimer *>();
    ASSERT_NE(timer, nullptr);
    // Stopped so that from here only Step moves the frames.
    timer->stop();
    const QList<QColor> colours{Qt::red, Qt::green, Qt::blue};
    // Each wait is the delay in hundredths times ten milliseconds, with 0 raised to 1: 10 becomes
    // 100, 0 becomes 1, 20 becomes 200.
    const QList<int> waits{100, 1, 200};
    // Four steps over three frames wrap round at least once; each expected index follows on from
    // wherever the free run stopped.
    for (int step = 0; step < 4; ++step) {
        const int next = (picture.FrameIndex() + 1) % 3;
        Step(timer);
        EXPECT_EQ(picture.FrameIndex(), next) << step;
        // Every step rearms the timer with the new frame's wait; it is stopped again so the clock
        // never adds a step of its own.
        EXPECT_TRUE(timer->isActive()) << step;
        EXPECT_EQ(timer->interval(), waits[next]) << step;
        timer->stop();
        EXPECT_EQ(QColor(Shot().pixel(20, 15)), colours[next]) << step;
    }

    // A hidden window keeps its frame at every step; shown again, it goes on.
    window->hide();
    // While hidden, each step still rearms the timer but leaves the frame index where it was.
    const int kept = picture.FrameIndex();
    for (int step = 0; step < 3; ++step) {
        Step(timer);
        EXPECT_EQ(picture.FrameIndex(), kept) << step;
        EXPECT_TRUE(timer->isActive()) << step;
        timer->stop();
    }
    window->show();
    Step(timer);
    // One step after showing moves to the next frame.
    EXPECT_EQ(picture.FrameIndex(), (kept + 1) % 3);
    EXPECT_TRUE(picture.IsAnimating());

    // Destroying the window stops the animation before it goes.
    delete window;
    // The parent no longer holds the deleted window, and the pointer is cleared so nothing
    // dangles.
    window = nullptr;
    EXPECT_FALSE(picture.IsAnimating());
    EXPECT_EQ(picture.Window(), nullptr);
    // Losing its window also unloads the picture.
    EXPECT_FALSE(picture.IsLoaded());
}

TEST_F(PictureTest, GifDelaysAreReadFromTheFileAndADamagedFileGivesWhatItCan)
{
    const QByteArray gif = AnimatedGif({6, 4}, {Qt::red, Qt::green, Qt::blue}, {10, 0, 20});
    EXPECT_EQ(GifFrameDelays(gif), (QList<int>{10, 0, 20}));
    // A still GIF from the platform encoder reads as one frame with a delay of 0.
    EXPECT_EQ(GifFrameDelays(platform::encodeGif(Sample(QSize(5, 5)))), QList<int>{0});
    EXPECT_TRUE(GifFrameDelays(QByteArray("BM not a gif")).isEmpty());
    // Every cut of the file, and bytes changed at random, read within the bytes.
    for (qsizetype length = 0; length < gif.size(); ++length)
        EXPECT_LE(GifFrameDelays(gif.left(length)).size(), 3);
    QByteArray mutated = gif;
    // A fixed seed makes the 2000 changes the same on every run, so a failure repeats.
    quint32 seed = 12345;
    for (int round = 0; round < 2000; ++round) {
        // A linear congruential step: bits from 8 up choose the position, the top eight bits the
        // new byte.
        seed = seed * 1103515245u + 12345u;
        mutated[qsizetype((seed >> 8) % quint32(mutated.size()))] = char(seed >> 24);
        // Whatever the bytes, the reader may report no more delays than there are bytes.
        EXPECT_LE(GifFrameDelays(mutated).size(), mutated.size());
    }
}

// A GIF of a few hundred bytes whose 70 one-pixel frames each decode to a whole
// 2048 x 2048 picture (16 MB): only the frames within the picture's budget are
// kept and played, not a gigabyte of them.
TEST_F(PicExTest, AnAnimationOfManyLargeFramesKeepsWhatItsBudgetHolds)
{
    QByteArray gif("GIF89a");
    // The same little-endian 16-bit writing as Put16.
    const auto u16 = [&gif](quint16 v) { gif.append(char(v & 0xFF)).append(char(v >> 8)); };
    // A 2048 x 2048 screen; each frame below covers one pixel of it.
    u16(2048);
    u16(2048);
    gif.append(char(0x80)).append('\0').append('\0');   // a global table of two colours
    gif.append(QByteArray::fromHex("000000FFFFFF"));
    for (int i = 0; i < 70; ++i) {
        gif.append(QByteArray::fromHex("21F90400"));
        u16(1); // a hundredth of a second
        gif.append(QByteArray::fromHex("0000"));
        gif.append(char(0x2C));
        // Each frame's left edge is its index, so no two frames cover the same pixel.
        u16(quint16(i));
        u16(0);
        u16(1);
        u16(1);
        gif.append('\0');
        gif.append(QByteArray::fromHex("0202440100")); // one pixel of colour 0
    }
    gif.append(char(0x3B));
    // The file stays under 2000 bytes while its 70 frames would decode to 70 x 16 MB, over a
    // gigabyte.
    ASSERT_LT(gif.size(), 2000);
    // The delay reader counts all 70; only the loaded animation is held back.
    ASSERT_EQ(GifFrameDelays(gif).size(), 70);

    CPicEx picture;
    ASSERT_TRUE(picture.Attach(window));
    ASSERT_TRUE(picture.LoadFromMemory(gif));
    // At least two frames are kept, so it still animates, and at most 16, 256 MB of decoded
    // pictures.
    EXPECT_GE(picture.FrameCount(), 2);
    EXPECT_LE(picture.FrameCount(), 16);
    // The delays are cut to the frames kept.
    EXPECT_EQ(picture.FrameDelays().size(), picture.FrameCount());
    picture.Detach();
}

TEST_F(PicExTest, AttachOnceCaptionAndStillPictures)
{
    CPicEx picture;
    ASSERT_TRUE(picture.Attach(window));
    QWidget other;
    // A second Attach is refused and leaves the first window attached.
    EXPECT_FALSE(picture.Attach(&other));
    EXPECT_EQ(picture.Window(), window);
    EXPECT_TRUE(window->findChildren<QLabel *>().isEmpty()); // no caption asked for

    ASSERT_TRUE(picture.LoadFromMemory(Encoded(Sample(QSize(20, 10)), "PNG")));
    EXPECT_EQ(picture.FrameCount(), 1);
    EXPECT_FALSE(picture.IsAnimating());
    // Stop also unloads the picture.
    picture.Stop();
    EXPECT_FALSE(picture.IsLoaded());
    EXPECT_FALSE(picture.LoadFromMemory(QByteArray("no picture")));
    // Empty bytes, bytes that are no picture and a missing file all fail; a JPEG file loads.
    EXPECT_FALSE(picture.LoadFromMemory(QByteArray()));
    EXPECT_FALSE(picture.LoadFromFile(dir.filePath(QStringLiteral("无此文件.gif"))));
    EXPECT_TRUE(picture.LoadFromFile(Write(QStringLiteral("a.jpg"), Encoded(Sample(QSize(20, 10)), "JPEG"))));
    // The first Detach hands back the window, the second has nothing left to give.
    EXPECT_EQ(picture.Detach(), window);
    EXPECT_EQ(picture.Detach(), nullptr);

    CLogFont font;
    // 0x0000FF in the 0x00BBGGRR order is red.
    font.TextColor = 0x0000FF;
    CPicEx captioned;
    ASSERT_TRUE(captioned.Attach(window, QStringLiteral("说明"), &font));
    const auto labels = window->findChildren<QLabel *>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->text(), QStringLiteral("说明"));
    // The caption label covers the whole 40 x 30 window.
    EXPECT_EQ(labels[0]->geometry(), QRect(0, 0, 40, 30));
    EXPECT_EQ(labels[0]->palette().color(QPalette::WindowText), QColor(Qt::red));

    // A metafile shows its placeholder and says why.
    debugLines.clear();
    EXPECT_TRUE(captioned.LoadFromMemory(MetafileBytes()));
    // A metafile loads as its placeholder and writes one debug line.
    EXPECT_EQ(captioned.ImageSize(), MetafilePlaceholder().size());
    EXPECT_EQ(debugLines.size(), 1);
}

TEST_F(PicExTest, AlignmentsTilingAndBackgrounds)
{
    QImage red(10, 6, QImage::Format_RGB32);
    red.fill(Qt::red);
    CPicEx picture;
    ASSERT_TRUE(picture.Attach(window));
    ASSERT_TRUE(picture.LoadFromMemory(Encoded(red, "PNG")));
    picture.BackColor = 0x00FF00; // RGB(0, 255, 0)... stored as 0x00BBGGRR: green is 0x00FF00
    const QColor back(0, 255, 0);
    // Per axis, 0 centres ((40 - 10) / 2 = 15, (30 - 6) / 2 = 12), 1 starts, 2 ends (40 - 10 = 30,
    // 30 - 6 = 24) and 3 stretches; 9 fills its axis like 3, and 4 on either axis covers the whole
    // window.
    const struct {
        int h, v;
        QRect red; // where the image lies in the 40 x 30 window
    } cases[] = {
        {0, 0, {15, 12, 10, 6}}, {1, 1, {0, 0, 10, 6}},   {2, 2, {30, 24, 10, 6}}, {3, 3, {0, 0, 40, 30}},
        {1, 3, {0, 0, 10, 30}},  {9, 2, {0, 24, 40, 6}}, {4, 0, {0, 0, 40, 30}},  {0, 4, {0, 0, 40, 30}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << "," << c.v);
        picture.HorzAlign = c.h;
        picture.VertAlign = c.v;
        // Redraw repaints with the new alignment before the grab.
        picture.Redraw();
        const QImage shot = Shot();
        // Every pixel must be red inside the expected rectangle and the background colour outside
        // it.
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                if (QColor(shot.pixel(x, y)) != (c.red.contains(x, y) ? QColor(Qt::red) : back)) {
                    ADD_FAILURE() << "pixel " << x << "," << y;
                    // Stops at the first wrong pixel, so a bad case reports one line instead of up
                    // to 1200.
                    return;
                }
    }

    // The parent's background behind the picture.
    parent.setAutoFillBackground(true);
    QPalette palette = parent.palette();
    palette.setColor(QPalette::Window, QColor(0x33, 0x66, 0x99));
    parent.setPalette(palette);
    picture.HorzAlign = picture.VertAlign = CPicEx::AlignStart;
    // BackParent paints the parent's own background behind the picture in place of BackColor.
    picture.BackMode = CPicEx::BackParent;
    picture.Redraw();
    // In parent coordinates window pixel (35, 25) lies past the 10 x 6 image at the start corner
    // and shows the parent's colour; (2, 2) lies inside the image.
    EXPECT_EQ(QColor(parent.grab().toImage().pixel(10 + 35, 10 + 25)), QColor(0x33, 0x66, 0x99));
    EXPECT_EQ(QColor(parent.grab().toImage().pixel(10 + 2, 10 + 2)), QColor(Qt::red));
}

TEST_F(PicExTest, APageOfPictures)
{
    QWidget page;
    page.resize(620, 330);
    page.setAutoFillBackground(true);
    const QImage sample = Sample(QSize(48, 30));
    const struct {
        const char *caption;
        QByteArray bytes;
        int h, v, back;
    } cells[] = {
        {"BMP 居中", Encoded(sample, "BMP"), 0, 0, 0},
        {"JPEG 左上", Encoded(sample, "JPEG"), 1, 1, 0},
        {"ICO 右下", Encoded(sample.scaled(32, 32), "ICO"), 2, 2, 0},
        {"GIF 拉伸", platform::encodeGif(sample), 3, 3, 0},
        {"BMP 平铺", Encoded(sample, "BMP"), 4, 4, 0},
        {"动画 GIF", AnimatedGif({48, 30}, {Qt::red, Qt::green, Qt::blue}, {10, 0, 20}), 0, 0, 2},
        {"图元占位", MetafileBytes(), 0, 0, 0},
        {"PNG 底色", Encoded(sample, "PNG"), 0, 2, 0},
    };
    QList<CPicEx *> pictures;
    int i = 0;
    for (const auto &cell : cells) {
        auto *frame = new QWidget(&page);
        // Four columns 152 pixels apart and two rows 160 apart; each caption sits 4 pixels under
        // its 140 x 120 frame.
        frame->setGeometry(10 + (i % 4) * 152, 10 + (i / 4) * 160, 140, 120);
        auto *label = new QLabel(QString::fromUtf8(cell.caption), &page);
        label->setGeometry(frame->x(), frame->y() + 124, 140, 20);
        auto *picture = new CPicEx;
        // Parented to the page, so each picture goes with it.
        picture->setParent(&page);
        ASSERT_TRUE(picture->Attach(frame));
        picture->BackColor = 0xF0E0D0;
        // The animated cell uses back mode 2, the others 0.
        picture->BackMode = cell.back;
        picture->HorzAlign = cell.h;
        picture->VertAlign = cell.v;
        ASSERT_TRUE(picture->LoadFromMemory(cell.bytes)) << cell.caption;
        pictures << picture;
        ++i;
    }
    page.show();
    // The page is saved as a PNG for a person to look at; the test itself checks only that the
    // file exists and the animation runs.
    const QString path = grabToPng(&page, QStringLiteral("picture_page"));
    EXPECT_TRUE(QFile::exists(path));
    // Index 5 is the animated GIF.
    EXPECT_TRUE(pictures[5]->IsAnimating());
}

} // namespace
} // namespace vesk::test
