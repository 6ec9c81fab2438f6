/*
 * Corrects the group name of a freshly stored rights row so it matches the name the group bears
 * now. It looks up that name by the row's group code with a bound statement, then updates the
 * stored recordset in place through SetFieldString and Update, only when the name differs.
 */
#include "data/rights_row_group.h"

#include "data/ado_recordset.h"
#include "data/data_service.h"
#include "data/request_rights.h"
#include "data/sql_names.h"

bool TakeStoredGroupName(CDataService &service, const QString &table, CADORecordset &stored)
{
    const QString code = QStringLiteral("GroupLevel");
    const QString name = QStringLiteral("GroupName");
    // Anything other than a rights row positioned on a record with both columns and a non-null
    // code needs no change and counts as success.
    if (BareSqlName(table).compare(QLatin1String("UserFuction"), Qt::CaseInsensitive) != 0 || !stored.IsOpen()
        || stored.IsEof() || stored.IsBof() || !stored.FieldExists(code) || !stored.FieldExists(name)
        || stored.IsFieldNull(code))
        return true;
    // The executor's own look at a system table, with the code bound.
    const ExecutorStatements own;
    platform::db::RowSet rows;
    if (!RunServiceStatement(service,
                             QStringLiteral("select GroupName from UserOption where GroupLevel=%1")
                                 .arg(ServicePlaceholder(service, 1)),
                             {platform::db::Value::fromText(stored.GetFieldText(code, 6, 1))}, &rows))
        return false;
    // Group codes are decided unique where a group is stored.
    if (rows.rowCount() != 1 || rows.value(0, 0).isNull())
        return true;
    const QString groupName = rows.value(0, 0).text();
    // A name already equal skips the extra Update round trip.
    if (!stored.IsFieldNull(name) && stored.GetFieldText(name, 6, 1) == groupName)
        return true;
    // Marks the already-stored row as being edited so Update rewrites it rather than adding one.
    stored.EditMode = CADORecordset::EditInProgress;
    return stored.SetFieldString(name, groupName) && stored.Update();
}
