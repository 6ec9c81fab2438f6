/*
 * Shows the common message boxes parented to a remembered owner widget. The owner is held in a
 * QPointer, which becomes null when the widget is destroyed, so a later box gets no parent rather
 * than a dangling one.
 */
#include "core/show_message.h"

#include "platform/message_box.h"

#include <QPointer>
#include <QWidget>

namespace {

QPointer<QWidget> &messageOwner()
{
    static QPointer<QWidget> owner;
    return owner;
}

} // namespace

void SetMessageOwner(QWidget *owner)
{
    messageOwner() = owner;
}

QWidget *MessageOwner()
{
    return messageOwner();
}

bool ShowMessage(int kind, const QString &text)
{
    const QString caption = QStringLiteral("提示");
    switch (kind) {
    case 0:
        platform::messageBox(messageOwner(), text, caption, platform::MB_OK);
        return false;
    case 1:
        return platform::messageBox(messageOwner(), text, caption, platform::MB_YESNO) == platform::IDYES;
    default:
        return false;
    }
}
