#include "grid/busy_picture.h"

#include "grid/grid_resources.h"

#include "platform/color_ref.h"

#include <QBuffer>
#include <QMovie>
#include <QPainter>
#include <QWidget>

namespace {

// Place and size of the picture along one axis of the client rectangle.
std::pair<int, int> Place(int align, int client, int size)
{
    switch (align) {
    case 0: return {(client - size) / 2, size};
    case 1: return {0, size};
    case 2: return {client - size, size};
    default: return {0, client};
    }
}

} // namespace

BusyPicture::BusyPicture(QWidget *window) : window_(window) {}

BusyPicture::~BusyPicture()
{
    Stop();
}

bool BusyPicture::LoadFromResource(const QString &type, int id)
{
    const QByteArray bytes = GridResource(type, id);
    return !bytes.isEmpty() && LoadFromMemory(bytes);
}

bool BusyPicture::LoadFromMemory(const QByteArray &bytes)
{
    Stop();
    if (bytes.isEmpty())
        return false;
    bytes_ = bytes;
    auto buffer = std::make_unique<QBuffer>(&bytes_);
    buffer->open(QIODevice::ReadOnly);
    auto movie = std::make_unique<QMovie>(buffer.get());
    movie->setCacheMode(QMovie::CacheAll);
    if (!movie->isValid() || !movie->jumpToFrame(0)) {
        bytes_.clear();
        return false;
    }
    buffer_ = std::move(buffer);
    movie_ = std::move(movie);
    connect(movie_.get(), &QMovie::frameChanged, this, [this] {
        // A hidden window keeps its frame until it shows again.
        if (window_ && window_->isVisible())
            Redraw();
    });
    Redraw();
    if (movie_->frameCount() > 1)
        movie_->start();
    return true;
}

void BusyPicture::Stop()
{
    if (!movie_)
        return;
    movie_->stop();
    movie_.reset();
    buffer_.reset();
    bytes_.clear();
}

void BusyPicture::Redraw()
{
    if (window_)
        window_->update();
}

int BusyPicture::FrameNumber() const
{
    return movie_ ? movie_->currentFrameNumber() : -1;
}

void BusyPicture::Paint(QPainter &painter, const QRect &client) const
{
    if (!movie_)
        return;
    if (BackgroundMode != 1)
        painter.fillRect(client, platform::colorFromColorRef(BackgroundColor));
    const QPixmap frame = movie_->currentPixmap();
    const auto [x, w] = Place(HorizontalAlign, client.width(), frame.width());
    const auto [y, h] = Place(VerticalAlign, client.height(), frame.height());
    painter.drawPixmap(QRect(client.left() + x, client.top() + y, w, h), frame);
}
