/*
 * Plays frames from LoadStatusAnimation. Open loads them and starts the timer, each timeout steps
 * frame_ round the list and repaints, and paintEvent centres the current pixmap.
 */
#include "shell/statusbar_animate.h"

#include "shell/status_resources.h"

#include <QPainter>

CStatusbarAnimate::CStatusbarAnimate(QWidget *parent)
    : QWidget(parent)
{
    timer_.setInterval(StatusAnimationFrameMs);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
        // The timer runs only while frames are loaded: Open starts it after the empty check, and
        // Close stops it before clearing. So the size is never zero here.
        frame_ = (frame_ + 1) % int(frames_.size());
        update();
    });
}

bool CStatusbarAnimate::Create(const QRect &rect, QWidget *parent)
{
    setParent(parent);
    setGeometry(rect);
    show();
    return true;
}

bool CStatusbarAnimate::Open(int resourceId)
{
    Close();
    frames_ = LoadStatusAnimation(resourceId);
    if (frames_.isEmpty())
        return false;
    timer_.start();
    update();
    return true;
}

void CStatusbarAnimate::Stop()
{
    timer_.stop();
}

void CStatusbarAnimate::Close()
{
    timer_.stop();
    frames_.clear();
    frame_ = 0;
    update();
}

void CStatusbarAnimate::paintEvent(QPaintEvent *)
{
    if (frames_.isEmpty())
        return;
    const QPixmap &pixmap = frames_.at(frame_);
    QPainter painter(this);
    painter.drawPixmap((width() - pixmap.width()) / 2, (height() - pixmap.height()) / 2, pixmap);
}
