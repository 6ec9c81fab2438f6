#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QEvent;
class QWidget;

namespace platform {

// A window's first look at the input meant for it or for any window inside it,
// before that window handles it: keys, mouse buttons, moves and the wheel. The
// handler gets the receiving window and the event, and returns true to consume
// it. A key is offered once, when it goes to the window with the focus; a mouse
// event each time it travels up to a parent.
//
// The hook watches the application's events while it lives; it is a child of the
// window and ends with it.
class PreTranslateHook : public QObject {
public:
    using Handler = std::function<bool(QWidget *receiver, QEvent *event)>;

    PreTranslateHook(QWidget *window, Handler handler);
    ~PreTranslateHook() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> window_;
    Handler handler_;
};

} // namespace platform
