#include "data/row_write_requests.h"

#include "core/control_renames.h"
#include "core/date_text.h"
#include "core/get_data.h"
#include "core/reply_status.h"
#include "core/send_data.h"
#include "core/sql_literal.h"
#include "core/xml_doc.h"
#include "data/ado_recordset.h"
#include "data/control_rule_moves.h"
#include "data/data_service.h"
#include "data/last_database_error.h"
#include "data/query_requests.h"
#include "data/request_query.h"
#include "data/request_time.h"
#include "data/request_rights.h"
#include "data/result_documents.h"
#include "data/row_field_writer.h"
#include "data/rule_params.h"
#include "data/rule_rows.h"
#include "data/sql_calculations.h"
#include "data/sql_names.h"
#include "data/system_schema.h"
#include "data/trigger_sql.h"
#include "data/rights_row_group.h"
#include "data/unique_names.h"
#include "data/values_as_read.h"
#include "data/workflow_rules.h"
#include "data/write_transaction.h"
#include "platform/db/driver.h"
#include "platform/db/schema_generation.h"
#include "platform/db/statement_failure.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

// Names and key values go into the statements as they are sent; anything that
// is not one plain name or one literal is turned away before SQL is built.
bool namesTheRow(const CSendData &request, CGetData &reply, bool withKey)
{
    if (!IsSqlName(request.TableName)) {
        reply.Message = QStringLiteral("表名无效:") + request.TableName;
        return false;
    }
    if (withKey && (!IsSqlName(request.KeyField) || !IsSqlKeyLiteral(request.KeyValue))) {
        reply.Message = QStringLiteral("主键无效:%1=%2").arg(request.KeyField, request.KeyValue);
        return false;
    }
    return true;
}

// A restricted request writes business tables only, and through a panel node
// whose rights allow the write.
bool mayWrite(CDataService &service, const CSendData &request, NodeWrite write, CGetData &reply)
{
    reply.Message = SystemTableWriteRefusal(request.TableName);
    if (reply.Message.isEmpty())
        reply.Message = NodeWriteRefusal(service, request.Number1, write);
    return reply.Message.isEmpty();
}

// The key must be a column of the table (the row query is open on it).
bool keyIsColumn(CADORecordset &rs, const CSendData &request, CGetData &reply)
{
    if (KeyNamesColumn(rs, request.KeyField))
        return true;
    reply.Message = QStringLiteral("主键列不存在:%1").arg(request.KeyField);
    return false;
}

// The automatic-transaction runner stores each transaction's next start:
// command 4 on "AUTO" by "AutoID" with the one item "StartTime". For a
// session without the design right it is the one write to a system table it
// may make, for a transaction its group runs, as the executor's own bound
// statement.
bool isNextStartWrite(const CSendData &request)
{
    if (request.TableName.compare(QLatin1String("Auto"), Qt::CaseInsensitive) != 0
        || request.KeyField.compare(QLatin1String("AutoID"), Qt::CaseInsensitive) != 0)
        return false;
    CXmlDoc doc;
    if (!doc.SetDocText(request.XmlData) || !doc.FindElement() || !doc.FindChildElement(QStringLiteral("ITEM"))
        || doc.GetChildAttribute(QStringLiteral("KEY")).compare(QLatin1String("StartTime"), Qt::CaseInsensitive) != 0)
        return false;
    return !doc.FindChildElement(QStringLiteral("ITEM"));
}

void storeNextStart(CDataService &service, const CSendData &request, CGetData &reply)
{
    bool isNumber = false;
    const qint64 id = request.KeyValue.trimmed().toLongLong(&isNumber);
    CXmlDoc doc;
    QDateTime when;
    if (!isNumber || !doc.SetDocText(request.XmlData) || !doc.FindElement() || !doc.FindChildElement(QStringLiteral("ITEM"))
        || !ParseDateText(doc.GetChildText().trimmed(), &when)) {
        reply.Message = QStringLiteral("事务的下次启动时间无效");
        return;
    }
    const ExecutorStatements own;
    platform::db::Connection &db = *service.m_MainConnection.GetConnection();
    WriteTransaction tx(service);
    if (!tx.Begun()) {
        reply.Message = tx.FailureText();
        return;
    }
    const bool written = [&] {
        // Its group's transactions: those assigned to it, and the background
        // ones, which every group runs.
        platform::db::RowSet rows;
        platform::db::Error error;
        bool produced = false;
        if (!db.execute(QStringLiteral("select AutoSet from UserOption where GroupLevel=%1").arg(db.placeholder(1)),
                        {platform::db::Value::fromText(CurrentRequestRights().GroupLevel)}, &rows, &produced, nullptr,
                        &error)) {
            service.m_MainConnection.ReportError(error);
            return false;
        }
        bool assigned = false;
        for (int64_t r = 0; r < rows.rowCount() && !assigned; ++r) {
            CXmlDoc set;
            if (!set.SetDocText(rows.value(r, 0).text()) || !set.FindElement())
                continue;
            while (!assigned && set.FindChildElement(QStringLiteral("ITEM")))
                assigned = set.GetChildAttribute(QStringLiteral("AUTOID")).trimmed() == QString::number(id);
        }
        // A client claims a due start by the start it read: the start moves
        // on only while the table still holds that one.
        if (!StoredRowStillAsRead(service.m_MainConnection, QStringLiteral("Auto"), QStringLiteral("AutoID"),
                                  QString::number(id), request.XmlData))
            return false;
        const QString sql = QStringLiteral("update Auto set StartTime=%1 where AutoID=%2%3")
                                .arg(db.placeholder(1), db.placeholder(2),
                                     assigned ? QString() : QStringLiteral(" and TransactionType=1"));
        int64_t affected = 0;
        if (!db.execute(sql, {platform::db::Value::fromDate(DateTimeToOleDate(when)), platform::db::Value::fromI8(id)},
                        nullptr, nullptr, &affected, &error)) {
            service.m_MainConnection.ReportError(error);
            return false;
        }
        if (affected != 1) {
            SetLastDatabaseError(QStringLiteral("您的组不运行这个自动事务"));
            return false;
        }
        return true;
    }();
    if (!tx.Finish(written)) {
        reply.Message = tx.FailureText();
        return;
    }
    reply.NewKey = request.KeyValue;
    reply.Status = ReplyStatus::Succeeded;
}

QString rowQuery(const QString &table, const QString &keyField, const QString &keyValue)
{
    return QStringLiteral("select * from %1 where %2=%3").arg(table, keyField, keyValue);
}

// The calculations of the moment, after the reply's document of the written
// row is read (when `readRow`): that read goes in the round trip of the first
// calculation's queries where it may travel with them.
bool calculateAfterRowRead(CDataService &service, CSendData &request, CGetData &reply, CADORecordset &rs,
                           int moment, RuleRows *rules, bool readRow)
{
    platform::db::BatchQuery row;
    row.sql = rowQuery(request.TableName, request.KeyField, request.KeyValue);
    row.ownFailure = true;
    bool ran = false;
    if (!RunSqlCalculations(moment, service, request, reply.Text4, rs, rules, readRow ? &row : nullptr, &ran))
        return false;
    if (readRow) {
        const auto asStored = [&rs] { return CurrentRowToXml(rs); };
        reply.ResultXml = ran ? WrittenRowToXml(service, row, asStored) : WrittenRowToXml(service, row.sql, asStored);
    }
    return true;
}

bool refused(const TriggerStatementSet &triggers)
{
    if (triggers.Refused.isEmpty())
        return false;
    ReportRefusedParam(triggers.Refused, QString());
    return true;
}

// The row's own statement: the request rolls back when it fails.
bool storeRow(CADORecordset &rs)
{
    const platform::db::FailureEndsTransaction ends;
    return rs.Update();
}

// A key deletes the one row it names: one that finds no row deletes nothing,
// which is no success, and one that finds several is refused (the write rolls
// back), as an update by it is.
bool deleteRow(CADOConnection &connection, const CSendData &request)
{
    const platform::db::FailureEndsTransaction ends;
    if (!connection.Execute(QStringLiteral("delete from %1 where %2=%3").arg(request.TableName, request.KeyField,
                                                                           request.KeyValue)))
        return false;
    const int64_t deleted = connection.GetRecordsAffected();
    if (deleted == 1)
        return true;
    SetLastDatabaseError(KeyRowCountRefusal(QStringLiteral("删除"), request.TableName, request.KeyField,
                                            request.KeyValue, deleted));
    return false;
}

// A panel design's save carries its controls' renames in Text14, a document of
// its own root; any other text there (a grid's parameters) is no such thing.
// The node is the stored row's.
bool designSaveNode(const CSendData &request, CADORecordset &stored, DesignRenames *renames, int64_t *nodeId,
                    bool *designSave)
{
    *designSave = false;
    if (request.TableName.compare(QLatin1String("MODEL"), Qt::CaseInsensitive) != 0 || request.Text14.isEmpty())
        return true;
    *designSave = DesignRenames::FromDocument(request.Text14, renames);
    if (!*designSave) {
        // Renames that do not read are refused; they are never taken for nothing.
        static const QRegularExpression renamesRoot(QStringLiteral("^\\s*<RENAMES[\\s/>]"));
        if (!renamesRoot.match(request.Text14).hasMatch())
            return true;
        SetLastDatabaseError(QStringLiteral("控件改名的说明无法读取"));
        return false;
    }
    if (!stored.GetFieldLong(QStringLiteral("ID"), *nodeId)) {
        SetLastDatabaseError(QStringLiteral("节点没有编号"));
        return false;
    }
    return true;
}

QString nodeIdText(const CSendData &request)
{
    return QString::number(request.Number1);
}

// The request's own query run again for what the reply carries beside the
// write (record count, totals, pages). It runs after the commit, outside the
// write transaction: however long it takes it holds no other writer back, and
// a refresh that cannot run (a refused filter, the request's time) leaves
// those out while the write stands, stored.
void refreshAfterWrite(CDataService &service, CSendData &request, CGetData &reply, bool totalsOnly)
{
    CADORecordset refreshed(service.m_MainConnection);
    if (!OpenRequestQuery(service, refreshed, request, RefusedSort::LeavesOrder) || !refreshed.IsOpen())
        return;
    if (totalsOnly) {
        const QString totals = BuildTotalsXml(request, &refreshed);
        if (!RequestTimeIsUp())
            reply.Text2 = totals;
        return;
    }
    CGetData numbers;
    numbers.Number2 = reply.Number2;
    numbers.Number3 = reply.Number3;
    if (!FillQueryNumbers(request, refreshed, numbers))
        return;
    reply.Number2 = numbers.Number2;
    reply.Number3 = numbers.Number3;
    reply.Number4 = numbers.Number4;
    reply.Text2 = numbers.Text2;
}

// Commits or rolls back; the reply says which. Answers whether it committed.
bool finishWrite(WriteTransaction &tx, bool written, CGetData &reply)
{
    if (tx.Finish(written)) {
        reply.Status = ReplyStatus::Succeeded;
        return true;
    }
    reply.Message = tx.FailureText();
    // Nothing of a write that did not happen is answered as if it had.
    reply.NewKey.clear();
    reply.ResultXml.clear();
    reply.Text2.clear();
    reply.Text4.clear();
    reply.Text6.clear();
    return false;
}

} // namespace

QString KeyLiteral(CADORecordset &recordset, const QString &keyField, const QString &value)
{
    return SqlKeyLiteral(value, recordset.FieldExists(keyField) ? recordset.GetFieldType(keyField) : 0);
}

QString StoredRowKey(CADORecordset &stored, const QString &keyField, const QString &keyLiteral)
{
    const QString sent = SqlKeyValue(keyLiteral);
    if (!stored.IsOpen() || stored.IsEof() || stored.IsBof() || !stored.FieldExists(keyField)
        || StoredValueReadsAs(stored, keyField, sent))
        return sent;
    // The key it holds now, exactly (a number with every digit it has).
    const QString now = StoredEngineText(stored, keyField);
    return now.trimmed() == sent.trimmed() ? sent : now;
}

namespace {

// An insert made once. With `readAhead` the rules and the table's columns may
// come from an earlier request, confirmed at the start of the transaction;
// false when they no longer stood (or a failure came before they were read
// again): nothing of it is stored, and the insert is to be made anew.
bool insertRow(CDataService &service, CSendData &request, CGetData &reply, bool readAhead)
{
    CADOConnection &connection = service.m_MainConnection;
    CADORecordset rs(connection);
    const bool system = IsSystemTableName(request.TableName);
    RowQuery columns{&rs, QStringLiteral("select * from %1 where 1=2").arg(request.TableName), false, true};
    RuleRows rules =
        ReadRuleRows(service, request, CalcMoment::AfterInsert, 5, !system, system, &columns, readAhead);
    // Whatever ends the insert takes the reads its transaction's start made.
    ReadAheadCheck ahead = ReadAheadCheck::Stands;
    bool checked = !rules.Unconfirmed;
    const auto check = [&] {
        if (!checked) {
            ahead = ConfirmReadAhead(service, rules);
            checked = true;
        }
        return ahead == ReadAheadCheck::Stands;
    };
    if (!columns.Opened) {
        reply.Message = LastDatabaseError();
        return check() || ahead == ReadAheadCheck::Unread;
    }
    TriggerStatementSet triggers;
    if (!system)
        CollectTriggerSql(service, request, &rs, triggers, &rules);

    WriteTransaction tx(service);
    if (!tx.Begun()) {
        reply.Message = tx.FailureText();
        return check() || ahead == ReadAheadCheck::Unread;
    }
    const bool written = [&] {
        tx.Attachments().SetRowKeyField(request.KeyField);
        if (!WrittenOnDesignAsRead(service, request) || refused(triggers) || !rs.AddNew()
            || !WriteRowFields(rs, request.XmlData, request.Number5, system, tx.Attachments(), request.KeyField,
                               &triggers.StoredOtherwise)
            || !ComputeAutoField(service, rs, request, reply.Text6, &triggers.StoredOtherwise)
            || !NewRecordHasKey(rs, request.KeyField))
            return false;
        // The store reads the row back as the table holds it (keys, defaults).
        // The rules after it take the values the request wrote; a field it left
        // as read takes what that row holds. Rules served ahead are confirmed
        // by then: the store's round trip brought their reads.
        if (!RunWriteTriggerStatements(service, triggers.BeforeSave)
            || !RunWriteTriggerStatements(service, triggers.BeforeOperation) || !storeRow(rs) || !check()
            || !NewKeyStoredAsSent(rs, request.KeyField, request.XmlData)
            || !TakeStoredGroupName(service, request.TableName, rs)
            || !StoredNameIsUnique(service, request.TableName, rs) || !tx.Attachments().RowStored(rs)
            || !FillAfterTriggerWords(triggers, rs)
            || !RunWriteTriggerStatements(service, triggers.AfterSave)
            || !RunWriteTriggerStatements(service, triggers.AfterOperation))
            return false;
        const HeldRow writtenRow = WrittenRowValues(rs, request.XmlData, triggers.StoredOtherwise);
        bool readRow = false;
        if (!request.KeyField.isEmpty() && rs.FieldExists(request.KeyField)) {
            reply.NewKey = StoredEngineText(rs, request.KeyField);
            if (!reply.NewKey.isEmpty() && IsSqlName(request.KeyField)) {
                // The rules below find the new row by its key as it stands in SQL.
                request.KeyValue = KeyLiteral(rs, request.KeyField, reply.NewKey);
                readRow = true;
            }
        }
        if (!calculateAfterRowRead(service, request, reply, rs, CalcMoment::AfterInsert, &rules, readRow))
            return false;
        RunWorkflowRules(service, nodeIdText(request), request.FileName, 5, writtenRow, HeldRow(), request.TableName,
                         &rules);
        RunSmsRules(service, nodeIdText(request), request.FileName, 5, writtenRow, HeldRow(), request.TableName,
                    tx.Messages(), &rules);
        return true;
    }();
    // A failure that came of rules no longer standing is no answer: undone,
    // the insert is made again.
    if (!check() && ahead != ReadAheadCheck::Unread) {
        tx.Finish(false);
        return false;
    }
    if (finishWrite(tx, written, reply))
        refreshAfterWrite(service, request, reply, false);
    return true;
}

} // namespace

void ExecuteInsertRow(CDataService &service, CSendData &request, CGetData &reply)
{
    if (request.TableName.isEmpty() || !namesTheRow(request, reply, false)
        || !mayWrite(service, request, NodeWrite::Add, reply))
        return;
    const CSendData sent = request;
    const CGetData replyBefore = reply;
    if (insertRow(service, request, reply, true))
        return;
    request = sent;
    reply = replyBefore;
    insertRow(service, request, reply, false);
}

void ExecuteUpdateRow(CDataService &service, CSendData &request, CGetData &reply)
{
    if (request.TableName.isEmpty() || request.KeyField.isEmpty() || request.KeyValue.isEmpty()
        || !namesTheRow(request, reply, true))
        return;
    if (CurrentRequestRights().Restricted && isNextStartWrite(request)) {
        storeNextStart(service, request, reply);
        return;
    }
    if (!mayWrite(service, request, NodeWrite::Change, reply))
        return;
    CADOConnection &connection = service.m_MainConnection;
    CADORecordset rs(connection);
    const bool system = IsSystemTableName(request.TableName);
    RowQuery stored{&rs, rowQuery(request.TableName, request.KeyField, request.KeyValue)};
    RuleRows rules = ReadRuleRows(service, request, CalcMoment::AfterUpdate, 6, !system, system, &stored);
    if (!stored.Opened) {
        reply.Message = LastDatabaseError();
        return;
    }
    if (!keyIsColumn(rs, request, reply) || !rs.IsOpen() || rs.GetRecordCount() != 1)
        return;
    // The row is written where its key finds it, in a table without a primary key too.
    rs.LocateRowsBy(request.KeyField);
    TriggerStatementSet triggers;
    if (!system)
        CollectTriggerSql(service, request, &rs, triggers, &rules);
    const HeldRow oldRow = StoredRowValues(rs);
    const std::optional<QStringList> nameBefore = NameBeforeWrite(request.TableName, rs);
    DesignRenames designRenames;
    int64_t designNode = 0;
    bool designSave = false;
    if (!designSaveNode(request, rs, &designRenames, &designNode, &designSave)) {
        reply.Message = LastDatabaseError();
        return;
    }

    WriteTransaction tx(service);
    if (!tx.Begun()) {
        reply.Message = tx.FailureText();
        return;
    }
    const bool written = [&] {
        // The design the save replaces, as stored when it lands.
        QString designBefore;
        if (designSave && designRenames.Stamped && !ReadStoredDesignStamp(service, designNode, &designBefore))
            return false;
        if (!designSave && !WrittenOnDesignAsRead(service, request))
            return false;
        rs.EditMode = CADORecordset::EditInProgress;
        tx.Attachments().SetRowKeyField(request.KeyField);
        // Fields another user changed since this client read them are not overwritten.
        if (refused(triggers)
            || !StoredRowStillAsRead(connection, request.TableName, request.KeyField, request.KeyValue, request.XmlData)
            || !WriteRowFields(rs, request.XmlData, 0, system, tx.Attachments(), QString(), &triggers.StoredOtherwise))
            return false;
        // After-update runs before after-save here, the reverse of an insert.
        // The rules after the store take the values the request wrote; a field
        // it left as read takes the row as the table now holds it, read in this
        // transaction (what another user saved in it), never what the request
        // says it held.
        const QString storedRow = rowQuery(request.TableName, request.KeyField, request.KeyValue);
        if (!RunWriteTriggerStatements(service, triggers.BeforeSave)
            || !RunWriteTriggerStatements(service, triggers.BeforeOperation)
            || !StoreAndReadBack(rs, storedRow, [&rs] { return storeRow(rs); })
            || !StoredNameIsUnique(service, request.TableName, rs, nameBefore) || !tx.Attachments().RowStored(rs)
            || !FillAfterTriggerWords(triggers, rs) || !RunWriteTriggerStatements(service, triggers.AfterOperation)
            || !RunWriteTriggerStatements(service, triggers.AfterSave))
            return false;
        const HeldRow writtenRow = WrittenRowValues(rs, request.XmlData, triggers.StoredOtherwise);
        // Replies name the row by its key itself, as the requester shows it;
        // an update that changed the key names it by the key it has now, and
        // the row read back and its own calculations find it by that key.
        reply.NewKey = StoredRowKey(rs, request.KeyField, request.KeyValue);
        if (reply.NewKey != SqlKeyValue(request.KeyValue)) {
            if (reply.NewKey.isEmpty()) {
                SetLastDatabaseError(QStringLiteral("主键%1不能为空").arg(request.KeyField));
                return false;
            }
            request.KeyValue = KeyLiteral(rs, request.KeyField, reply.NewKey);
        }
        if (!calculateAfterRowRead(service, request, reply, rs, CalcMoment::AfterUpdate, &rules, true))
            return false;
        RunWorkflowRules(service, nodeIdText(request), request.FileName, 6, writtenRow, oldRow, request.TableName,
                         &rules);
        RunSmsRules(service, nodeIdText(request), request.FileName, 6, writtenRow, oldRow, request.TableName,
                    tx.Messages(), &rules);
        // A panel's design carries its controls' renames and removals along: the
        // rules and rights stored under their names follow in this transaction,
        // computed against the design it replaces.
        const bool model = request.TableName.compare(QLatin1String("MODEL"), Qt::CaseInsensitive) == 0;
        if (designSave && !FollowDesignRenames(service, designNode, designRenames, designBefore))
            return false;
        // Designs changed: clients compare this time to reload them.
        // Senders spell the tables as they like ("Navigate", "model"): any case counts.
        if (model || request.TableName.compare(QLatin1String("NAVIGATE"), Qt::CaseInsensitive) == 0) {
            const ExecutorStatements own;
            CADORecordset system(connection);
            if (system.OpenQuery(QStringLiteral("select * from System")) && system.IsOpen()
                && system.GetRecordCount() > 0) {
                system.EditMode = CADORecordset::EditInProgress;
                system.SetFieldDate(QStringLiteral("LastTime"), QDateTime::currentDateTime());
                // A design saved without its stamp would go unseen by the
                // clients running the old one: the save fails with it.
                if (!system.Update())
                    return false;
            }
            // What connections keep about tables is read again after a design save.
            platform::db::noteSchemaChange();
        }
        return true;
    }();
    if (finishWrite(tx, written, reply))
        refreshAfterWrite(service, request, reply, true);
}

void ExecuteDeleteRow(CDataService &service, CSendData &request, CGetData &reply)
{
    if (request.TableName.isEmpty() || request.KeyField.isEmpty() || request.KeyValue.isEmpty()
        || !namesTheRow(request, reply, true))
        return;
    if (!mayWrite(service, request, NodeWrite::Delete, reply))
        return;
    CADOConnection &connection = service.m_MainConnection;
    CADORecordset rs(connection);
    RowQuery stored{&rs, rowQuery(request.TableName, request.KeyField, request.KeyValue)};
    RuleRows rules = ReadRuleRows(service, request, CalcMoment::AfterDelete, 7, true,
                                  IsSystemTableName(request.TableName), &stored);
    if (!stored.Opened) {
        reply.Message = LastDatabaseError();
        return;
    }
    if (!keyIsColumn(rs, request, reply))
        return;
    TriggerStatementSet triggers;
    CollectTriggerSql(service, request, &rs, triggers, &rules);
    const HeldRow oldRow = rs.IsOpen() && rs.GetRecordCount() > 0 ? StoredRowValues(rs) : HeldRow();
    // With Number2 0 the filter document is the detail lists instead; the
    // refreshed query then runs without a filter document.
    const bool details = request.Number2 == 0;
    const QString detailLists = details ? request.Text17 : QString();
    if (details)
        request.Text17.clear();

    WriteTransaction tx(service);
    if (!tx.Begun()) {
        reply.Message = tx.FailureText();
        return;
    }
    const bool written = [&] {
        if (!WrittenOnDesignAsRead(service, request) || refused(triggers)
            || !RunWriteTriggerStatements(service, triggers.BeforeOperation) || !deleteRow(connection, request)
            || !RunWriteTriggerStatements(service, triggers.AfterOperation))
            return false;
        if (details && !DeleteDetailLists(service, detailLists))
            return false;
        if (!RunSqlCalculations(CalcMoment::AfterDelete, service, request, reply.Text4, rs, &rules))
            return false;
        RunWorkflowRules(service, nodeIdText(request), request.FileName, 7, HeldRow(), oldRow, request.TableName,
                         &rules);
        RunSmsRules(service, nodeIdText(request), request.FileName, 7, HeldRow(), oldRow, request.TableName,
                    tx.Messages(), &rules);
        return true;
    }();
    if (finishWrite(tx, written, reply)) {
        reply.NewKey = SqlKeyValue(request.KeyValue);
        refreshAfterWrite(service, request, reply, false);
    }
}
