#include "platform/window_registry.h"

#include "platform/message_target.h"

#include <QHash>
#include <QMetaObject>
#include <QMutex>
#include <QObject>
#include <QThread>

namespace platform {

namespace {

struct WindowEntry {
    MessageTarget *target;
    QObject *object;
};

struct Registry {
    QMutex mutex;
    QHash<HWND, WindowEntry> windows;
    HWND next = 1;
};

// Never destroyed: windows held by static objects may outlive ordinary statics.
Registry &registry()
{
    static auto *instance = new Registry;
    return *instance;
}

// The target when the window exists and lives on the calling thread. Only that thread
// destroys it, so the pointer stays good for the caller's use.
MessageTarget *targetOnThisThread(HWND hwnd)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    const auto it = r.windows.constFind(hwnd);
    if (it == r.windows.constEnd() || it->object->thread() != QThread::currentThread())
        return nullptr;
    return it->target;
}

} // namespace

bool IsWindow(HWND hwnd)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    return r.windows.contains(hwnd);
}

HWND hwndOf(const QObject *object)
{
    const auto *target = dynamic_cast<const MessageTarget *>(object);
    return target ? target->hwnd() : 0;
}

namespace detail {

HWND registerWindow(MessageTarget *target, QObject *object)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    const HWND hwnd = r.next++;
    r.windows.insert(hwnd, WindowEntry{target, object});
    return hwnd;
}

void unregisterWindow(HWND hwnd)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    r.windows.remove(hwnd);
}

Dispatch dispatchToWindow(HWND hwnd, std::function<void(MessageTarget *)> work, bool direct)
{
    MessageTarget *target = nullptr;
    {
        Registry &r = registry();
        QMutexLocker lock(&r.mutex);
        const auto it = r.windows.constFind(hwnd);
        if (it == r.windows.constEnd())
            return Dispatch::Gone;
        if (direct && it->object->thread() == QThread::currentThread()) {
            target = it->target;
        } else {
            // Posted under the lock: the window cannot leave the registry, and so its
            // object cannot be destroyed, before the call is in the object's queue.
            QMetaObject::invokeMethod(
                it->object,
                [hwnd, work = std::move(work)]() {
                    if (MessageTarget *t = targetOnThisThread(hwnd))
                        work(t);
                },
                Qt::QueuedConnection);
            return Dispatch::Queued;
        }
    }
    work(target);
    return Dispatch::Direct;
}

} // namespace detail
} // namespace platform
