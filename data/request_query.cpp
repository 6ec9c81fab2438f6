#include "data/request_query.h"

#include "core/param_substitution.h"
#include "core/send_data.h"
#include "core/sql_literal.h"
#include "core/word_substitution.h"
#include "core/xml_doc.h"
#include "data/ado_recordset.h"
#include "data/debug_message_sink.h"
#include "data/last_database_error.h"
#include "platform/db/ado_types.h"
#include "platform/db/column_traits.h"

#include <QLocale>

using namespace platform::db::ado;
using platform::db::TypeClass;
using platform::db::typeClassOf;

namespace {

// Outside quotes a value must read as a number (or a truth value), or it could
// change what the filter does.
bool ReadsAsPlainValue(const QString &value)
{
    const QString v = value.trimmed();
    bool number = false;
    QLocale::c().toDouble(v, &number);
    return number || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
           || v.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0;
}

// The equalities of the pairs; a value that cannot stand in its clause sets
// *refused and its clause reads as the value was given, so that a refusal can
// name the filter it refused. That text is never applied.
QString EqualityFilterText(const QList<QPair<QString, QString>> &items, CADORecordset &recordset, bool *refused)
{
    *refused = false;
    const QString emptyDate = QStringLiteral("1900-01-01 00:00:00");
    QString filter;
    for (const auto &[column, text] : items) {
        QString value = text;
        const int type = recordset.FieldExists(column) ? recordset.GetFieldType(column) : 0;
        const TypeClass kind = typeClassOf(type);
        QString clause;
        if (type == adDate) {
            if (value.isEmpty())
                value = emptyDate;
            clause = column + QStringLiteral("=#") + value + QLatin1Char('#');
            if (value.contains(QLatin1Char('#')))
                *refused = true;
        } else if (kind == TypeClass::Text || kind == TypeClass::Date) {
            // The database's own date types are compared as quoted texts.
            if (kind == TypeClass::Date && value.isEmpty())
                value = emptyDate;
            clause = column + QStringLiteral("='") + SqlEscaped(value) + QLatin1Char('\'');
        } else {
            clause = column + QLatin1Char('=') + value;
            if (!ReadsAsPlainValue(value))
                *refused = true;
        }
        if (!filter.isEmpty())
            filter += QStringLiteral(" and ");
        filter += clause;
    }
    return filter;
}

// The request's filter as BuildRequestFilter makes it, the refused one included.
QString RequestFilterText(const CSendData &request, CADORecordset &recordset, bool *refused)
{
    QList<QPair<QString, QString>> items;
    CXmlDoc doc;
    if (!request.Text17.isEmpty() && doc.SetDocText(request.Text17) && doc.FindElement()) {
        while (doc.FindChildElement(QStringLiteral("ITEM")))
            items.append({doc.GetChildAttribute(QStringLiteral("KEY")), doc.GetChildText()});
    }
    QString filter = EqualityFilterText(items, recordset, refused);
    if (!request.Text16.isEmpty()) {
        // The condition stands in its own parentheses beside the master's
        // values: its "or" never reaches past them to another master's rows.
        if (!filter.isEmpty())
            filter += QStringLiteral(" and (") + request.Text16 + u')';
        else
            filter = request.Text16;
    }
    return filter;
}

} // namespace

QString BuildEqualityFilter(const QList<QPair<QString, QString>> &items, CADORecordset &recordset, bool *refused)
{
    bool stopped = false;
    const QString filter = EqualityFilterText(items, recordset, &stopped);
    if (refused)
        *refused = stopped;
    return stopped ? QString() : filter;
}

QString BuildRequestFilter(const CSendData &request, CADORecordset &recordset, bool *refused)
{
    bool stopped = false;
    const QString filter = RequestFilterText(request, recordset, &stopped);
    if (refused)
        *refused = stopped;
    return stopped ? QString() : filter;
}

bool OpenRequestQuery(CDataService &, CADORecordset &recordset, CSendData &request, RefusedSort refusedSort)
{
    // A parameter the requester left unfilled opens nothing; a "?" inside a literal
    // is a value's own (a search text "what?").
    if (request.SqlText.isEmpty() || HoldsUnfilledMark(request.SqlText, ParamTarget::Sql))
        return true;
    request.SqlText = ReplaceFilterMacro(request.SqlText, QString());
    if (!recordset.OpenQuery(request.SqlText))
        return false;
    bool refused = false;
    const QString filter = RequestFilterText(request, recordset, &refused);
    bool ok = true;
    if (refused) {
        // A value that cannot stand where it goes is refused as the recordset
        // refuses a filter: the rows stay unfiltered and the request fails.
        ok = false;
        SetLastDatabaseError(QStringLiteral("执行筛选失败:") + filter);
    } else if (!filter.isEmpty()) {
        ok = recordset.SetFilter(filter);
    }
    if (!filter.isEmpty())
        SendDebugMessage((ok ? QStringLiteral("执行筛选成功:") : QStringLiteral("执行筛选失败:")) + filter);
    // A sort the rows cannot take (a column it does not name, a binary one) fails
    // the request with the recordset's reason, as a refused filter does: rows in
    // another order than asked are no answer to the request. After a write the
    // rows only give counts and totals, which no order changes: the write stands.
    if (ok && recordset.IsOpen() && !request.Text11.isEmpty() && !recordset.SetSort(request.Text11)) {
        SendDebugMessage(QStringLiteral("执行排序失败:") + request.Text11);
        return refusedSort == RefusedSort::LeavesOrder;
    }
    return ok;
}
