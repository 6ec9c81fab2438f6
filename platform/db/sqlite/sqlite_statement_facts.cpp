#include "platform/db/sqlite/sqlite_statement_facts.h"

#include "platform/db/ado_types.h"

#include <QStringList>

#include <sqlite3.h>

#include <cctype>
#include <cstring>

namespace platform::db::sqlite {

// Tables that show what lies below the schema (pages, other statements of
// the connection); a restricted statement reads none of them.
bool isEngineInternals(const QString &table)
{
    return table == QLatin1String("sqlite_stmt") || table == QLatin1String("dbstat")
           || table == QLatin1String("sqlite_dbpage");
}

// The engine's own bookkeeping of numbering and statistics: a write there
// would break the next row numbers of every table, system tables included.
bool isEngineBookkeeping(const QString &table)
{
    return table == QLatin1String("sqlite_sequence") || table.startsWith(QLatin1String("sqlite_stat"));
}

// The first word of a prepared statement, in lower case (blanks and comments
// before it skipped).
bool isBlankText(const char *from, const char *end)
{
    for (; from < end; ++from) {
        if (*from != ';' && !std::isspace(static_cast<unsigned char>(*from)))
            return false;
    }
    return true;
}

QByteArray leadingKeyword(sqlite3_stmt *st)
{
    const char *p = sqlite3_sql(st);
    if (!p)
        return QByteArray();
    for (;;) {
        while (*p && std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        if (p[0] == '-' && p[1] == '-') {
            while (*p && *p != '\n')
                ++p;
        } else if (p[0] == '/' && p[1] == '*') {
            const char *end = std::strstr(p + 2, "*/");
            p = end ? end + 2 : p + std::strlen(p);
        } else {
            break;
        }
    }
    const char *start = p;
    while (std::isalpha(static_cast<unsigned char>(*p)))
        ++p;
    return QByteArray(start, int(p - start)).toLower();
}

// Statements that run only outside a transaction, or are transaction control
// themselves (BEGIN IMMEDIATE reads as a write).
bool outsideTransactions(const QByteArray &keyword)
{
    for (const char *word : {"begin", "commit", "end", "rollback", "savepoint", "release", "vacuum", "pragma"}) {
        if (keyword == word)
            return true;
    }
    return false;
}

bool controlsTransaction(const QByteArray &keyword)
{
    for (const char *word : {"begin", "commit", "end", "rollback", "savepoint", "release"}) {
        if (keyword == word)
            return true;
    }
    return false;
}

bool endsTransaction(const QByteArray &keyword)
{
    return keyword == "commit" || keyword == "end" || keyword == "release";
}

bool changesRowsOnly(const QByteArray &keyword)
{
    for (const char *word : {"insert", "update", "delete", "replace", "with"}) {
        if (keyword == word)
            return true;
    }
    return false;
}

bool isSchemaPragma(const QString &name)
{
    static const QStringList names{QStringLiteral("table_info"),  QStringLiteral("table_xinfo"),
                                   QStringLiteral("index_list"),  QStringLiteral("index_info"),
                                   QStringLiteral("index_xinfo"), QStringLiteral("foreign_key_list")};
    return names.contains(name);
}

uint32_t codeForSqlite(int rc, const QString &message)
{
    switch (rc & 0xff) {
    case SQLITE_CONSTRAINT:
        return hr::kIntegrityViolation;
    case SQLITE_MISMATCH:
        return hr::kCantConvert;
    case SQLITE_ERROR:
        if (message.startsWith(QLatin1String("no such table")))
            return hr::kNoTable;
        return hr::kErrorsInCommand;
    default:
        return hr::kUnspecified;
    }
}

// The engine's words, led by what they mean to a user where the engine's own
// say it in no words a user reads: a file another program holds.
QString engineMessage(int rc, const QString &message)
{
    const int primary = rc & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return QStringLiteral("数据库正被其他程序使用,请稍后再试:") + message;
    return message;
}

bool changesSchema(int action)
{
    switch (action) {
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_VIEW:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_INDEX:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_TEMP_TRIGGER:
    case SQLITE_DROP_TEMP_VIEW:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VIEW:
    case SQLITE_ALTER_TABLE:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_VTABLE:
        return true;
    default:
        return false;
    }
}

} // namespace platform::db::sqlite
