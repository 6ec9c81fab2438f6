/*
 * Hands out ids for names from one counter under a mutex, matching names without regard to case,
 * from a table that is allocated once and never freed.
 */
#include "platform/registered_message.h"

#include <QHash>
#include <QMutex>

namespace platform {

namespace {

constexpr UINT firstRegisteredMessage = 0xC000;
constexpr UINT lastRegisteredMessage = 0xFFFF;

struct MessageNames {
    QMutex mutex;
    QHash<QString, UINT> ids;
    UINT next = firstRegisteredMessage;
};

// Never destroyed: messages are registered from static initialisers of other files.
MessageNames &names()
{
    static auto *instance = new MessageNames;
    return *instance;
}

} // namespace

UINT RegisterWindowMessage(const QString &name)
{
    if (name.isEmpty())
        return 0;
    MessageNames &n = names();
    // Folded so that names differing only in letter case share one id.
    const QString key = name.toCaseFolded();
    QMutexLocker lock(&n.mutex);
    if (const auto it = n.ids.constFind(key); it != n.ids.constEnd())
        return it.value();
    // Once the range is used up, only new names get 0; names already known keep their ids.
    if (n.next > lastRegisteredMessage)
        return 0;
    const UINT id = n.next++;
    n.ids.insert(key, id);
    return id;
}

} // namespace platform
