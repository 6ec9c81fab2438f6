/*
 * Keeps a process-wide map from an upload's stored name to its owner, guarded by one mutex, with a
 * queue of registrations in arrival order. Beyond 100000 queued registrations the oldest names are
 * dropped from the map. A claim removes the entry only for its owner, and a return puts it back.
 */
#include "data/upload_claims.h"

#include <QHash>

#include <deque>
#include <mutex>

namespace {

constexpr std::size_t kKept = 100000;

struct Claims {
    std::mutex mutex;
    QHash<QString, qint32> owners;
    std::deque<QString> order; // the oldest registration first
};

Claims &claims()
{
    static Claims instance;
    return instance;
}

} // namespace

void RegisterUpload(const QString &storedName, qint32 owner)
{
    Claims &c = claims();
    std::lock_guard lock(c.mutex);
    c.owners.insert(storedName, owner);
    c.order.push_back(storedName);
    while (c.order.size() > kKept) {
        c.owners.remove(c.order.front());
        c.order.pop_front();
    }
}

bool ClaimUpload(const QString &storedName, qint32 owner)
{
    Claims &c = claims();
    std::lock_guard lock(c.mutex);
    const auto it = c.owners.find(storedName);
    // An unknown name or another owner gets false, and the entry stays.
    if (it == c.owners.end() || it.value() != owner)
        return false;
    c.owners.erase(it);
    return true;
}

void ReturnUpload(const QString &storedName, qint32 owner)
{
    Claims &c = claims();
    std::lock_guard lock(c.mutex);
    // The name is not queued again, so it keeps its first registration's place in the order.
    c.owners.insert(storedName, owner);
}
