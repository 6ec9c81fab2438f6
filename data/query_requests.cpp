#include "data/query_requests.h"

#include "core/get_data.h"
#include "core/reply_frame_room.h"
#include "core/reply_status.h"
#include "core/send_data.h"
#include "core/xml_child_names.h"
#include "core/xml_doc.h"
#include "core/word_substitution.h"
#include "core/xml_names.h"
#include "core/xml_escape.h"
#include "core/xml_stream_writer.h"
#include "data/ado_recordset.h"
#include "data/data_service.h"
#include "data/last_database_error.h"
#include "data/request_query.h"
#include "data/row_field_writer.h"
#include "data/request_rights.h"
#include "data/request_time.h"
#include "data/result_documents.h"
#include "data/rights_row_group.h"
#include "data/strip_sql_prefix.h"
#include "data/unique_names.h"
#include "core/sql_literal.h"
#include "platform/db/connection.h"
#include "platform/db/statement_screen.h"
#include "platform/request_deadline.h"
#include "platform/request_memory.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <mutex>
#include <optional>

namespace {

// The reply of a query whose rows are open: its numbers, totals and rows.
// False, the reply saying so, when the request's time ran out on the way.
bool FillQueryReply(CSendData &request, CADORecordset &rs, CGetData &reply)
{
    reply.Status = ReplyStatus::Succeeded;
    if (!rs.IsOpen())
        return true;
    if (!FillQueryNumbers(request, rs, reply))
        return false;
    reply.ResultXml = RecordsetToXml(request, &rs);
    if (RequestTimeIsUp()) {
        reply.Status = ReplyStatus::Failed;
        reply.Message = RequestTimeUpText();
        reply.ResultXml.clear();
        return false;
    }
    return true;
}

// Whether the text is a script of more than one statement.
bool HoldsSeveralStatements(const QString &sql)
{
    SqlStatementSplitter statements(sql);
    int count = 0;
    while (count < 2 && !statements.AtEnd()) {
        if (!statements.Next().isEmpty())
            ++count;
    }
    return count > 1;
}

// Whether the text is one statement that may write and answers rows: an
// insert, update or delete (… returning), a query that holds one. A plain
// query reads outside any transaction (SQLite's takes the write lock), and
// what runs only on its own (VACUUM, a procedure that commits) stays so.
bool WritesRowsItAnswers(CDataService &service, const QString &sql)
{
    // A write answers rows only through RETURNING (also inside a WITH): a
    // text without the word has no rows of a write to answer, and is not
    // screened at all.
    if (!sql.contains(QLatin1String("returning"), Qt::CaseInsensitive))
        return false;
    const std::shared_ptr<platform::db::Connection> &connection = service.m_MainConnection.GetConnection();
    const bool postgres = connection && connection->engine() == platform::db::Engine::Postgres;
    return platform::db::restrictedStatementRefusal(sql, postgres).isEmpty()
           && !platform::db::restrictedStatementRefusal(sql, postgres, true).isEmpty();
}

// A script, or a statement that writes, runs in one transaction from its
// first statement to the reply made of its rows: whatever stops it on the
// way (a statement that fails, the request's time, a result or a reply past
// the request's memory) leaves nothing of it stored, and a reply that says so
// tells the truth. The commit is the last step, once the reply's frame has
// its room. Its statements run as sent: on PostgreSQL the transaction takes
// no writers' lock, only the locks its statements take, as each of them
// alone would.
void ExecuteToItsReply(CDataService &service, CSendData &request, CGetData &reply)
{
    std::lock_guard lock(service.m_Mutex);
    CADOConnection &connection = service.m_MainConnection;
    if (!connection.BeginTrans(false)) {
        reply.Message = LastDatabaseError();
        return;
    }
    CADORecordset rs(connection);
    bool done = OpenRequestQuery(service, rs, request);
    if (!done)
        reply.Message = LastDatabaseError();
    else
        done = FillQueryReply(request, rs, reply);
    // The rows are let go; the reply's frame takes its room before anything
    // is stored. Once taken, the room stays the request's until its frame is
    // made (the server's reservation for a request does not shrink).
    rs.Close();
    if (done) {
        platform::ResultMeasure frame;
        if (!frame.grow(ReplyFrameRoom(reply))) {
            done = false;
            reply.Message = platform::requestMemoryRefusal();
        }
    }
    if (done && connection.CommitTrans())
        return;
    const QString failure = done || reply.Message.isEmpty() ? LastDatabaseError() : reply.Message;
    connection.RollbackTrans();
    // Nothing of it is stored: no rows, no totals, no counts.
    reply.Status = ReplyStatus::Failed;
    reply.Message = failure;
    reply.ResultXml.clear();
    reply.Text2.clear();
    reply.Number2 = -1;
    reply.Number3 = 0;
    reply.Number4 = 0;
}

} // namespace

void ExecuteQuery(CDataService &service, CSendData &request, CGetData &reply)
{
    if (HoldsSeveralStatements(request.SqlText) || WritesRowsItAnswers(service, request.SqlText)) {
        ExecuteToItsReply(service, request, reply);
        return;
    }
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
    // A statement that stored a write is answered with its result, the reply
    // made of its rows in hand whatever time that takes: told "stopped", its
    // sender would run it again.
    std::optional<platform::RequestDeadlineScope> past;
    if (platform::requestCommitted())
        past.emplace(0);
    FillQueryReply(request, rs, reply);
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
    // The marked text goes into the reply, counted there.
    return doc.TakeDocText();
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
    // The column names count in the request's memory as they are read.
    QStringList columns;
    platform::GrowingMeasure listed;
    if (doc.FindChildElement(QStringLiteral("FIELD"))) {
        doc.EnterElement();
        while (doc.FindChildElement(QStringLiteral("COL"))) {
            QString column = doc.GetChildText();
            if (!listed.add(2 * platform::listedTextBytes(column.size())))
                return;
            columns << std::move(column);
        }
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
        // A row whose values were not all read (the request stopped) is not stored.
        if (timeIsUp())
            return;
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

// What one more text of an item takes in its list: its place there and its own block.
int64_t ListedTextBytes(const QString &text)
{
    return int64_t(sizeof(QString)) + platform::textBytes(text.size());
}

// A batch item that writes the rows it answers is stored only with its rows
// in the reply: it runs in a transaction of its own, committed once they are
// in, rolled back when they are refused or the batch stops on its way.
class BatchItemWrite {
public:
    explicit BatchItemWrite(CDataService &service)
        : lock_(service.m_Mutex)
        , connection_(service.m_MainConnection)
    {
        open_ = connection_.BeginTrans(false);
    }
    ~BatchItemWrite()
    {
        if (open_)
            connection_.RollbackTrans();
    }
    BatchItemWrite(const BatchItemWrite &) = delete;
    BatchItemWrite &operator=(const BatchItemWrite &) = delete;

    bool Begun() const { return open_; }
    // False, with the engine's words as the last error, when nothing is stored.
    bool Commit()
    {
        open_ = false;
        if (connection_.CommitTrans())
            return true;
        const QString failure = LastDatabaseError();
        connection_.RollbackTrans();
        SetLastDatabaseError(failure);
        return false;
    }

private:
    std::unique_lock<std::mutex> lock_;
    CADOConnection &connection_;
    bool open_ = false;
};

} // namespace

void ExecuteQueryBatch(CDataService &service, CSendData &request, CGetData &reply)
{
    // The batch as parsed (its element index), the texts of each item and the
    // reply document count in the request's memory as they grow: an item
    // whose texts do not fit is named refused, and a batch whose own
    // document does not fit is refused whole.
    CXmlDoc input;
    if (!input.SetDocText(request.SqlText) || !input.FindElement())
        return;
    XmlStreamWriter output(QStringLiteral("Contents"));
    const QString item = QStringLiteral("ITEM");
    const QString nameKey = QStringLiteral("NAME");
    QStringList failures;
    int64_t failureBytes = 0;
    platform::ResultMeasure failed;
    const auto fail = [&](const QString &text) {
        failureBytes += ListedTextBytes(text);
        if (failed.grow(failureBytes))
            failures << text;
    };
    while (input.FindChildElement(item)) {
        if (RequestTimeIsUp()) {
            fail(RequestTimeUpText());
            break;
        }
        const QString name = input.GetChildAttribute(nameKey);
        // "Filter()" of a statement's code reads "(1=1)", as in every query.
        const QString sql = ReplaceFilterMacro(input.GetChildText(), QString());
        // An empty text would re-open the recordset's previous query.
        if (sql.trimmed().isEmpty()) {
            output.AddElement(item, QStringView(), nameKey, name);
            continue;
        }
        std::optional<BatchItemWrite> write;
        if (WritesRowsItAnswers(service, sql)) {
            write.emplace(service);
            if (!write->Begun()) {
                fail(name + QStringLiteral(": ") + LastDatabaseError());
                output.AddElement(item, QStringView(), nameKey, name);
                continue;
            }
        }
        QStringList texts;
        platform::ResultMeasure listed;
        int64_t bytes = 0;
        qsizetype units = XmlElementSize(item, QStringView(), nameKey, name) + item.size() + 8;
        QString refusal;
        {
            CADORecordset rs(service.m_MainConnection);
            if (!rs.OpenQuery(sql)) {
                fail(name + QStringLiteral(": ") + LastDatabaseError());
                output.AddElement(item, QStringView(), nameKey, name);
                continue;
            }
            if (!rs.IsOpen() || rs.GetRecordCount() <= 0) {
                rs.Close();
                if (write && !write->Commit())
                    fail(name + QStringLiteral(": ") + LastDatabaseError());
                output.AddElement(item, QStringView(), nameKey, name);
                continue;
            }
            for (rs.MoveFirst(); !rs.IsEof() && refusal.isEmpty(); rs.MoveNext()) {
                if ((texts.size() & 1023) == 1023 && RequestTimeIsUp())
                    break;
                // As a rows document carries it: a number with every digit.
                texts << DocumentFieldText(rs, 0);
                bytes += ListedTextBytes(texts.back());
                units += XmlElementSize(item, texts.back()) + 2;
                if ((texts.size() & 1023) == 0 || bytes - listed.bytes() >= (int64_t(1) << 20))
                    listed.hold(bytes + int64_t(texts.capacity()) * int64_t(sizeof(QString)), &refusal);
            }
            if (refusal.isEmpty())
                listed.hold(bytes + int64_t(texts.capacity()) * int64_t(sizeof(QString)), &refusal);
        }
        if (RequestTimeIsUp()) {
            fail(RequestTimeUpText());
            break;
        }
        // The item's elements go in only where their room was made, and stay
        // only where the reply can still be archived with them: an item that
        // does not fit is named refused, and the reply holds the others.
        if (refusal.isEmpty())
            output.MakeRoom(units, &refusal);
        const qsizetype mark = output.Mark();
        if (refusal.isEmpty()) {
            output.BeginElement(item, nameKey, name);
            for (const QString &text : std::as_const(texts))
                output.AddElement(item, text);
            output.EndElement();
            texts.clear();
            listed.release();
            platform::ResultMeasure archive;
            if (!archive.hold(2 * int64_t(output.Size()), &refusal))
                output.Truncate(mark);
        }
        // An item's write stands with its rows in the reply, and only then.
        if (refusal.isEmpty() && write && !write->Commit()) {
            output.Truncate(mark);
            refusal = LastDatabaseError();
        }
        if (!refusal.isEmpty()) {
            texts.clear();
            listed.release();
            fail(name + QStringLiteral(": ") + refusal);
            output.AddElement(item, QStringView(), nameKey, name);
        }
    }
    if (output.Refused())
        return;
    // The reply says success as callers expect; the queries that failed are
    // named here so that they do not pass unseen.
    if (!failed.grow(2 * failureBytes))
        return;
    reply.Message = failures.join(QLatin1Char('\n'));
    failed.keep();
    reply.ResultXml = output.Finish();
    reply.Status = ReplyStatus::Succeeded;
}
