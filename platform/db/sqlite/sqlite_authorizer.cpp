#include "platform/db/sqlite/sqlite_authorizer.h"

#include "platform/db/schema_generation.h"
#include "platform/db/sqlite/sqlite_statement_facts.h"

#include <sqlite3.h>

namespace platform::db::sqlite {

namespace {

int deny(Authorization &asked, const QString &reason)
{
    if (asked.denial.isEmpty())
        asked.denial = reason;
    return SQLITE_DENY;
}

} // namespace

int authorizeAction(Authorization &asked, int action, const char *a, const char *b)
{
    if (changesSchema(action) && !asked.describing)
        noteSchemaChange();
    // Such a statement runs fresh every time: a schema change must be
    // noted again, and a pragma reads the state as it is when prepared.
    if (changesSchema(action) || action == SQLITE_PRAGMA || action == SQLITE_ATTACH || action == SQLITE_DETACH
        || action == SQLITE_ANALYZE || action == SQLITE_REINDEX)
        asked.uncacheable = true;
    const QString first = QString::fromUtf8(a ? a : "").toLower();
    const QString second = QString::fromUtf8(b ? b : "").toLower();
    // A pragma that sets something does it while it is prepared: a
    // description asks what it would set, never sets it.
    if (asked.describing && action == SQLITE_PRAGMA && b && !isSchemaPragma(first))
        return deny(asked, QStringLiteral("不能执行PRAGMA"));
    if (!asked.policy)
        return SQLITE_OK;
    switch (action) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        if (asked.policy->readOnlyTables.contains(first) || isEngineBookkeeping(first))
            return deny(asked, QStringLiteral("不能修改系统表%1").arg(QString::fromUtf8(a)));
        return SQLITE_OK;
    case SQLITE_READ:
        if (asked.policy->hiddenColumns.contains(first + u'.' + second))
            return deny(asked, QStringLiteral("不能读取%1.%2").arg(QString::fromUtf8(a), QString::fromUtf8(b)));
        if (isEngineInternals(first))
            return deny(asked, QStringLiteral("不能读取%1").arg(QString::fromUtf8(a)));
        return SQLITE_OK;
    case SQLITE_SELECT:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    case SQLITE_FUNCTION:
        // fts3_tokenizer hands out, and with two arguments takes, a pointer
        // into the engine's memory.
        if (second == QLatin1String("load_extension"))
            return deny(asked, QStringLiteral("不能加载扩展"));
        if (second == QLatin1String("fts3_tokenizer"))
            return deny(asked, QStringLiteral("不能调用fts3_tokenizer"));
        // json_patch compares every key of one object with every key of
        // the other inside one call that looks at no interrupt.
        if (second == QLatin1String("json_patch"))
            return deny(asked, QStringLiteral("不能调用json_patch"));
        return SQLITE_OK;
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
        return deny(asked, QStringLiteral("不能连接其他数据库文件"));
    case SQLITE_PRAGMA:
        // The table-valued forms that describe tables (pragma_table_info(..))
        // run their pragma as they step; they only read the schema.
        if (isSchemaPragma(first))
            return SQLITE_OK;
        return deny(asked, QStringLiteral("不能执行PRAGMA"));
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
        return deny(asked, QStringLiteral("不能控制事务"));
    default:
        // Creating, dropping and altering anything, ANALYZE, REINDEX.
        return deny(asked, QStringLiteral("不能修改数据库结构"));
    }
}

} // namespace platform::db::sqlite
