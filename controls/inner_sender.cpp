/*
 * Tells whether an undelivered command came to a container from a widget nested inside it.
 */
#include "controls/inner_sender.h"

#include <QWidget>

bool SentFromInside(const QWidget *container, const ControlCommandRecord &record)
{
    const auto *sender = qobject_cast<const QWidget *>(record.param.data());
    return container && !record.delivered && sender && sender != container && container->isAncestorOf(sender);
}
