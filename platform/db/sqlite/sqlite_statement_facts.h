#pragma once

// What the SQLite driver reads off a statement and an engine failure: the
// statement's first word and kind, the engine's own tables, and the code and
// words a failure is reported with.
#include <QByteArray>
#include <QString>

#include <cstdint>

struct sqlite3_stmt;

namespace platform::db::sqlite {

// Tables that show what lies below the schema (pages, other statements of
// the connection); a restricted statement reads none of them.
bool isEngineInternals(const QString &table);

// The engine's own bookkeeping of numbering and statistics: a write there
// would break the next row numbers of every table, system tables included.
bool isEngineBookkeeping(const QString &table);

// Whether the text holds nothing but blanks and ";".
bool isBlankText(const char *from, const char *end);

// The first word of a prepared statement, in lower case (blanks and comments
// before it skipped).
QByteArray leadingKeyword(sqlite3_stmt *st);

// Statements that run only outside a transaction, or are transaction control
// themselves (BEGIN IMMEDIATE reads as a write).
bool outsideTransactions(const QByteArray &keyword);

// The statements of transaction control: BEGIN, COMMIT, END, ROLLBACK,
// SAVEPOINT, RELEASE.
bool controlsTransaction(const QByteArray &keyword);

// COMMIT and the words that end a transaction as it does.
bool endsTransaction(const QByteArray &keyword);

// Statements whose writes are rows, which the engine counts as changes: an
// insert, update or delete (a write after WITH is one).
bool changesRowsOnly(const QByteArray &keyword);

// Whether an authorizer's action changes the schema.
bool changesSchema(int action);

// The pragmas that only describe a table's schema.
bool isSchemaPragma(const QString &name);

// The ADO error code of an engine failure.
uint32_t codeForSqlite(int rc, const QString &message);

// The engine's words, led by what they mean to a user where the engine's own
// say it in no words a user reads: a file another program holds.
QString engineMessage(int rc, const QString &message);

} // namespace platform::db::sqlite
