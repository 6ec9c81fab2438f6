/*
 * Wraps the request layer in synchronous helpers for the frame. A checked submit turns a failed
 * reply into an error text, and a query returns parsed rows and column names. Row writes (update,
 * conditional update, insert, delete) are addressed by table, key column and integer key. Writes
 * carry their values in an XML row document, not in SQL text. Every write ends in SubmitChecked,
 * so its result and error text follow the same rules.
 */
#include "shell/shell_requests.h"

#include "core/get_data.h"
#include "core/number_text.h"
#include "core/request_command.h"
#include "core/request_submission.h"
#include "core/send_data.h"
#include "core/xml_doc.h"
#include "data/values_as_read.h"

bool SubmitChecked(CSendData &request, CGetData &reply, QString *error)
{
    if (!SubmitRequest(reply, request)) {
        if (error)
            *error = QStringLiteral("没有得到答复");
        return false;
    }
    // A reply that came but failed gives its own message, or, when that is empty, a text with the
    // status; status 0 gives "答复状态0".
    if (reply.Status != 1) {
        if (error)
            *error = reply.Message.isEmpty() ? QStringLiteral("答复状态%1").arg(reply.Status) : reply.Message;
        return false;
    }
    return true;
}

bool QueryRows(const QString &sql, QList<ResultRow> *rows, bool wantLongBinary, QStringList *columns)
{
    CSendData request;
    request.Command = RequestCommand::Query;
    request.SqlText = sql;
    // The frame's own statements, built with values (names, keys): none holds the
    // login's words, and a value's "CurUser()" is its text.
    request.IdentityFilled = true;
    request.WantLongBinary = wantLongBinary ? 1 : 0;
    CGetData reply;
    // Unlike SubmitChecked, this produces no error text; callers only see false.
    if (!SubmitRequest(reply, request) || reply.Status != 1)
        return false;
    // A null list skips its parse, so with both null the result rests on the reply's status alone.
    return (!rows || ReadResultRows(reply.ResultXml, rows)) && (!columns || ReadResultColumns(reply.ResultXml, columns));
}

bool ReadRowKey(const ResultRow &row, const QString &column, qint64 *key)
{
    const QString text = row.value(column).trimmed();
    std::int64_t value = 0;
    // The round trip rejects partial or non-canonical numbers: " 42 " trims to "42" and passes,
    // while "42x" and "042" fail because QString::number gives back "42". A missing column reads
    // as empty and fails too.
    if (!LeadingInteger(text, &value) || QString::number(value) != text)
        return false;
    *key = value;
    return true;
}

QString RowDocument(const QList<QPair<QString, QString>> &columns)
{
    CXmlDoc doc;
    doc.AddSiblingElement(QStringLiteral("Contents"));
    // Each pair adds one ITEM and then sets KEY, pairing the column name with that item.
    for (const auto &[column, value] : columns) {
        doc.AddChildElement(QStringLiteral("ITEM"), value);
        doc.SetChildAttribute(QStringLiteral("KEY"), column);
    }
    return doc.GetDocText();
}

bool UpdateRowByKey(const QString &table, const QString &keyField, qint64 keyValue,
                    const QList<QPair<QString, QString>> &columns, QString *error)
{
    CSendData request;
    request.Command = RequestCommand::UpdateRow;
    request.TableName = table;
    request.KeyField = keyField;
    request.KeyValue = QString::number(keyValue);
    request.XmlData = RowDocument(columns);
    CGetData reply;
    return SubmitChecked(request, reply, error);
}

bool UpdateValueAsRead(const QString &table, const QString &keyField, qint64 keyValue, const QString &column,
                       const QString &asRead, const QString &value, QString *error)
{
    // A one-column UpdateRowAsRead, with the single read value in the same position.
    return UpdateRowAsRead(table, keyField, keyValue, {{column, value}}, {asRead}, error);
}

bool UpdateRowAsRead(const QString &table, const QString &keyField, qint64 keyValue,
                     const QList<QPair<QString, QString>> &columns, const QStringList &asRead, QString *error)
{
    CXmlDoc doc;
    doc.AddSiblingElement(QStringLiteral("Contents"));
    // asRead is matched to columns by index; columns past its end get no as-read attribute.
    for (qsizetype i = 0; i < columns.size(); ++i) {
        doc.AddChildElement(QStringLiteral("ITEM"), columns[i].second);
        doc.SetChildAttribute(QStringLiteral("KEY"), columns[i].first);
        // The value as read: the executing side keeps the stored value of a
        // column left as read, and writes another only while the row holds it.
        if (i < asRead.size())
            doc.SetChildAttribute(QString::fromUtf16(kValueAsReadAttribute), asRead[i]);
    }
    CSendData request;
    request.Command = RequestCommand::UpdateRow;
    request.TableName = table;
    request.KeyField = keyField;
    request.KeyValue = QString::number(keyValue);
    request.XmlData = doc.GetDocText();
    CGetData reply;
    return SubmitChecked(request, reply, error);
}

bool InsertRow(const QString &table, const QString &keyField, const QList<QPair<QString, QString>> &columns,
               QString *newKey, QString *error)
{
    CSendData request;
    request.Command = RequestCommand::InsertRow;
    request.TableName = table;
    request.KeyField = keyField;
    request.XmlData = RowDocument(columns);
    CGetData reply;
    if (!SubmitChecked(request, reply, error))
        return false;
    // newKey may be null when the caller does not need the key; it is set only on success.
    if (newKey)
        *newKey = reply.NewKey;
    return true;
}

bool DeleteRowByKey(const QString &table, const QString &keyField, qint64 keyValue, QString *error)
{
    CSendData request;
    request.Command = RequestCommand::DeleteRow;
    request.TableName = table;
    request.KeyField = keyField;
    request.KeyValue = QString::number(keyValue);
    CGetData reply;
    return SubmitChecked(request, reply, error);
}
