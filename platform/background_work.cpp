/*
 * Runs the work on a thread while a local event loop that ignores user input keeps painting.
 * Afterwards the thread is joined and the busy dialog is hidden.
 */
#include "platform/background_work.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QProgressDialog>

#include <thread>

namespace platform {

void runWithProgress(QWidget *parent, const QString &label, const std::function<void()> &work, int showAfterMs)
{
    QEventLoop loop;
    QProgressDialog progress(label, QString(), 0, 0, parent);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(showAfterMs);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    std::thread worker([&] {
        work();
        // The quit is queued, so it takes effect even when the work ends before loop.exec starts.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    progress.hide();
}

} // namespace platform
