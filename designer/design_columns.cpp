/*
 * Fetches the result columns of a SQL statement by sending a describe request and reading the
 * reply's FIELD element, one COL child per column.
 */
#include "designer/design_columns.h"

#include "core/clear_unresolved_params.h"
#include "core/get_data.h"
#include "core/reply_status.h"
#include "core/request_command.h"
#include "core/request_submission.h"
#include "core/send_data.h"
#include "core/xml_doc.h"
#include "data/database_kind.h"

bool QueryDesignColumns(const QString &sql, QList<DesignColumn> *columns)
{
    columns->clear();
    // The statement is described, never run: a designer that only looks at a
    // statement's columns (an update's among them) changes nothing.
    CSendData request;
    request.Command = RequestCommand::DescribeQuery;
    request.SqlText = sql;
    CGetData reply;
    // A failed submission or a status other than success returns false, with the list already
    // cleared.
    if (!SubmitRequest(reply, request) || reply.Status != ReplyStatus::Succeeded)
        return false;
    CXmlDoc doc;
    if (!doc.SetDocText(reply.ResultXml) || !doc.FindChildElement(QStringLiteral("FIELD")))
        return false;
    doc.EnterElement();
    // Each COL's text is the column name and its TYPE attribute the type code; a missing or
    // non-numeric TYPE becomes 0 through toInt.
    while (doc.FindChildElement(QStringLiteral("COL")))
        columns->append({doc.GetChildText(), doc.GetChildAttribute(QStringLiteral("TYPE")).trimmed().toInt()});
    return true;
}

QList<DesignColumn> RequestQueryColumns(const QString &query)
{
    QList<DesignColumn> columns;
    // The boolean result is dropped, so a failed request just gives an empty list.
    QueryDesignColumns(ClearUnresolvedParams(query, DatabaseKind()), &columns);
    return columns;
}
