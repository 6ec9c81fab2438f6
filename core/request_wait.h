#pragma once

#include <QString>

#include <memory>

class QTimer;

// While the user-interface thread waits for a reply of the server, the program
// goes on drawing and answering its timers and other threads, but takes no user
// input: every window that was there when the wait began drops the user's mouse
// presses, wheel, keys, shortcuts, context menus, drops and the window manager's
// close (a window opened meanwhile, a message box, takes them). A press the
// program posts itself (a configured message pressing a button) reaches its
// window once the wait is over. Input
// the window system still holds is handled after the wait, as on the own
// database, where the thread is busy with the request. The cursor shows that the
// program is busy, and after a moment the status line says what it waits for.
class RequestWait {
public:
    // `what`: the words of the status line ("保存数据", "读取数据", ...).
    explicit RequestWait(const QString &what);
    ~RequestWait();

    RequestWait(const RequestWait &) = delete;
    RequestWait &operator=(const RequestWait &) = delete;

    // Handles the events that come, user input excepted, waiting for the next one.
    static void HandleEvents();

    // How long the wait goes on before the status line says what it waits for.
    static constexpr int kLineDelayMs = 500;
    // The status line's text for `what`.
    static QString LineText(const QString &what);

    // Whether the user-interface thread waits for a reply now.
    static bool Waiting();

private:
    bool cursor_ = false;
    std::unique_ptr<QTimer> line_;
};
