#include "platform/db/sqlite/sqlite_statement_cache.h"

#include <sqlite3.h>

namespace platform::db::sqlite {

QByteArray StatementCache::keyOf(const QByteArray &text, bool restricted)
{
    return (restricted ? QByteArrayLiteral("r:") : QByteArrayLiteral("f:")) + text;
}

sqlite3_stmt *StatementCache::find(const QByteArray &text, bool restricted, int *steps)
{
    const auto it = byKey_.find(keyOf(text, restricted));
    if (it == byKey_.end() || sqlite3_stmt_busy((*it)->statement))
        return nullptr;
    order_.splice(order_.begin(), order_, *it);
    if (steps)
        *steps = (*it)->steps;
    return (*it)->statement;
}

bool StatementCache::add(const QByteArray &text, bool restricted, sqlite3_stmt *statement, int steps)
{
    // A long text carries its values inline: it is hardly sent again, and
    // keeping it would hold its memory.
    constexpr qsizetype kLongestKept = 4096;
    if (text.size() > kLongestKept)
        return false;
    QByteArray key = keyOf(text, restricted);
    if (byKey_.contains(key))
        return false;
    // The oldest statements that are not running make room.
    for (auto it = order_.end(); order_.size() >= capacity_ && it != order_.begin();) {
        --it;
        if (sqlite3_stmt_busy(it->statement))
            continue;
        sqlite3_finalize(it->statement);
        byKey_.remove(it->key);
        it = order_.erase(it);
    }
    order_.push_front({key, statement, steps});
    byKey_.insert(std::move(key), order_.begin());
    return true;
}

void StatementCache::clear()
{
    for (Entry &e : order_)
        sqlite3_finalize(e.statement);
    order_.clear();
    byKey_.clear();
}

} // namespace platform::db::sqlite
