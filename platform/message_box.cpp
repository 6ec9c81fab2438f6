#include "platform/message_box.h"

#include <QMessageBox>
#include <QMutex>

namespace platform {

namespace {

QMutex handlerMutex;
MessageBoxHandler currentHandler;

} // namespace

void setMessageBoxHandler(MessageBoxHandler handler)
{
    QMutexLocker lock(&handlerMutex);
    currentHandler = std::move(handler);
}

MessageResult messageBox(QWidget *parent, const QString &text, const QString &caption,
                         MessageButtons buttons)
{
    MessageBoxHandler handler;
    {
        QMutexLocker lock(&handlerMutex);
        handler = currentHandler;
    }
    if (handler)
        return handler(MessageBoxCall{parent, text, caption, buttons});

    QMessageBox::StandardButtons standard;
    switch (buttons) {
    case MessageButtons::Ok: standard = QMessageBox::Ok; break;
    case MessageButtons::OkCancel: standard = QMessageBox::Ok | QMessageBox::Cancel; break;
    case MessageButtons::YesNo: standard = QMessageBox::Yes | QMessageBox::No; break;
    case MessageButtons::YesNoCancel:
        standard = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        break;
    }
    QMessageBox box(buttons == MessageButtons::Ok ? QMessageBox::Information : QMessageBox::Question,
                    caption, text, standard, parent);
    switch (box.exec()) {
    case QMessageBox::Ok: return MessageResult::Ok;
    case QMessageBox::Yes: return MessageResult::Yes;
    case QMessageBox::No: return MessageResult::No;
    default: return buttons == MessageButtons::YesNo ? MessageResult::No : MessageResult::Cancel;
    }
}

} // namespace platform
