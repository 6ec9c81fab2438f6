#include "data/request_query.h"

#include "core/send_data.h"
#include "core/sql_literal.h"
#include "core/xml_doc.h"
#include "data/ado_recordset.h"
#include "data/debug_message_sink.h"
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

} // namespace

QString BuildRequestFilter(const CSendData &request, CADORecordset &recordset, bool *refused)
{
    if (refused)
        *refused = false;
    const auto refuse = [refused] {
        if (refused)
            *refused = true;
        return QString();
    };
    QString filter;
    CXmlDoc doc;
    if (!request.Text17.isEmpty() && doc.SetDocText(request.Text17) && doc.FindElement()) {
        const QString item = QStringLiteral("ITEM");
        const QString emptyDate = QStringLiteral("1900-01-01 00:00:00");
        while (doc.FindChildElement(item)) {
            const QString column = doc.GetChildAttribute(QStringLiteral("KEY"));
            QString value = doc.GetChildText();
            const int type = recordset.FieldExists(column) ? recordset.GetFieldType(column) : 0;
            const TypeClass kind = typeClassOf(type);
            QString clause;
            if (type == adDate) {
                if (value.isEmpty())
                    value = emptyDate;
                if (value.contains(QLatin1Char('#')))
                    return refuse();
                clause = column + QStringLiteral("=#") + value + QLatin1Char('#');
            } else if (kind == TypeClass::Text || kind == TypeClass::Date) {
                // The database's own date types are compared as quoted texts.
                if (kind == TypeClass::Date && value.isEmpty())
                    value = emptyDate;
                clause = column + QStringLiteral("='") + SqlEscaped(value) + QLatin1Char('\'');
            } else {
                if (!ReadsAsPlainValue(value))
                    return refuse();
                clause = column + QLatin1Char('=') + value;
            }
            if (!filter.isEmpty())
                filter += QStringLiteral(" and ");
            filter += clause;
        }
    }
    if (!request.Text16.isEmpty()) {
        if (!filter.isEmpty())
            filter += QStringLiteral(" and ");
        filter += request.Text16;
    }
    return filter;
}

bool OpenRequestQuery(CDataService &, CADORecordset &recordset, CSendData &request)
{
    if (request.SqlText.isEmpty() || request.SqlText.contains(QLatin1Char('?')))
        return true;
    request.SqlText.replace(QStringLiteral("Filter()"), QStringLiteral("(1=1)"));
    if (!recordset.OpenQuery(request.SqlText))
        return false;
    bool refused = false;
    const QString filter = BuildRequestFilter(request, recordset, &refused);
    if (refused) {
        recordset.Close();
        return true;
    }
    bool ok = true;
    if (!filter.isEmpty()) {
        ok = recordset.SetFilter(filter);
        SendDebugMessage((ok ? QStringLiteral("执行筛选成功:") : QStringLiteral("执行筛选失败:")) + filter);
    }
    if (recordset.IsOpen() && recordset.GetRecordCount() > 0 && !request.Text11.isEmpty())
        recordset.SetSort(request.Text11);
    return ok;
}
