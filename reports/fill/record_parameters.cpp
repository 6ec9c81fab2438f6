#include "reports/fill/record_parameters.h"

#include "core/param_substitution.h"
#include "data/ado_recordset.h"
#include "data/request_query.h"

#include <QHash>

namespace {

QString recordValue(CADORecordset &record, const QString &column)
{
    return record.GetFieldText(column, 6, 1);
}

} // namespace

QList<QPair<QString, QString>> ParseLinkConditions(const QString &conditions)
{
    QList<QPair<QString, QString>> pairs;
    for (const QString &pair : conditions.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        pairs.append({pair.left(equals), pair.mid(equals + 1)});
    }
    return pairs;
}

bool SubstituteRecordParameters(QString &sql, const QString &conditions, CADORecordset &record)
{
    // Each word is looked up by its name, the first pair naming it counting.
    QHash<QString, QString> columnOf;
    for (const auto &[column, parameter] : ParseLinkConditions(conditions)) {
        if (!columnOf.contains(parameter))
            columnOf.insert(parameter, column);
    }
    return FillParams(sql, ParamTarget::Sql, [&](const QString &name) -> std::optional<QString> {
               const auto column = columnOf.constFind(name);
               return column == columnOf.cend() ? std::nullopt : std::optional<QString>(recordValue(record, *column));
           })
        .complete;
}

QString BuildLinkFilter(const QString &conditions, CADORecordset &record, CADORecordset &target, bool *refused)
{
    QList<QPair<QString, QString>> items;
    for (const auto &[column, name] : ParseLinkConditions(conditions))
        items.append({name, recordValue(record, column)});
    return BuildEqualityFilter(items, target, refused);
}
