#include "data/control_rule_moves.h"

#include "core/control_renames.h"
#include "core/send_data.h"
#include "data/last_database_error.h"
#include "data/data_service.h"
#include "data/node_reference_moves.h"

#include <QStringList>

#include <vector>

using platform::db::RowSet;
using platform::db::Value;

namespace {

const QString kDesignSavedElsewhere = QStringLiteral("窗口的设计在打开后已在别处保存过,请重新打开设计后再修改");

// Each table's column of the owning control is spelled CtrlName; SQLCal's
// Result names a control as well.
constexpr const char *kRuleTables[] = {"TheTrigger", "SQLCal", "WorkFlow", "Msg"};

// Statement text and its bound values built together: each value gets the next
// marker, as SQLite's markers count by position.
struct Bound {
    CDataService &service;
    std::vector<Value> values;

    QString Add(const Value &value)
    {
        values.push_back(value);
        return ServicePlaceholder(service, int(values.size()));
    }
    QString AddNames(const QStringList &names)
    {
        QStringList marks;
        for (const QString &name : names)
            marks << Add(Value::fromText(name));
        return marks.join(QLatin1Char(','));
    }
};

bool RemoveRules(CDataService &service, const char *table, qint64 nodeId, const QStringList &names)
{
    Bound bound{service, {}};
    const QString node = bound.Add(Value::fromInteger(nodeId));
    const QString sql =
        QStringLiteral("delete from %1 where ID=%2 and CtrlName in (%3)").arg(QLatin1String(table), node, bound.AddNames(names));
    return RunServiceStatement(service, sql, bound.values);
}

// One statement for all moves of a column, so that names traded between
// controls end where they belong: every row is read once, with the name it had.
bool MoveRules(CDataService &service, const char *table, const char *column, qint64 nodeId,
               const QList<QPair<QString, QString>> &moves)
{
    Bound bound{service, {}};
    QString cases;
    QStringList froms;
    for (const auto &[from, to] : moves) {
        const QString when = bound.Add(Value::fromText(from));
        cases += QStringLiteral(" when %1 then %2").arg(when, bound.Add(Value::fromText(to)));
        froms << from;
    }
    const QString node = bound.Add(Value::fromInteger(nodeId));
    const QString sql = QStringLiteral("update %1 set %2=case %2%3 end where ID=%4 and %2 in (%5)")
                            .arg(QLatin1String(table), QLatin1String(column), cases, node, bound.AddNames(froms));
    return RunServiceStatement(service, sql, bound.values);
}

bool RenameRights(CDataService &service, qint64 nodeId, const ControlRenames &renames)
{
    // Other writers of these rows wait for this transaction on PostgreSQL; on
    // SQLite the transaction holds the database's write lock already.
    const bool postgres = ServiceDatabaseKind(service) == 1;
    RowSet rows;
    if (!RunServiceStatement(service,
                             QStringLiteral("select AutoID,CtrlSet from UserFuction where ID=%1%2")
                                 .arg(ServicePlaceholder(service, 1), postgres ? QStringLiteral(" for update") : QString()),
                             {Value::fromInteger(nodeId)}, &rows))
        return false;
    for (int64_t r = 0; r < rows.rowCount(); ++r) {
        if (rows.value(r, 1).isNull())
            continue;
        bool changed = false;
        const QString renamed = RenameControlRights(rows.value(r, 1).text(), renames, &changed);
        if (changed
            && !RunServiceStatement(service,
                                    QStringLiteral("update UserFuction set CtrlSet=%1 where AutoID=%2")
                                        .arg(ServicePlaceholder(service, 1), ServicePlaceholder(service, 2)),
                                    {Value::fromText(renamed), Value::fromInteger(rows.value(r, 0).integer())}))
            return false;
    }
    return true;
}

} // namespace

bool MoveControlRules(CDataService &service, qint64 nodeId, const ControlRenames &renames)
{
    if (renames.IsEmpty())
        return true;
    for (const char *table : kRuleTables) {
        if (!renames.Removed.isEmpty() && !RemoveRules(service, table, nodeId, renames.Removed))
            return false;
        if (!renames.Moved.isEmpty() && !MoveRules(service, table, "CtrlName", nodeId, renames.Moved))
            return false;
    }
    // A calculation's receiving control is a control of the node too: its own
    // grid, or the panel whose row takes the results.
    if (!renames.Moved.isEmpty() && !MoveRules(service, "SQLCal", "Result", nodeId, renames.Moved))
        return false;
    return RenameRights(service, nodeId, renames) && MoveNodeReferences(service, nodeId, renames);
}

bool ReadStoredDesignStamp(CDataService &service, qint64 nodeId, QString *stamp)
{
    RowSet rows;
    const bool postgres = ServiceDatabaseKind(service) == 1;
    if (!RunServiceStatement(service,
                             QStringLiteral("select ShowObject from model where ID=%1%2")
                                 .arg(ServicePlaceholder(service, 1), postgres ? QStringLiteral(" for update") : QString()),
                             {Value::fromInteger(nodeId)}, &rows))
        return false;
    QByteArray bytes;
    if (rows.rowCount() > 0) {
        const Value &value = rows.value(0, 0);
        if (value.type() == platform::db::VarType::Bytes)
            bytes = value.bytes();
        else if (!value.isNull() && !value.isEmpty())
            bytes = value.text().toUtf8();
    }
    *stamp = DesignStamp(bytes);
    return true;
}

bool WrittenOnDesignAsRead(CDataService &service, const CSendData &request)
{
    DesignRead read;
    if (!DesignRead::FromDocument(request.Text14, &read)) {
        // Any other text there (a grid's parameters) is no such thing; one that
        // says it is and does not read is never taken for nothing.
        if (!request.Text14.trimmed().startsWith(QLatin1String("<DESIGNREAD")))
            return true;
        SetLastDatabaseError(QStringLiteral("窗口读取的设计无法识别"));
        return false;
    }
    QString stored;
    if (!ReadStoredDesignStamp(service, read.Node, &stored))
        return false;
    if (stored == read.Stamp)
        return true;
    SetLastDatabaseError(kDesignSavedElsewhere);
    return false;
}

bool FollowDesignRenames(CDataService &service, qint64 nodeId, const DesignRenames &renames, const QString &storedBefore)
{
    if (!renames.Stamped)
        return renames.Sets.isEmpty() || MoveControlRules(service, nodeId, renames.Sets.first().Renames);
    for (const DesignRenames::Against &set : renames.Sets)
        if (set.Stamp == storedBefore)
            return MoveControlRules(service, nodeId, set.Renames);
    // The design stored is the one this save stores (its first sending landed,
    // the reply did not): the rules follow it already.
    QString storedNow;
    if (!ReadStoredDesignStamp(service, nodeId, &storedNow))
        return false;
    if (storedNow == storedBefore)
        return true;
    // Another window saved the node since this one read it: what this one
    // renamed or removed is no longer what is stored under those names.
    SetLastDatabaseError(kDesignSavedElsewhere);
    return false;
}
