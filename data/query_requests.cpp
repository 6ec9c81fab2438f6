#include "data/query_requests.h"

#include "core/get_data.h"
#include "core/reply_status.h"
#include "core/send_data.h"
#include "core/xml_child_names.h"
#include "core/xml_doc.h"
#include "core/word_substitution.h"
#include "core/xml_names.h"
#include "data/ado_recordset.h"
#include "data/data_service.h"
#include "data/last_database_error.h"
#include "data/request_query.h"
#include "data/row_field_writer.h"
#include "data/request_rights.h"
#include "data/request_time.h"
#include "data/result_documents.h"
#include "data/rights_row_group.h"
#include "data/unique_names.h"
#include "core/sql_literal.h"
#include "platform/db/connection.h"
#include "platform/request_memory.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <mutex>

void ExecuteQuery(CDataService &service, CSendData &request, CGetData &reply)
{
    CADORecordset rs(service.m_MainConnection);
    bool opened;
    {
        std::lock_guard lock(service.m_Mutex);
        opened = OpenRequestQuery(service, rs, request);
    }
    if (!opened) {
        reply.Message = LastDatabaseError();
        return;
    }
    reply.Status = ReplyStatus::Succeeded;
    if (!rs.IsOpen())
        return;
    if (!FillQueryNumbers(request, rs, reply))
        return;
    reply.ResultXml = RecordsetToXml(request, &rs);
    if (RequestTimeIsUp()) {
        reply.Status = ReplyStatus::Failed;
        reply.Message = RequestTimeUpText();
        reply.ResultXml.clear();
    }
}

namespace {

// The table whose primary key each described column belongs to, by position;
// empty for a column of no primary key.
std::vector<QString> PrimaryKeyColumns(CDataService &service, const platform::db::RowSet &described)
{
    std::vector<QString> marked(described.columns.size());
    const std::shared_ptr<platform::db::Connection> &connection = service.m_MainConnection.GetConnection();
    if (!connection)
        return marked;
    QHash<QString, QStringList> keysOf;
    for (size_t i = 0; i < described.columns.size(); ++i) {
        const platform::db::Column &column = described.columns[i];
        if (column.baseTable.isEmpty() || column.baseColumn.isEmpty())
            continue;
        if (!keysOf.contains(column.baseTable)) {
            QStringList keys;
            platform::db::Error error;
            connection->primaryKey(column.baseTable, &keys, &error);
            keysOf.insert(column.baseTable, keys);
        }
        if (keysOf.value(column.baseTable).contains(column.baseColumn, Qt::CaseInsensitive))
            marked[i] = column.baseTable;
    }
    return marked;
}

// Marks the "COL" of each such column with KEY="1" and its table in TABLE: a
// client may write a row it read back by its own key, and tell a joined
// table's key from the one of the table it writes.
QString WithKeyColumnsMarked(const QString &resultXml, const std::vector<QString> &marked)
{
    if (std::all_of(marked.begin(), marked.end(), [](const QString &table) { return table.isEmpty(); }))
        return resultXml;
    CXmlDoc doc;
    if (!doc.SetDocText(resultXml) || !doc.FindChildElement(QStringLiteral("FIELD")))
        return resultXml;
    doc.EnterElement();
    for (size_t i = 0; i < marked.size() && doc.FindChildElement(QStringLiteral("COL")); ++i)
        if (!marked[i].isEmpty()) {
            doc.SetChildAttribute(QStringLiteral("KEY"), QStringLiteral("1"));
            doc.SetChildAttribute(QStringLiteral("TABLE"), marked[i]);
        }
    return doc.GetDocText();
}

} // namespace

void ExecuteDescribeQuery(CDataService &service, CSendData &request, CGetData &reply)
{
    request.SqlText = ReplaceFilterMacro(request.SqlText, QString());
    platform::db::RowSet columns;
    bool described;
    std::vector<QString> keys;
    {
        std::lock_guard lock(service.m_Mutex);
        described = service.m_MainConnection.Describe(request.SqlText, &columns);
        if (described)
            keys = PrimaryKeyColumns(service, columns);
    }
    if (!described) {
        reply.Message = LastDatabaseError();
        return;
    }
    reply.Status = ReplyStatus::Succeeded;
    if (columns.columns.empty())
        return;
    CADORecordset rs(service.m_MainConnection);
    rs.OpenRows(std::move(columns));
    reply.ResultXml = WithKeyColumnsMarked(RecordsetToXml(request, &rs), keys);
}

bool FillQueryNumbers(const CSendData &request, CADORecordset &rs, CGetData &reply)
{
    if (!rs.IsOpen())
        return true;
    const int64_t total = rs.GetRecordCount();
    reply.Number4 = qint32(std::min<int64_t>(total, INT32_MAX));
    reply.Text2 = BuildTotalsXml(request, &rs);
    if (RequestTimeIsUp()) {
        reply.Status = ReplyStatus::Failed;
        reply.Message = RequestTimeUpText();
        reply.Text2.clear();
        return false;
    }
    if (request.Number3 > 0) {
        rs.SetPageSize(request.Number3);
        const int64_t pages = std::max<int64_t>(rs.GetPageCount(), 0);
        reply.Number3 = qint32(std::min<int64_t>(pages, INT32_MAX));
        // The page shown: within the pages there are, and 0 for an empty result.
        reply.Number2 = qint32(std::max<int64_t>(0, std::min<int64_t>(request.Number4, pages - 1)));
    }
    return true;
}

void ExecuteImportRows(CDataService &service, CSendData &request, CGetData &reply)
{
    // The table name goes into the statement as it is sent: one plain name only.
    if (!IsSqlName(request.TableName)) {
        reply.Message = QStringLiteral("表名无效:") + request.TableName;
        return;
    }
    // An import adds rows through a panel: a restricted session needs a panel
    // node (Number1) whose rights let its group add; one that names no node is
    // refused as a write through no panel is.
    reply.Message = SystemTableWriteRefusal(request.TableName);
    if (reply.Message.isEmpty())
        reply.Message = NodeWriteRefusal(service, request.Number1, NodeWrite::Add);
    if (!reply.Message.isEmpty())
        return;
    CADORecordset rs(service.m_MainConnection);
    if (!rs.OpenQuery(QStringLiteral("select * from %1 where 1=2").arg(request.TableName)))
        return;
    CXmlDoc doc;
    if (!doc.SetDocText(request.XmlData) || !doc.FindElement())
        return;
    QStringList columns;
    if (doc.FindChildElement(QStringLiteral("FIELD"))) {
        doc.EnterElement();
        while (doc.FindChildElement(QStringLiteral("COL")))
            columns << doc.GetChildText();
        doc.LeaveElement();
    }
    if (columns.isEmpty())
        return;

    CADOConnection &connection = service.m_MainConnection;
    if (!connection.BeginTrans()) {
        reply.Message = LastDatabaseError();
        return;
    }
    // An empty key of a row is no key (never a 0): the database makes one, or
    // the import is refused naming the key.
    const QStringList keys = NewRecordKeyColumns(rs, request.KeyField);
    doc.ResetChildPos();
    int stored = 0;
    // The import holds its transaction while it reads the rows: once the
    // request's time is up it stops, between rows and between columns.
    const auto timeIsUp = [&] {
        if (!RequestTimeIsUp())
            return false;
        connection.RollbackTrans();
        reply.Message = RequestTimeUpText();
        return true;
    };
    while (doc.FindChildElement(QStringLiteral("ROW"))) {
        if (timeIsUp())
            return;
        if (!rs.AddNew()) {
            connection.RollbackTrans();
            reply.Message = LastDatabaseError();
            return;
        }
        // Values are looked for in column order: each search starts after the
        // value found last (found by name, not by comparing every value on
        // the way). One value that cannot be stored as it says (a text in a
        // number column, a date that does not read) refuses the whole
        // import, naming its row and column.
        const XmlChildNames values(doc, doc.ChildPos());
        int after = -1;
        for (qsizetype c = 0; c < columns.size(); ++c) {
            if ((c & 1023) == 1023 && timeIsUp())
                return;
            const QString &column = columns[c];
            const int place = values.NextPlace(after, XmlElementNameOf(column));
            if (place < 0)
                continue;
            after = place;
            if (!rs.FieldExists(column))
                continue;
            const QString text = doc.GetTextAt(values.PositionAt(place));
            if (text.trimmed().isEmpty() && keys.contains(column.toLower()))
                continue;
            const QString where = QStringLiteral("第%1行%2").arg(stored + 1).arg(column);
            QString refusal;
            const DatabaseErrorWatch errors;
            if (!rs.SetFieldFromText(text, column) && !text.trimmed().isEmpty())
                refusal = where + QStringLiteral(": ")
                          + (errors.Reported() ? LastDatabaseError() : QStringLiteral("数据无法写入:") + text);
            if (!refusal.isEmpty()) {
                connection.RollbackTrans();
                reply.Message = refusal;
                return;
            }
        }
        if (!NewRecordHasKey(rs, request.KeyField)) {
            connection.RollbackTrans();
            reply.Message = QStringLiteral("第%1行: ").arg(stored + 1) + LastDatabaseError();
            return;
        }
        if (!rs.Update()) {
            connection.RollbackTrans();
            reply.Message = LastDatabaseError();
            return;
        }
        if (!TakeStoredGroupName(service, request.TableName, rs)) {
            connection.RollbackTrans();
            reply.Message = QStringLiteral("第%1行: ").arg(stored + 1) + LastDatabaseError();
            return;
        }
        if (!StoredNameIsUnique(service, request.TableName, rs)) {
            connection.RollbackTrans();
            reply.Message = QStringLiteral("第%1行: ").arg(stored + 1) + LastDatabaseError();
            return;
        }
        ++stored;
    }
    if (stored == 0) {
        connection.RollbackTrans();
        reply.Message = LastDatabaseError();
        return;
    }
    if (!connection.CommitTrans()) {
        connection.RollbackTrans();
        reply.Message = LastDatabaseError();
        return;
    }
    reply.Status = ReplyStatus::Succeeded;
}

namespace {

// What an item element holds besides its text.
constexpr int64_t kItemBytes = 16;

} // namespace

void ExecuteQueryBatch(CDataService &service, CSendData &request, CGetData &reply)
{
    CXmlDoc input;
    if (!input.SetDocText(request.SqlText) || !input.FindElement())
        return;
    CXmlDoc output;
    output.AddSiblingElement(QStringLiteral("Contents"));
    const QString item = QStringLiteral("ITEM");
    const QString nameKey = QStringLiteral("NAME");
    QStringList failures;
    // The reply holds every item's texts: they count against the request's
    // memory together with the result being read, as its rows do.
    platform::ResultMeasure built;
    int64_t builtBytes = 0;
    while (input.FindChildElement(item)) {
        if (RequestTimeIsUp()) {
            failures << RequestTimeUpText();
            break;
        }
        const QString name = input.GetChildAttribute(nameKey);
        output.AddChildElement(item);
        output.SetChildAttribute(nameKey, name);
        // "Filter()" of a statement's code reads "(1=1)", as in every query.
        const QString sql = ReplaceFilterMacro(input.GetChildText(), QString());
        // An empty text would re-open the recordset's previous query.
        if (sql.trimmed().isEmpty())
            continue;
        QStringList texts;
        int64_t bytes = 0;
        {
            CADORecordset rs(service.m_MainConnection);
            if (!rs.OpenQuery(sql)) {
                failures << name + QStringLiteral(": ") + LastDatabaseError();
                continue;
            }
            if (!rs.IsOpen() || rs.GetRecordCount() <= 0)
                continue;
            for (rs.MoveFirst(); !rs.IsEof(); rs.MoveNext()) {
                if ((texts.size() & 1023) == 1023 && RequestTimeIsUp())
                    break;
                // As a rows document carries it: a number with every digit.
                texts << DocumentFieldText(rs, 0);
                bytes += kItemBytes + texts.back().size();
            }
        }
        if (RequestTimeIsUp()) {
            failures << RequestTimeUpText();
            break;
        }
        QString refusal;
        if (!built.hold(builtBytes + bytes, &refusal)) {
            failures << name + QStringLiteral(": ") + refusal;
            continue;
        }
        builtBytes += bytes;
        output.EnterElement();
        for (const QString &text : std::as_const(texts))
            output.AddChildElement(item, text);
        output.LeaveElement();
    }
    reply.ResultXml = output.GetDocText();
    reply.Status = ReplyStatus::Succeeded;
    // The reply says success as callers expect; the queries that failed are
    // named here so that they do not pass unseen.
    reply.Message = failures.join(QLatin1Char('\n'));
}
