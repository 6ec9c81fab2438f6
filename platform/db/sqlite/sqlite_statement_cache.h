#pragma once

#include <QByteArray>

#include <QHash>

#include <list>

struct sqlite3_stmt;

namespace platform::db::sqlite {

// The prepared statements of one connection, kept by their text, so that a
// statement sent again (the rule reads, the row writes, BEGIN and COMMIT of
// every request) is not parsed and planned again. The engine prepares a kept
// statement again by itself when the schema changed. Statements prepared for a
// restricted caller are kept apart from the others: the authorizer judged them
// with that caller's rights.
class StatementCache {
public:
    explicit StatementCache(size_t capacity = 128) : capacity_(capacity) {}
    ~StatementCache() { clear(); }
    StatementCache(const StatementCache &) = delete;
    StatementCache &operator=(const StatementCache &) = delete;

    // The statement kept for the text, ready to bind and step, and the steps
    // of its program as they were kept with it; null when none is kept or the
    // one kept is running (a statement sent from inside another).
    sqlite3_stmt *find(const QByteArray &text, bool restricted, int *steps = nullptr);
    // Keeps a statement prepared from the whole text; the cache finalizes it
    // from then on. The statement used longest ago goes when the cache is full.
    // False when another statement is kept for the text (it is running) or
    // the text is long: the caller keeps this one and finalizes it.
    bool add(const QByteArray &text, bool restricted, sqlite3_stmt *statement, int steps = -1);
    // Finalizes every statement kept.
    void clear();

private:
    struct Entry {
        QByteArray key;
        sqlite3_stmt *statement;
        int steps;
    };
    static QByteArray keyOf(const QByteArray &text, bool restricted);

    size_t capacity_;
    std::list<Entry> order_; // most recently used first
    QHash<QByteArray, std::list<Entry>::iterator> byKey_;
};

} // namespace platform::db::sqlite
