#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace platform {

// Runs `work` on a thread of its own and returns once it is done, while the
// calling user-interface thread goes on painting; user input waits meanwhile,
// so nothing starts the work again. Work that takes longer than showAfterMs
// shows a busy progress box with `label` over `parent`.
void runWithProgress(QWidget *parent, const QString &label, const std::function<void()> &work,
                     int showAfterMs = 400);

} // namespace platform
