#include "reports/fill/record_parameters.h"

#include "core/param_substitution.h"
#include "data/ado_recordset.h"
#include "data/request_query.h"
#include "data/values_as_read.h"
#include "platform/request_memory.h"

#include <QHash>

namespace {

// The record's value as held: a statement takes it exactly (a number with every
// digit, never the six decimals a row shows; a null as NULL).
HeldValue recordValue(CADORecordset &record, const QString &column)
{
    return StoredHeldValue(record, column).value_or(HeldValue());
}

// The value an equality filter compares with: the exact value; a null as the
// row shows it (a number's 0, an empty text).
QString filterValue(CADORecordset &record, const QString &column)
{
    const HeldValue held = recordValue(record, column);
    return held.IsNull() ? held.PersonText() : held.EngineText();
}

} // namespace

QList<QPair<QString, QString>> ParseLinkConditions(const QString &conditions)
{
    // Read in place (the list is never split into texts of its own), the
    // pairs counting in the request's memory as they are read: a list that
    // would not fit gives none (and the request is refused).
    QList<QPair<QString, QString>> pairs;
    platform::GrowingMeasure held;
    const QStringView list(conditions);
    for (qsizetype from = 0; from < list.size();) {
        qsizetype to = list.indexOf(u';', from);
        if (to < 0)
            to = list.size();
        const QStringView pair = list.sliced(from, to - from);
        from = to + 1;
        const qsizetype equals = pair.indexOf(u'=');
        if (equals < 0)
            continue;
        if (!held.add(2 * int64_t(sizeof(QPair<QString, QString>)) + platform::textBytes(equals)
                      + platform::textBytes(pair.size() - equals - 1)))
            return {};
        pairs.append({pair.first(equals).toString(), pair.sliced(equals + 1).toString()});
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
    return FillParams(sql, ParamTarget::Sql, [&](const QString &name) -> std::optional<HeldValue> {
               const auto column = columnOf.constFind(name);
               return column == columnOf.cend() ? std::nullopt : std::optional<HeldValue>(recordValue(record, *column));
           })
        .complete;
}

QString BuildLinkFilter(const QString &conditions, CADORecordset &record, CADORecordset &target, bool *refused)
{
    QList<QPair<QString, QString>> items;
    for (const auto &[column, name] : ParseLinkConditions(conditions))
        items.append({name, filterValue(record, column)});
    return BuildEqualityFilter(items, target, refused);
}
