#include "data/unique_names.h"

#include "data/ado_recordset.h"
#include "data/data_service.h"
#include "data/last_database_error.h"
#include "data/request_rights.h"
#include "data/sql_names.h"

namespace {

struct UniqueName {
    const char *table;
    const char *column;
    const char16_t *refusal; // %1: the name
};

constexpr UniqueName kUniqueNames[] = {
    {"UserList", "UserName", u"已有同名用户,请为新用户更改一个名称!"},
    {"Navigate", "NavigateName", u"已有同名面板,请为新面板更改一个名称!"},
    {"UserOption", "GroupLevel", u"已有编码为%1的用户组"},
};

const UniqueName *uniqueNameOf(const QString &table)
{
    const QString bare = BareSqlName(table);
    for (const UniqueName &name : kUniqueNames) {
        if (bare.compare(QLatin1String(name.table), Qt::CaseInsensitive) == 0)
            return &name;
    }
    return nullptr;
}

} // namespace

QString UniqueNameColumn(const QString &table)
{
    const UniqueName *name = uniqueNameOf(table);
    return name ? QString::fromLatin1(name->column) : QString();
}

std::optional<QString> NameBeforeWrite(const QString &table, CADORecordset &row)
{
    const UniqueName *name = uniqueNameOf(table);
    const QString column = name ? QString::fromLatin1(name->column) : QString();
    if (!name || !row.IsOpen() || row.IsEof() || row.IsBof() || !row.FieldExists(column) || row.IsFieldNull(column))
        return std::nullopt;
    return row.GetFieldText(column, 6, 1);
}

bool StoredNameIsUnique(CDataService &service, const QString &table, CADORecordset &stored,
                        const std::optional<QString> &before)
{
    const UniqueName *name = uniqueNameOf(table);
    const std::optional<QString> now = NameBeforeWrite(table, stored);
    if (!name || !now || now == before)
        return true;
    const QString column = QString::fromLatin1(name->column);
    const QString &value = *now;
    // The executor's own look at a system table, with the name bound.
    const ExecutorStatements own;
    platform::db::RowSet rows;
    if (!RunServiceStatement(service,
                             QStringLiteral("select count(*) from %1 where %2=%3")
                                 .arg(QLatin1String(name->table), column, ServicePlaceholder(service, 1)),
                             {platform::db::Value::fromText(value)}, &rows))
        return false;
    if (rows.rowCount() > 0 && rows.value(0, 0).integer() <= 1)
        return true;
    const QString refusal = QString::fromUtf16(name->refusal);
    SetLastDatabaseError(refusal.contains(QLatin1String("%1")) ? refusal.arg(value) : refusal);
    return false;
}
