#include "platform/window_timers.h"

#include "platform/message_target.h"

#include <QTimer>

#include <algorithm>

namespace platform::detail {

namespace {

// Windows raises shorter intervals to this minimum; 0 would make a busy timer in Qt.
constexpr int minimumInterval = 10;

} // namespace

WindowTimers::WindowTimers(MessageTarget *owner)
    : owner_(owner)
    , alive_(std::make_shared<bool>(true))
{
}

WindowTimers::~WindowTimers()
{
    *alive_ = false;
    for (auto &[id, timer] : timers_) {
        timer->stop();
        timer->disconnect();
        // A window may be destroyed by its own OnTimer: that timer is still emitting.
        if (std::find(firing_.begin(), firing_.end(), timer) != firing_.end())
            timer->deleteLater();
        else
            delete timer;
    }
}

void WindowTimers::set(int id, int milliseconds)
{
    QTimer *&timer = timers_[id];
    if (!timer) {
        // No parent: the timers are not children of the window (controlById walks those).
        timer = new QTimer;
        timer->setTimerType(Qt::PreciseTimer);
        QTimer *t = timer;
        QObject::connect(timer, &QTimer::timeout, timer, [this, id, t] { fire(id, t); });
    }
    timer->start(qMax(milliseconds, minimumInterval));
}

bool WindowTimers::kill(int id)
{
    const auto it = timers_.find(id);
    if (it == timers_.end() || !it->second->isActive())
        return false;
    it->second->stop();
    return true;
}

bool WindowTimers::active(int id) const
{
    const auto it = timers_.find(id);
    return it != timers_.end() && it->second->isActive();
}

int WindowTimers::interval(int id) const
{
    return active(id) ? timers_.at(id)->interval() : 0;
}

void WindowTimers::fire(int id, QTimer *timer)
{
    const std::shared_ptr<bool> alive = alive_;
    firing_.push_back(timer);
    owner_->OnTimer(id);
    if (*alive)
        firing_.pop_back();
}

} // namespace platform::detail
