/*
 * Gives a handler the first look at input events aimed at one window or its descendants, through
 * an application-wide event filter. eventFilter narrows the events by type and by receiver
 * ancestry, and narrows keys to the focus widget, then asks the handler. Returning true stops
 * delivery.
 */
#include "platform/pre_translate.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace platform {

namespace {

bool IsInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
        return true;
    default:
        return false;
    }
}

bool IsKey(QEvent::Type type)
{
    return type == QEvent::KeyPress || type == QEvent::KeyRelease;
}

} // namespace

PreTranslateHook::PreTranslateHook(QWidget *window, Handler handler)
    : QObject(window)
    , window_(window)
    , handler_(std::move(handler))
{
    // The filter is installed on qApp rather than on the window, which is what lets events for
    // child widgets be seen before they arrive.
    qApp->installEventFilter(this);
}

PreTranslateHook::~PreTranslateHook()
{
    qApp->removeEventFilter(this);
}

bool PreTranslateHook::eventFilter(QObject *watched, QEvent *event)
{
    // window_ is a QPointer, so it reads null once the window is destroyed, and every event then
    // passes through.
    if (!IsInput(event->type()) || !watched->isWidgetType() || !window_)
        return false;
    auto *receiver = static_cast<QWidget *>(watched);
    if (receiver != window_ && !window_->isAncestorOf(receiver))
        return false;
    // A key that the focus window leaves unhandled travels on to its parents; it
    // was offered already.
    if (IsKey(event->type()) && QApplication::focusWidget() && receiver != QApplication::focusWidget())
        return false;
    // An empty handler consumes nothing.
    return handler_ && handler_(receiver, event);
}

} // namespace platform
