/*
 * Checks that a row stored in one of four system tables does not share its identifying name with
 * another row of that table. uniqueNameOf finds a table's entry in kUniqueNames by its bare name
 * in any letter case; the entry gives the name column, an optional numeric second column and the
 * refusal text. NameBeforeWrite takes the name values from the row as read, and StoredNameIsUnique
 * runs after the store: it compares the stored name with that earlier capture and counts matching
 * rows with bound values.
 */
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
    const char16_t *refusal; // %1: the name (%2: the second column's value)
    // A second column the name is made of, a number (a rights row is known by
    // its group's code and its node).
    const char *numberColumn = nullptr;
};

constexpr UniqueName kUniqueNames[] = {
    {"UserList", "UserName", u"已有同名用户,请为新用户更改一个名称!"},
    {"Navigate", "NavigateName", u"已有同名面板,请为新面板更改一个名称!"},
    {"UserOption", "GroupLevel", u"已有编码为%1的用户组"},
    {"UserFuction", "GroupLevel", u"编码为%1的用户组已有节点%2的权限", "ID"},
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

std::optional<QStringList> NameBeforeWrite(const QString &table, CADORecordset &row)
{
    const UniqueName *name = uniqueNameOf(table);
    if (!name || !row.IsOpen() || row.IsEof() || row.IsBof())
        return std::nullopt;
    QStringList values;
    // The name column first, then the number column when the entry has one, so a one-column name
    // gives a one-element list; a missing or null column gives none, which StoredNameIsUnique
    // takes as nothing to check.
    for (const char *field : {name->column, name->numberColumn}) {
        if (!field)
            continue;
        const QString column = QString::fromLatin1(field);
        if (!row.FieldExists(column) || row.IsFieldNull(column))
            return std::nullopt;
        values << row.GetFieldText(column, 6, 1);
    }
    return values;
}

bool StoredNameIsUnique(CDataService &service, const QString &table, CADORecordset &stored,
                        const std::optional<QStringList> &before)
{
    const UniqueName *name = uniqueNameOf(table);
    const std::optional<QStringList> now = NameBeforeWrite(table, stored);
    // A name equal to the one read before the write passes without a query, so a row that keeps
    // its name is not refused for a twin stored earlier.
    if (!name || !now || now == before)
        return true;
    const QString &value = now->first();
    QString where = QStringLiteral("%1=%2").arg(QLatin1String(name->column), ServicePlaceholder(service, 1));
    std::vector<platform::db::Value> params{platform::db::Value::fromText(value)};
    if (name->numberColumn) {
        bool isNumber = false;
        const qint64 number = now->value(1).trimmed().toLongLong(&isNumber);
        // A non-numeric node value cannot be bound to the number column, so no count is made and
        // the row passes.
        if (!isNumber)
            return true; // no node a rights row could name twice
        where += QStringLiteral(" and %1=%2").arg(QLatin1String(name->numberColumn), ServicePlaceholder(service, 2));
        params.push_back(platform::db::Value::fromI8(number));
    }
    // The executor's own look at a system table, with the name bound.
    const ExecutorStatements own;
    platform::db::RowSet rows;
    if (!RunServiceStatement(service, QStringLiteral("select count(*) from %1 where %2").arg(QLatin1String(name->table), where),
                             params, &rows))
        return false;
    // The count includes the stored row itself: 1 means only that row holds the name, while 2 (or
    // no result row) leads to the refusal.
    if (rows.rowCount() > 0 && rows.value(0, 0).integer() <= 1)
        return true;
    QString refusal = QString::fromUtf16(name->refusal);
    if (refusal.contains(QLatin1String("%1")))
        refusal = name->numberColumn ? refusal.arg(value, now->value(1).trimmed()) : refusal.arg(value);
    SetLastDatabaseError(refusal);
    return false;
}
