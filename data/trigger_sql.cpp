#include "data/trigger_sql.h"

#include "core/param_substitution.h"
#include "core/send_data.h"
#include "core/sql_literal.h"
#include "core/xml_doc.h"
#include "data/ado_recordset.h"
#include "data/data_service.h"
#include "data/last_database_error.h"
#include "data/request_query.h"
#include "data/request_rights.h"
#include "data/row_field_writer.h"
#include "data/rule_params.h"
#include "data/rule_rows.h"
#include "data/values_as_read.h"
#include "platform/db/connection.h"

#include <QList>
#include <QPair>
#include <QStringList>

#include <vector>

namespace {

const QString kSeparator = QStringLiteral("\r\ngo\r\n");

// A text's "~" words are filled when a "~" stands after its first character.
bool hasRowWords(const QString &text)
{
    return text.indexOf(u'~', 1) >= 0;
}

// The statements of one moment joined, as designed.
QString joinedStatements(CADORecordset &triggers, int moment)
{
    if (!triggers.SetFilter(QStringLiteral("STime=%1").arg(moment)) || triggers.GetRecordCount() <= 0)
        return QString();
    QString result;
    for (triggers.MoveFirst(); !triggers.IsEof(); triggers.MoveNext()) {
        QString statement;
        triggers.GetFieldString(QStringLiteral("SQLText"), statement);
        result += result.isEmpty() ? statement : kSeparator + statement;
    }
    return result;
}

// Fills the words of the sources and the identity words in one pass, so that a
// value's own "CurUser()" is stored as typed; the first refused word goes to
// *refused.
void fillStatements(QString &text, const QList<ParamSource> &sources, QString *refused)
{
    QString word;
    if (!FillParamWords(text, sources, ParamTarget::Sql, &word, nullptr, {.identity = true}) && refused
        && refused->isEmpty())
        *refused = word;
}

} // namespace

void FillRowWords(QString &text, CADORecordset *row, QString *refused)
{
    if (!row || !row->IsOpen() || row->GetRecordCount() <= 0 || !text.contains(u'~'))
        return;
    QString word;
    if (!FillParamWords(text, u'~', StoredRowLookup(*row), ParamTarget::Sql, &word) && refused && refused->isEmpty())
        *refused = word;
}

QString TriggerRulesQuery(const CSendData &request)
{
    if (request.Number1 < 0 || request.FileName.isEmpty())
        return QString();
    return QStringLiteral("select STime,SQLText FROM TheTrigger where ID=%1 and CtrlName='%2'")
        .arg(request.Number1)
        .arg(SqlEscaped(request.FileName));
}

void CollectTriggerSql(CDataService &service, const CSendData &request, CADORecordset *row,
                       TriggerStatementSet &set, RuleRows *rules)
{
    const QString sql = TriggerRulesQuery(request);
    if (sql.isEmpty())
        return;
    const ExecutorStatements own;
    CADORecordset triggers(service.m_MainConnection);
    if (!OpenRuleRows(triggers, rules ? &rules->Triggers : nullptr, sql) || !triggers.IsOpen()
        || triggers.GetRecordCount() <= 0)
        return;
    QString *refused = &set.Refused;
    set.RowDocument = request.XmlData;
    const QHash<QString, QString> items = RowDocumentValues(request.XmlData);
    // Fields the request leaves as read are not written: a text that runs
    // before the store takes them from the stored row.
    const QSet<QString> keptAsRead = ItemsKeptAsRead(request.XmlData);
    // They take each item as the store will write it (an empty number as its 0,
    // a text trimmed, an empty text or date a null), never a form the row will
    // not hold.
    const bool storedRow = row && row->IsOpen() && row->GetRecordCount() > 0;
    HeldRow toStore;
    if (row && row->IsOpen()) {
        const QStringList newKeys = request.Command == 3 ? NewRecordKeyColumns(*row, request.KeyField) : QStringList();
        toStore = ItemsAsStoreWrites(*row, items, newKeys);
    } else {
        for (auto it = items.cbegin(); it != items.cend(); ++it)
            toStore.insert(it.key(), HeldValue(*it));
    }
    const ParamLookup beforeWrite = WrittenRowLookup(toStore, keptAsRead, row);
    // A text that runs before the store, or a delete's after text.
    const auto filled = [&](int moment, bool rowWords) {
        QString text = joinedStatements(triggers, moment);
        QList<ParamSource> sources{{u'?', beforeWrite}};
        if (rowWords && storedRow && hasRowWords(text))
            sources.append({u'~', StoredRowLookup(*row)});
        fillStatements(text, sources, refused);
        return text;
    };
    // An after text of an insert or update: filled once the row is stored.
    const auto later = [&](int moment, bool rowWords, bool *takesRowWords) {
        const QString text = joinedStatements(triggers, moment);
        *takesRowWords = rowWords && storedRow && hasRowWords(text);
        if (*takesRowWords && set.RowBefore.isEmpty())
            set.RowBefore = StoredRowValues(*row);
        return text;
    };
    switch (request.Command) {
    case 3:
        set.BeforeSave = filled(TriggerMoment::BeforeSave, false);
        set.AfterSave = later(TriggerMoment::AfterSave, true, &set.AfterSaveTakesRowWords);
        set.BeforeOperation = filled(TriggerMoment::BeforeInsert, false);
        set.AfterOperation = later(TriggerMoment::AfterInsert, true, &set.AfterOperationTakesRowWords);
        set.AfterWordsPending = true;
        break;
    case 4:
        set.BeforeSave = filled(TriggerMoment::BeforeSave, false);
        set.AfterSave = later(TriggerMoment::AfterSave, false, &set.AfterSaveTakesRowWords);
        set.BeforeOperation = filled(TriggerMoment::BeforeUpdate, true);
        set.AfterOperation = later(TriggerMoment::AfterUpdate, true, &set.AfterOperationTakesRowWords);
        set.AfterWordsPending = true;
        break;
    case 5:
        set.BeforeOperation = filled(TriggerMoment::BeforeDelete, true);
        set.AfterOperation = filled(TriggerMoment::AfterDelete, true);
        break;
    default:
        break;
    }
    if (rules)
        ForgetRuleRowsTouchedBy(rules, {set.BeforeSave, set.AfterSave, set.BeforeOperation, set.AfterOperation});
}

bool FillAfterTriggerWords(TriggerStatementSet &set, CADORecordset &stored)
{
    if (!set.AfterWordsPending)
        return true;
    set.AfterWordsPending = false;
    const HeldRow row = WrittenRowValues(stored, set.RowDocument, set.StoredOtherwise);
    const ParamLookup written = HeldRowLookup(row);
    QString refused;
    for (auto [text, rowWords] : {std::pair{&set.AfterOperation, set.AfterOperationTakesRowWords},
                                  std::pair{&set.AfterSave, set.AfterSaveTakesRowWords}}) {
        if (text->isEmpty())
            continue;
        QList<ParamSource> sources{{u'?', written}};
        if (rowWords)
            sources.append({u'~', HeldRowLookup(set.RowBefore)});
        QString word;
        fillStatements(*text, sources, &word);
        if (!word.isEmpty() && refused.isEmpty()) {
            refused = word;
            ReportRefusedParam(word, *text);
        }
    }
    set.Refused = refused;
    return refused.isEmpty();
}

bool RecordHasEdits(CADORecordset &row)
{
    return row.HasPendingWrite();
}

bool ReadRowAgain(CADORecordset &row, const QString &rowQuery)
{
    // The executor's own read of the row it has just written, by names and a
    // key already checked.
    const ExecutorStatements own;
    if (!row.OpenQuery(rowQuery))
        return false;
    if (row.IsOpen() && row.GetRecordCount() == 1)
        return true;
    SetLastDatabaseError(QStringLiteral("记录已被其他用户修改,请重新打开后再保存"));
    return false;
}

bool CollectListDeleteTriggers(CDataService &service, const QString &nodeId, const QString &controlName,
                               CADORecordset &detailRow, QString &beforeDelete, QString &afterDelete)
{
    beforeDelete.clear();
    afterDelete.clear();
    if (!IsPlainNumber(nodeId.trimmed()))
        return true;
    const ExecutorStatements own;
    CADORecordset triggers(service.m_MainConnection);
    if (!triggers.OpenQuery(QStringLiteral("select * from TheTrigger where ID=%1 and CtrlName='%2'")
                                .arg(nodeId.trimmed(), SqlEscaped(controlName)))
        || !triggers.IsOpen() || triggers.GetRecordCount() <= 0)
        return true;
    for (const int moment : {int(TriggerMoment::BeforeDelete), int(TriggerMoment::AfterDelete)}) {
        if (!triggers.SetFilter(QStringLiteral("STime=%1").arg(moment)) || triggers.GetRecordCount() <= 0)
            continue;
        triggers.MoveFirst();
        QString statement;
        triggers.GetFieldString(QStringLiteral("SQLText"), statement);
        QString word;
        if (!FillParamWords(statement, u'?', StoredRowLookup(detailRow), ParamTarget::Sql, &word)) {
            ReportRefusedParam(word, statement);
            return false;
        }
        (moment == TriggerMoment::BeforeDelete ? beforeDelete : afterDelete) = statement;
    }
    return true;
}

namespace {

// Whether the detail rows' table has a primary key whose columns the rows
// hold: each row is then deleted by its own key.
bool hasUsableKey(CDataService &service, CADORecordset &rows)
{
    const std::shared_ptr<platform::db::Connection> &connection = service.m_MainConnection.GetConnection();
    QStringList keys;
    platform::db::Error error;
    if (!connection || rows.GetFieldCount() == 0
        || !connection->primaryKey(rows.GetBaseTable(0), &keys, &error) || keys.isEmpty())
        return false;
    for (const QString &key : keys) {
        if (!rows.FieldExists(key))
            return false;
    }
    return true;
}

// The rows of a detail table without a primary key, found by the links that
// found them: every row's before-delete statement, the rows deleted together
// by their links, then every row's after-delete statement. No row can be told
// from another by a key of its own, and comparing every value as read misses
// values the engine gives back in another form.
bool deleteByLinks(CDataService &service, const QString &nodeId, const QString &controlName, CADORecordset &rows,
                   const QList<QPair<QString, QString>> &links)
{
    QStringList before, after;
    for (rows.MoveFirst(); !rows.IsEof(); rows.MoveNext()) {
        QString first, last;
        if (!CollectListDeleteTriggers(service, nodeId, controlName, rows, first, last))
            return false;
        before << first;
        after << last;
    }
    rows.MoveFirst();
    platform::db::Connection &connection = *service.m_MainConnection.GetConnection();
    QStringList tests;
    std::vector<platform::db::Value> params;
    QString table;
    for (const auto &link : links) {
        // Looked up by name: a request's links may be many.
        const int index = rows.GetFieldIndex(link.first);
        platform::db::Value value;
        if (index < 0 || !rows.GetFieldValue(index, &value)) {
            SetLastDatabaseError(QStringLiteral("明细关联列不存在:") + link.first);
            return false;
        }
        table = rows.GetBaseTable(index);
        params.push_back(value);
        tests << connection.quoteIdentifier(rows.GetFieldName(index)) + QLatin1Char('=')
                     + connection.placeholder(int(params.size()));
    }
    for (const QString &statement : std::as_const(before)) {
        if (!RunTriggerStatements(service, statement))
            return false;
    }
    platform::db::Error error;
    if (!connection.execute(QStringLiteral("delete from ") + connection.quoteIdentifier(table) + QStringLiteral(" where ")
                                + tests.join(QStringLiteral(" and ")),
                            params, nullptr, nullptr, nullptr, &error)) {
        service.m_MainConnection.ReportError(error);
        return false;
    }
    for (const QString &statement : std::as_const(after)) {
        if (!RunTriggerStatements(service, statement))
            return false;
    }
    return true;
}

// Deletes the rows of one detail list; false at the first failure.
bool deleteDetailList(CDataService &service, const QString &listText)
{
    CXmlDoc list;
    if (!list.SetDocText(listText) || !list.FindElement()) {
        SetLastDatabaseError(QStringLiteral("明细列表无法读取:") + listText);
        return false;
    }
    const auto childText = [&list](const QString &name) {
        list.ResetChildPos();
        return list.FindChildElement(name) ? list.GetChildText() : QString();
    };
    const QString nodeId = childText(QStringLiteral("ID"));
    const QString controlName = childText(QStringLiteral("CTRLNAME"));
    const QString table = childText(QStringLiteral("DATALIST"));
    QList<QPair<QString, QString>> links;
    list.ResetChildPos();
    if (list.FindChildElement(QStringLiteral("FIELDITEM"))) {
        list.EnterElement();
        while (list.FindChildElement(QStringLiteral("ITEM")))
            links.append({list.GetChildAttribute(QStringLiteral("KEY")), list.GetChildText()});
        list.LeaveElement();
    }
    if (!IsSqlName(table)) {
        SetLastDatabaseError(QStringLiteral("明细表名无效:") + table);
        return false;
    }
    QString refusal = SystemTableWriteRefusal(table);
    if (refusal.isEmpty() && CurrentRequestRights().Restricted)
        refusal = NodeWriteRefusal(service, nodeId.trimmed().toLongLong(), NodeWrite::Delete);
    if (!refusal.isEmpty()) {
        SetLastDatabaseError(refusal);
        return false;
    }
    CADORecordset rows(service.m_MainConnection);
    if (!rows.OpenQuery(QStringLiteral("select * from %1").arg(table)))
        return false;
    bool refused = false;
    const QString filter = BuildEqualityFilter(links, rows, &refused);
    if (refused) {
        SetLastDatabaseError(QStringLiteral("明细关联值无效:") + table);
        return false;
    }
    // Without links nothing is deleted, never the whole table.
    if (filter.isEmpty() || !rows.IsOpen())
        return true;
    if (!rows.SetFilter(filter))
        return false;
    if (rows.GetRecordCount() > 0 && !hasUsableKey(service, rows))
        return deleteByLinks(service, nodeId, controlName, rows, links);
    while (rows.GetRecordCount() > 0) {
        rows.MoveFirst();
        QString before, after;
        if (!CollectListDeleteTriggers(service, nodeId, controlName, rows, before, after)
            || !RunTriggerStatements(service, before) || !rows.Delete() || !RunTriggerStatements(service, after))
            return false;
        // The deleted row leaves the rows the filter lets through.
        rows.MoveNext();
    }
    return true;
}

} // namespace

bool RunTriggerStatements(CDataService &service, const QString &statements)
{
    const ExecutorStatements own;
    return service.m_MainConnection.Execute(statements);
}

bool RunWriteTriggerStatements(CDataService &service, const QString &statements)
{
    const ExecutorStatements own;
    return service.m_MainConnection.ExecuteLater(statements);
}

bool DeleteDetailLists(CDataService &service, const QString &document)
{
    if (document.isEmpty())
        return true;
    CXmlDoc doc;
    if (!doc.SetDocText(document) || !doc.FindElement()) {
        SetLastDatabaseError(QStringLiteral("明细列表无法读取:") + document);
        return false;
    }
    while (doc.FindChildElement(QStringLiteral("ITEM"))) {
        if (!deleteDetailList(service, doc.GetChildText()))
            return false;
    }
    return true;
}
