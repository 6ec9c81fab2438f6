/*
 * Shows a picture in any widget by filtering that widget's paint events. Attach installs the
 * object as the window's event filter. The Load methods decode bytes into a list of frames with a
 * delay for each frame. Paint draws the current frame, placed by HorzAlign and VertAlign over the
 * chosen background. A single-shot timer drives animation: ScheduleNextFrame arms it for the
 * current frame's delay, NextFrame advances the index and re-arms it, and Stop clears the timer,
 * the frames and the delays together. GifFrameDelays reads the delays straight from the GIF
 * blocks, and ResourceImage supplies the program's built-in images.
 */
#include "data/pic_ex.h"

#include "data/debug_message_sink.h"
#include "data/picture.h"
#include "platform/color_ref.h"
#include "platform/gif_writer.h"

#include <QBuffer>
#include <QEvent>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QWidget>

namespace {

// The id that ResourceImage answers with the drawn download picture, under type "GIF".
constexpr int kEngineDownloadPicture = 389;
// What the decoded frames of one animated picture may take.
constexpr qint64 kMaxFrameBytes = qint64(256) << 20;

// A download arrow over a disk, with the engine's name: our own picture.
QImage engineDownloadPicture()
{
    // The picture is drawn at run time on a 220 by 44 canvas: the disk and arrow sit in the left
    // part, and the underlined text fills the 176 pixels from x = 44.
    QImage image(220, 44, QImage::Format_ARGB32);
    image.fill(QColor(247, 247, 255));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 160), 2));
    p.setBrush(QColor(120, 160, 230));
    p.drawEllipse(QRect(8, 26, 28, 12));
    QPainterPath arrow;
    arrow.moveTo(18, 4);
    arrow.lineTo(26, 4);
    arrow.lineTo(26, 16);
    arrow.lineTo(32, 16);
    arrow.lineTo(22, 26);
    arrow.lineTo(12, 16);
    arrow.lineTo(18, 16);
    arrow.closeSubpath();
    p.setBrush(QColor(0, 120, 0));
    p.drawPath(arrow);
    QFont font = p.font();
    font.setPixelSize(14);
    font.setUnderline(true);
    p.setFont(font);
    p.setPen(QColor(0, 0, 255));
    p.drawText(QRect(44, 0, 176, 44), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("下载数据库引擎"));
    return image;
}

} // namespace

QList<int> GifFrameDelays(const QByteArray &bytes)
{
    QList<int> delays;
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype size = bytes.size();
    // Thirteen bytes are the GIF header and logical screen descriptor; anything shorter, or not
    // starting with "GIF", gives an empty list.
    if (size < 13 || !bytes.startsWith("GIF"))
        return delays;
    qsizetype at = 13;
    // Bit 7 of the packed byte flags a global colour table of 3 × 2^(n+1) bytes, with n in the low
    // three bits: n = 7 skips 3 × 256 = 768 bytes.
    if (data[10] & 0x80)
        at += 3 * (qsizetype(2) << (data[10] & 7)); // the global colour table
    // Skips a run of sub-blocks; false when it runs past the end.
    const auto skipBlocks = [&] {
        while (at < size) {
            const int length = data[at++];
            if (length == 0)
                return true;
            at += length;
        }
        return false;
    };
    // Holds the delay of the last graphic control extension until its image arrives. It is reset
    // after each image, so an image without one counts 0.
    int pending = 0;
    while (at < size) {
        const uchar introducer = data[at++];
        // 0x3B is the GIF trailer, 0x21 an extension and 0x2C an image descriptor; any other byte
        // ends the walk with what was read so far.
        if (introducer == 0x3B)
            break;
        if (introducer == 0x21) {
            if (at >= size)
                break;
            const uchar label = data[at++];
            // A graphic control extension (label 0xF9) with a block size of at least 4 holds the
            // delay, little-endian, after its packed byte: bytes 0x0A 0x00 give 10 hundredths,
            // which is 100 ms.
            if (label == 0xF9 && at + 5 <= size && data[at] >= 4)
                pending = data[at + 2] | (data[at + 3] << 8);
            if (!skipBlocks())
                break;
        } else if (introducer == 0x2C) {
            // The image descriptor takes 9 bytes after its introducer. Its last byte is packed and
            // flags a local colour table, sized as the global one.
            if (at + 9 > size)
                break;
            const uchar packed = data[at + 8];
            at += 9;
            if (packed & 0x80)
                at += 3 * (qsizetype(2) << (packed & 7));
            ++at; // the minimum code size
            // Only an image whose data sub-blocks end inside the buffer gets its delay listed.
            if (!skipBlocks())
                break;
            delays << pending;
            pending = 0;
        } else {
            break;
        }
    }
    return delays;
}

QByteArray ResourceImage(const QString &type, int id)
{
    // The type compares case-insensitively. Any other type or id gives empty bytes, which
    // LoadFromResource answers with false before decoding, keeping the current picture.
    if (type.compare(QLatin1String("GIF"), Qt::CaseInsensitive) == 0 && id == kEngineDownloadPicture)
        return platform::encodeGif(engineDownloadPicture());
    return QByteArray();
}

CPicEx::CPicEx()
{
    // Single-shot: NextFrame re-arms the timer with each frame's own delay, so frames of different
    // lengths keep their timing.
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, [this] { NextFrame(); });
}

CPicEx::~CPicEx()
{
    Detach();
    delete caption_;
}

bool CPicEx::Attach(QWidget *window, const QString &caption, const CLogFont *font)
{
    // Only one window at a time. A second Attach, or a null window, is refused before any state
    // changes.
    if (window_ || !window)
        return false;
    window_ = window;
    clientRect_ = window->rect();
    window->installEventFilter(this);
    // A window that goes stops its animation first.
    connect(window, &QObject::destroyed, this, [this] { Detach(); });
    if (!caption.isEmpty()) {
        // Without a font, the caption keeps captionFont_ as it stands, which may be the font of an
        // earlier Attach.
        if (font)
            CopyFontAndColor(*font, captionFont_);
        delete caption_;
        // The label covers the client rectangle and lets mouse events pass, so the window under it
        // still gets its clicks.
        auto *label = new QLabel(caption, window);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignCenter);
        label->setFont(captionFont_.ToQFont());
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, captionFont_.Color());
        label->setPalette(palette);
        label->setGeometry(clientRect_);
        label->show();
        caption_ = label;
    }
    return true;
}

QWidget *CPicEx::Detach()
{
    // This is taken before window_ is cleared, so the caller gets it back. It is null when none
    // was attached or the window was already destroyed.
    QWidget *window = window_;
    if (window) {
        disconnect(window, &QObject::destroyed, this, nullptr);
        window->removeEventFilter(this);
        // Asks the window to repaint itself, now that its paint events are its own again.
        window->update();
    }
    window_ = nullptr;
    Stop();
    return window;
}

void CPicEx::DetachAndDestroy()
{
    if (QWidget *window = Detach())
        delete window;
}

bool CPicEx::LoadFromFile(const QString &path)
{
    // Stopping first means a file that cannot be opened leaves no image loaded.
    Stop();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return LoadFromMemory(file.readAll());
}

bool CPicEx::LoadFromResource(const QString &type, int id)
{
    const QByteArray bytes = ResourceImage(type, id);
    return !bytes.isEmpty() && LoadFromMemory(bytes);
}

bool CPicEx::LoadFromMemory(const QByteArray &bytes)
{
    Stop();
    if (bytes.isEmpty())
        return false;
    // A metafile becomes one placeholder frame with a zero delay, so it is drawn but never
    // animated.
    if (IsMetafileBytes(bytes)) {
        SendDebugMessage(QStringLiteral("图元文件无法显示,以占位图代替"));
        frames_ << MetafilePlaceholder();
        delays_ << 0;
        return StartPicEx();
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QImage frame;
    QList<int> readerDelays;
    // Each frame is a whole decoded picture: a small file can hold thousands of
    // frames of a large one. The frames past this many bytes are not played.
    qint64 frameBytes = 0;
    while (reader.read(&frame)) {
        frameBytes += frame.sizeInBytes();
        // The first frame is always kept, however large. A later frame that pushes the running
        // total past 256 MiB ends the reading before that frame is stored.
        if (!frames_.isEmpty() && frameBytes > kMaxFrameBytes)
            break;
        frames_ << frame;
        // The library gives milliseconds, and a stored 0 as its own default.
        readerDelays << qMax(0, reader.nextImageDelay()) / 10;
        if (!reader.supportsAnimation())
            break;
    }
    if (frames_.isEmpty())
        return false;
    // The delays as the file stores them, where it can be read so.
    delays_ = GifFrameDelays(bytes);
    // The file's own delays are used only when they count as many images as were decoded. A
    // truncated read, or a file that is not a GIF, falls back to the reader's delays.
    if (delays_.size() != frames_.size())
        delays_ = readerDelays;
    return StartPicEx();
}

bool CPicEx::StartPicEx()
{
    Redraw();
    frameIndex_ = 0;
    if (frames_.size() > 1)
        ScheduleNextFrame();
    return true;
}

QWidget *CPicEx::Window() const
{
    return window_;
}

bool CPicEx::IsAnimating() const
{
    // Only a picture of two or more frames starts the timer, so a still picture answers false.
    return timer_->isActive();
}

void CPicEx::ScheduleNextFrame()
{
    // A delay of 0 advances at the next millisecond.
    timer_->start(qMax(1, delays_.value(frameIndex_) * 10));
}

void CPicEx::NextFrame()
{
    // A detach, or a load of a single frame, leaves nothing to advance; the timer is not re-armed,
    // so the animation ends here.
    if (!window_ || frames_.size() < 2)
        return;
    // A hidden window keeps its frame until it is shown again.
    if (window_->isVisible()) {
        // Wraps to the first frame: with 3 frames, index 2 goes to 0.
        frameIndex_ = (frameIndex_ + 1) % frames_.size();
        Redraw();
    }
    // The timer is re-armed even while the window is hidden, so the animation resumes on the first
    // tick after the window shows.
    ScheduleNextFrame();
}

void CPicEx::Redraw()
{
    if (!window_)
        return;
    if (BackMode == BackNone && window_->parentWidget()) {
        // Only the rows the image covers; the parent shows through the rest.
        window_->update(QRect(0, 0, window_->width(), ImageSize().height()));
        return;
    }
    window_->update();
}

void CPicEx::Stop()
{
    timer_->stop();
    frames_.clear();
    delays_.clear();
    frameIndex_ = 0;
}

void CPicEx::ResetDisplay()
{
    HorzAlign = VertAlign = AlignCentre;
    BackMode = BackFill;
    BackColor = 0;
    Erase = 1;
    // A picture with no frames only has its settings reset. One with frames restarts at frame 0
    // and, when animated, re-arms the timer from the first frame's delay.
    if (frames_.isEmpty())
        return;
    frameIndex_ = 0;
    if (frames_.size() > 1)
        ScheduleNextFrame();
    Redraw();
}

bool CPicEx::eventFilter(QObject *watched, QEvent *event)
{
    // Events of other objects pass to the base class. The window's paint is taken over only while
    // frames exist; otherwise the window paints itself.
    if (watched != window_)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Paint:
        if (frames_.isEmpty())
            return false;
        Paint();
        // Answering true keeps the window's own painting from covering the picture.
        return true;
    default:
        return false;
    }
}

namespace {

// Where the image lies along one axis: its start and its extent.
std::pair<int, int> AxisPlace(int alignment, int client, int image)
{
    switch (alignment) {
    case CPicEx::AlignCentre:
        // Client 100 and image 40 give start 30. An image larger than the client starts at a
        // negative position and is cropped on both sides.
        return {(client - image) / 2, image};
    case CPicEx::AlignStart:
        return {0, image};
    case CPicEx::AlignEnd:
        // Client 100 and image 40 give start 60.
        return {client - image, image};
    default:
        // Stretch fills the whole axis. AlignTile also lands here, but Paint handles tiling before
        // it asks for a destination.
        return {0, client}; // stretched
    }
}

} // namespace

QRect CPicEx::Destination(const QSize &client, const QSize &image) const
{
    const auto [left, width] = AxisPlace(HorzAlign, client.width(), image.width());
    const auto [top, height] = AxisPlace(VertAlign, client.height(), image.height());
    return QRect(left, top, width, height);
}

void CPicEx::Paint()
{
    const QImage &image = frames_.at(qBound(0, frameIndex_, int(frames_.size()) - 1));
    // The client size is the one taken at Attach, not the window's current size.
    const QRect client(QPoint(0, 0), clientRect_.size());
    QPainter painter(window_);
    if (HorzAlign == AlignTile || VertAlign == AlignTile) {
        // Tiling on either axis repeats the frame from the client's top-left over the whole
        // client, with no background drawn.
        painter.drawTiledPixmap(client, QPixmap::fromImage(image));
        return;
    }
    const QRect destination = Destination(client.size(), image.size());
    if (BackMode == BackNone) {
        painter.drawImage(destination, image);
        return;
    }
    // Off screen first, so that a new frame does not flicker.
    QPixmap buffer(client.size());
    if (BackMode == BackParent && window_->parentWidget()) {
        buffer.fill(Qt::transparent);
        QWidget *parent = window_->parentWidget();
        // The parent paints its own background under the window's area into the buffer, so the
        // window shows what lies behind it around the image.
        parent->render(&buffer, QPoint(), QRegion(QRect(window_->pos(), client.size())), QWidget::DrawWindowBackground);
    } else {
        // BackColor holds a COLORREF, so it is converted before the fill.
        buffer.fill(platform::colorFromColorRef(BackColor));
    }
    QPainter(&buffer).drawImage(destination, image);
    painter.drawPixmap(0, 0, buffer);
}
