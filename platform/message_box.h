#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace platform {

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageResult { Ok, Cancel, Yes, No };

// A modal message box; the answer is the button chosen (closing the box counts
// as Cancel, or No where there is no Cancel).
MessageResult messageBox(QWidget *parent, const QString &text, const QString &caption,
                         MessageButtons buttons);

// While a handler is installed (tests), boxes are handed to it instead of shown.
struct MessageBoxCall {
    QWidget *parent;
    QString text;
    QString caption;
    MessageButtons buttons;
};
using MessageBoxHandler = std::function<MessageResult(const MessageBoxCall &)>;
void setMessageBoxHandler(MessageBoxHandler handler);

} // namespace platform
