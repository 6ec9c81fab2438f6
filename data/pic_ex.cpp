#include "data/pic_ex.h"

#include "platform/gif_writer.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kEngineDownloadPicture = 389;

// A download arrow over a disk, with the engine's name: our own picture.
QImage engineDownloadPicture()
{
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

QByteArray ResourceImage(const QString &type, int id)
{
    if (type.compare(QLatin1String("GIF"), Qt::CaseInsensitive) == 0 && id == kEngineDownloadPicture)
        return platform::encodeGif(engineDownloadPicture());
    return QByteArray();
}

CPicEx::CPicEx() = default;

CPicEx::~CPicEx()
{
    Detach();
}

bool CPicEx::Attach(QLabel *window)
{
    Detach();
    window_ = window;
    if (window_ && movie_)
        window_->setMovie(movie_.get());
    return window_ != nullptr;
}

void CPicEx::Detach()
{
    if (movie_)
        movie_->stop();
    if (window_)
        window_->clear();
    window_ = nullptr;
}

int CPicEx::LoadFromResource(const QString &type, int id)
{
    const QByteArray bytes = ResourceImage(type, id);
    return bytes.isEmpty() ? 0 : LoadFromMemory(bytes);
}

int CPicEx::LoadFromMemory(const QByteArray &bytes)
{
    if (movie_)
        movie_->stop();
    if (window_)
        window_->clear();
    movie_.reset();
    buffer_.reset();
    bytes_ = bytes;
    auto buffer = std::make_unique<QBuffer>(&bytes_);
    buffer->open(QIODevice::ReadOnly);
    auto movie = std::make_unique<QMovie>(buffer.get());
    if (!movie->isValid() || !movie->jumpToFrame(0))
        return 0;
    buffer_ = std::move(buffer);
    movie_ = std::move(movie);
    if (window_)
        window_->setMovie(movie_.get());
    return 1;
}

void CPicEx::ResetDisplay()
{
    if (!movie_)
        return;
    movie_->stop();
    movie_->jumpToFrame(0);
    movie_->start();
}

void CPicEx::Redraw()
{
    if (window_)
        window_->update();
}
