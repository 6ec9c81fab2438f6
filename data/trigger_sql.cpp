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
#include "data/rule_params.h"
#include "data/rule_rows.h"

#include <QList>
#include <QPair>

namespace {

const QString kSeparator = QStringLiteral("\r\ngo\r\n");

// A text that begins with its "~" word is filled too.
bool hasRowWords(const QString &text)
{
    return text.contains(u'~');
}

} // namespace

QString GatherTriggerStatements(const CSendData &request, CADORecordset &triggers, int moment, QString *refused)
{
    if (!triggers.SetFilter(QStringLiteral("STime=%1").arg(moment)) || triggers.GetRecordCount() <= 0)
        return QString();
    QHash<QString, QString> values;
    bool parsed = false;
    QString result;
    for (triggers.MoveFirst(); !triggers.IsEof(); triggers.MoveNext()) {
        QString statement;
        triggers.GetFieldString(QStringLiteral("SQLText"), statement);
        if (statement.contains(u'?')) {
            if (!parsed) {
                values = RowDocumentValues(request.XmlData);
                parsed = true;
            }
            QString word;
            if (!FillParamWords(statement, u'?', DocumentLookup(values), ParamTarget::Sql, &word) && refused
                && refused->isEmpty())
                *refused = word;
        }
        result += result.isEmpty() ? statement : kSeparator + statement;
    }
    ReplaceIdentityWords(result);
    return result;
}

void FillRowWords(QString &text, CADORecordset *row, QString *refused)
{
    if (!row || !row->IsOpen() || row->GetRecordCount() <= 0 || !text.contains(u'~'))
        return;
    QString word;
    if (!FillParamWords(text, u'~', RecordLookup(*row), ParamTarget::Sql, &word) && refused && refused->isEmpty())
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
    const auto gather = [&](int moment, bool rowWords) {
        QString text = GatherTriggerStatements(request, triggers, moment, refused);
        if (rowWords && hasRowWords(text))
            FillRowWords(text, row, refused);
        return text;
    };
    switch (request.Command) {
    case 3:
        set.BeforeSave = gather(TriggerMoment::BeforeSave, false);
        set.AfterSave = gather(TriggerMoment::AfterSave, true);
        set.BeforeOperation = gather(TriggerMoment::BeforeInsert, false);
        set.AfterOperation = gather(TriggerMoment::AfterInsert, true);
        break;
    case 4:
        set.BeforeSave = gather(TriggerMoment::BeforeSave, false);
        set.AfterSave = gather(TriggerMoment::AfterSave, false);
        set.BeforeOperation = gather(TriggerMoment::BeforeUpdate, true);
        set.AfterOperation = gather(TriggerMoment::AfterUpdate, true);
        break;
    case 5:
        set.BeforeOperation = gather(TriggerMoment::BeforeDelete, true);
        set.AfterOperation = gather(TriggerMoment::AfterDelete, true);
        break;
    default:
        break;
    }
    if (rules)
        ForgetRuleRowsTouchedBy(rules, {set.BeforeSave, set.AfterSave, set.BeforeOperation, set.AfterOperation});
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
        if (!FillParamWords(statement, u'?', RecordLookup(detailRow), ParamTarget::Sql, &word)) {
            ReportRefusedParam(word, statement);
            return false;
        }
        (moment == TriggerMoment::BeforeDelete ? beforeDelete : afterDelete) = statement;
    }
    return true;
}

namespace {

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
