#include "data/form_save_requests.h"

#include "core/get_data.h"
#include "core/reply_status.h"
#include "core/send_data.h"
#include "core/sql_literal.h"
#include "core/xml_doc.h"
#include "data/ado_recordset.h"
#include "data/data_service.h"
#include "data/last_database_error.h"
#include "data/request_rights.h"
#include "data/request_time.h"
#include "data/result_documents.h"
#include "data/row_write_requests.h"
#include "data/row_field_writer.h"
#include "data/sql_names.h"
#include "data/trigger_sql.h"
#include "data/rights_row_group.h"
#include "data/unique_names.h"
#include "data/values_as_read.h"
#include "data/write_transaction.h"

#include <QHash>

namespace {

// RowChangeStatus of a "ROW".
enum RowChangeStatus { ChangedRow = 1, NewRow = 2 };

// The request the rules of one list read, from the attributes of its element.
CSendData listRequest(const CXmlDoc &doc)
{
    CSendData request;
    request.Number1 = doc.GetChildAttribute(QStringLiteral("ID")).toInt();
    request.FileName = doc.GetChildAttribute(QStringLiteral("CTRLNAME"));
    request.Text9 = doc.GetChildAttribute(QStringLiteral("SELFAUTOFIELD"));
    request.Text10 = doc.GetChildAttribute(QStringLiteral("AUTOFIELDREGULATION"));
    request.TableName = doc.GetChildAttribute(QStringLiteral("LIST"));
    return request;
}

// The items a list's rows take from their master ("parent=column" pairs of
// its RELATION whose parent the master row has), once per column: where a
// column is named again, its last pair counts, as its last write would.
class RelationItems {
public:
    RelationItems() = default;
    RelationItems(const QString &relation, const HeldRow &master)
    {
        // Read in place: the relation is never split into texts of its own,
        // whatever its length; its items are at most the master's columns.
        const QStringView list(relation);
        for (qsizetype from = 0; from < list.size();) {
            qsizetype to = list.indexOf(u';', from);
            if (to < 0)
                to = list.size();
            const QStringView pair = list.sliced(from, to - from);
            from = to + 1;
            const qsizetype eq = pair.indexOf(u'=');
            if (eq < 0)
                continue;
            const auto it = master.constFind(pair.first(eq).toString().toLower());
            if (it == master.constEnd())
                continue;
            // The master's exact value: its lines hold what it holds.
            const QString column = pair.sliced(eq + 1).toString();
            const auto at = positions_.constFind(column.toLower());
            if (at == positions_.constEnd()) {
                positions_.insert(column.toLower(), Items.size());
                Items.append({column, it->EngineText()});
            } else {
                Items[*at] = {column, it->EngineText()};
            }
        }
    }

    bool Names(const QString &column) const { return positions_.contains(column.toLower()); }

    QList<QPair<QString, QString>> Items; // column, value

private:
    QHash<QString, qsizetype> positions_; // by the column's name in lower case
};

// Adds the value "ITEM" children of the current element (entered) to a row document.
// An empty value of a column the relation names is left out: the row takes that
// column's value from its master, and a new row's empty cell must not undo the
// link. False, the request's time being up, when it stopped on the way.
bool copyValueItems(CXmlDoc &source, CXmlDoc &row, const RelationItems &relation = {})
{
    const QString readAttribute = QString::fromUtf16(kValueAsReadAttribute);
    source.ResetChildPos();
    while (source.FindChildElement(QStringLiteral("ITEM"))) {
        if (RequestTimeIsUp())
            return false;
        const QString key = source.GetChildAttribute(QStringLiteral("KEY"));
        const QString text = source.GetChildText();
        if (text.isEmpty() && relation.Names(key))
            continue;
        row.AddChildElement(QStringLiteral("ITEM"), text);
        row.SetChildAttribute(QStringLiteral("KEY"), key);
        if (source.HasChildAttribute(readAttribute))
            row.SetChildAttribute(readAttribute, source.GetChildAttribute(readAttribute));
    }
    return true;
}

CXmlDoc newRowDocument()
{
    CXmlDoc row;
    row.AddSiblingElement(QStringLiteral("CONTENTS"));
    return row;
}

class SaveRun {
public:
    SaveRun(CDataService &service, CGetData &reply, WriteTransaction &tx)
        : Service(service)
        , Reply(reply)
        , Tx(tx)
        , Rows(service.m_MainConnection)
    {
    }

    // Stores one row by its status; the recordset is left on the stored
    // record. Rows of another status are left alone (*stored stays false).
    bool StoreRow(CSendData &request, int status, const QString &keyField, const QString &keyValue, bool *stored)
    {
        *stored = false;
        if (status != NewRow && status != ChangedRow)
            return true;
        if (!IsSqlName(request.TableName)) {
            SetLastDatabaseError(QStringLiteral("表名无效:") + request.TableName);
            return false;
        }
        QString refusal = SystemTableWriteRefusal(request.TableName);
        if (refusal.isEmpty())
            refusal = NodeWriteRefusal(Service, request.Number1, status == NewRow ? NodeWrite::Add : NodeWrite::Change);
        if (!refusal.isEmpty()) {
            SetLastDatabaseError(refusal);
            return false;
        }
        TriggerStatementSet triggers;
        // The row's key names the column whose empty value on a new row the
        // database fills (CollectTriggerSql).
        request.KeyField = keyField;
        if (status == NewRow) {
            if (!Rows.OpenQuery(QStringLiteral("select * from %1 where 1=2").arg(request.TableName)))
                return false;
            request.Command = 3;
            CollectTriggerSql(Service, request, &Rows, triggers);
            if (!triggers.Refused.isEmpty())
                return refusedParam(triggers);
            Tx.Attachments().SetRowKeyField(keyField);
            if (!Rows.AddNew()
                || !WriteRowFields(Rows, request.XmlData, 0, false, Tx.Attachments(), keyField, &triggers.StoredOtherwise)
                || !ComputeAutoField(Service, Rows, request, Reply.Text6, &triggers.StoredOtherwise)
                || !NewRecordHasKey(Rows, keyField))
                return false;
            if (!runTriggersAround(triggers, [this, &request] {
                    return Rows.Update() && NewKeyStoredAsSent(Rows, request.KeyField, request.XmlData)
                           && TakeStoredGroupName(Service, request.TableName, Rows)
                           && StoredNameIsUnique(Service, request.TableName, Rows)
                           && Tx.Attachments().RowStored(Rows);
                }))
                return false;
        } else {
            if (!IsSqlName(keyField) || !IsSqlKeyLiteral(keyValue)) {
                SetLastDatabaseError(QStringLiteral("主键无效:%1=%2").arg(keyField, keyValue));
                return false;
            }
            if (!Rows.OpenQuery(QStringLiteral("select * from %1 where %2=%3").arg(request.TableName, keyField, keyValue)))
                return false;
            if (!KeyNamesColumn(Rows, keyField)) {
                SetLastDatabaseError(QStringLiteral("主键列不存在:") + keyField);
                return false;
            }
            // Read inside the save's transaction: the key names exactly the
            // row its sender changed, or the save is refused.
            const qint64 found = Rows.IsOpen() ? Rows.GetRecordCount() : 0;
            if (found != 1) {
                SetLastDatabaseError(KeyRowCountRefusal(QStringLiteral("保存"), request.TableName, keyField, keyValue, found));
                return false;
            }
            // Written where its key finds it, in a table without a primary key too.
            Rows.LocateRowsBy(keyField);
            request.Command = 4;
            CollectTriggerSql(Service, request, &Rows, triggers);
            if (!triggers.Refused.isEmpty())
                return refusedParam(triggers);
            if (!StoredRowStillAsRead(Service.m_MainConnection, request.TableName, keyField, keyValue, request.XmlData))
                return false;
            const std::optional<QStringList> nameBefore = NameBeforeWrite(request.TableName, Rows);
            Rows.EditMode = CADORecordset::EditInProgress;
            Tx.Attachments().SetRowKeyField(keyField);
            if (!WriteRowFields(Rows, request.XmlData, 0, false, Tx.Attachments(), QString(), &triggers.StoredOtherwise))
                return false;
            const QString storedRow =
                QStringLiteral("select * from %1 where %2=%3").arg(request.TableName, keyField, keyValue);
            if (!runTriggersAround(triggers, [this, &storedRow, &request, &nameBefore] {
                    return StoreAndReadBack(Rows, storedRow, [this] { return Rows.Update(); })
                           && StoredNameIsUnique(Service, request.TableName, Rows, nameBefore)
                           && Tx.Attachments().RowStored(Rows);
                }))
                return false;
        }
        *stored = true;
        return true;
    }

    CDataService &Service;
    CGetData &Reply;
    WriteTransaction &Tx;
    CADORecordset Rows;

private:
    // Before-save, before-operation, the store, after-operation, after-save;
    // the after texts see the row as stored (the store leaves Rows on it).
    template <typename Store>
    bool runTriggersAround(TriggerStatementSet &triggers, Store store)
    {
        return RunTriggerStatements(Service, triggers.BeforeSave)
               && RunTriggerStatements(Service, triggers.BeforeOperation) && store()
               && FillAfterTriggerWords(triggers, Rows) && RunTriggerStatements(Service, triggers.AfterOperation)
               && RunTriggerStatements(Service, triggers.AfterSave);
    }

    static bool refusedParam(const TriggerStatementSet &triggers)
    {
        SetLastDatabaseError(QStringLiteral("参数%1的值不能用在这个位置").arg(triggers.Refused));
        return false;
    }
};

// Stores the "ROW" children of the current list element (entered); the
// relation items, when given, come first in every row document.
bool storeListRows(SaveRun &run, CXmlDoc &doc, CSendData &request, const RelationItems &relation, int *stored)
{
    doc.ResetChildPos();
    while (doc.FindChildElement(QStringLiteral("ROW"))) {
        if (RequestTimeIsUp())
            return false;
        const int status = doc.GetChildAttribute(QStringLiteral("STATUS")).toInt();
        const QString keyField = doc.GetChildAttribute(QStringLiteral("KEYFIELD"));
        const QString keyValue = doc.GetChildAttribute(QStringLiteral("KEYVAL"));
        CXmlDoc row = newRowDocument();
        for (const auto &[key, value] : relation.Items) {
            row.AddChildElement(QStringLiteral("ITEM"), value);
            row.SetChildAttribute(QStringLiteral("KEY"), key);
        }
        doc.EnterElement();
        const bool copied = copyValueItems(doc, row, relation);
        doc.LeaveElement();
        if (!copied)
            return false;
        request.XmlData = row.GetDocText();
        bool done = false;
        if (!run.StoreRow(request, status, keyField, keyValue, &done))
            return false;
        *stored += done ? 1 : 0;
    }
    return true;
}

// Reads the request's document and runs `store` on it in one write transaction,
// committed when `store` succeeded and stored a row, or stored none where
// `noneStored` allows it: `store(doc, run, stored, newKey)` counts the rows it
// stored and names the key the reply carries.
enum class NoneStored { Refused, Succeeds };
template <class Store>
void runSave(CDataService &service, CSendData &request, CGetData &reply, NoneStored noneStored, Store store)
{
    CXmlDoc doc;
    if (!doc.SetDocText(request.XmlData) || !doc.FindElement())
        return;
    WriteTransaction tx(service);
    if (!tx.Begun()) {
        reply.Message = tx.FailureText();
        return;
    }
    SaveRun run(service, reply, tx);
    int stored = 0;
    QString newKey;
    const bool succeeded = store(doc, run, stored, newKey);
    const bool noneRefused = stored == 0 && noneStored == NoneStored::Refused;
    if (succeeded && noneRefused)
        SetLastDatabaseError(QStringLiteral("没有需要保存的行"));
    if (tx.Finish(succeeded && !noneRefused)) {
        reply.Status = ReplyStatus::Succeeded;
        reply.NewKey = newKey;
        return;
    }
    reply.ResultXml.clear();
    reply.Status = ReplyStatus::Failed;
    reply.Message = tx.FailureText();
}

} // namespace

void ExecuteFormSave(CDataService &service, CSendData &request, CGetData &reply)
{
    // Lists without a changed or new row (a grid saved before anything changed):
    // nothing to store is nothing failed.
    runSave(service, request, reply, NoneStored::Succeeds, [](CXmlDoc &doc, SaveRun &run, int &stored, QString &) {
        bool succeeded = true;
        while (succeeded && doc.FindChildElement(QStringLiteral("ITEM"))) {
            CSendData rowRequest = listRequest(doc);
            doc.EnterElement();
            succeeded = storeListRows(run, doc, rowRequest, RelationItems(), &stored);
            doc.LeaveElement();
        }
        return succeeded;
    });
}

void ExecuteMasterDetailSave(CDataService &service, CSendData &request, CGetData &reply)
{
    runSave(service, request, reply, NoneStored::Refused, [](CXmlDoc &doc, SaveRun &run, int &stored, QString &masterKey) {
        bool succeeded = true;
        // The stored master record, column by column, as the row holds it (a
        // number with every digit, never cut to the six shown nor through a
        // double; a truth value as 1 or 0, never the -1 shown; a fixed-width
        // text without its padding): its lines store what the master holds.
        // Names in lower case, as PostgreSQL reports them whatever the design wrote.
        HeldRow master;
        QString masterRow;
        QString masterAsStored;
        if (doc.FindChildElement(QStringLiteral("MAST"))) {
            CSendData masterRequest = listRequest(doc);
            const QString keyField = doc.GetChildAttribute(QStringLiteral("KEYFIELD"));
            const QString keyValue = doc.GetChildAttribute(QStringLiteral("KEYVALUE"));
            CXmlDoc row = newRowDocument();
            doc.EnterElement();
            succeeded = copyValueItems(doc, row);
            doc.LeaveElement();
            masterRequest.XmlData = row.GetDocText();
            bool done = false;
            succeeded = succeeded && run.StoreRow(masterRequest, keyValue.isEmpty() ? NewRow : ChangedRow, keyField, keyValue, &done);
            if (succeeded && done) {
                ++stored;
                CADORecordset &rs = run.Rows;
                // A changed master is named by the key it holds now, which an
                // update of its key column changed.
                masterKey = keyValue.isEmpty() ? StoredEngineText(rs, keyField) : StoredRowKey(rs, keyField, keyValue);
                if (!masterKey.isEmpty() && IsSqlName(keyField) && rs.FieldExists(keyField))
                    masterRow = QStringLiteral("select * from %1 where %2=%3")
                                    .arg(masterRequest.TableName, keyField, KeyLiteral(rs, keyField, masterKey));
                master = StoredRowValues(rs);
                // The lines' store reuses the recordset.
                if (!masterRow.isEmpty())
                    masterAsStored = CurrentRowToXml(rs);
            }
        }
        doc.ResetChildPos();
        if (succeeded && doc.FindChildElement(QStringLiteral("SUB"))) {
            doc.EnterElement();
            while (succeeded && doc.FindChildElement(QStringLiteral("ITEM"))) {
                CSendData listRequestOfSub = listRequest(doc);
                const RelationItems relation(doc.GetChildAttribute(QStringLiteral("RELATION")), master);
                doc.EnterElement();
                succeeded = storeListRows(run, doc, listRequestOfSub, relation, &stored);
                doc.LeaveElement();
            }
            doc.LeaveElement();
        }
        // The master as the table holds it once its lines are stored (their
        // rules may have changed it): the panel's values as read for its next
        // save, as a record save answers its row.
        if (succeeded && !masterRow.isEmpty())
            run.Reply.ResultXml = WrittenRowToXml(run.Service, masterRow, [&masterAsStored] { return masterAsStored; });
        return succeeded;
    });
}
