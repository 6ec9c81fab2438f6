#include "data/workflow_rules.h"

#include "core/sql_literal.h"
#include "core/xml_doc.h"
#include "data/ado_recordset.h"
#include "data/data_service.h"
#include "data/eval_java_script.h"
#include "data/request_rights.h"
#include "data/rule_params.h"
#include "data/rule_rows.h"
#include "data/system_schema.h"

#include <QStringList>

namespace {

QString ruleQuery(const char *columns, const char *table, const QString &nodeId, const QString &controlName,
                  int moment)
{
    if (!IsPlainNumber(nodeId.trimmed()))
        return QString();
    // A rule stored for "保存后" (4) runs after every insert and every update,
    // as the calculations of their "保存后" do.
    const QString moments = moment == 5 || moment == 6 ? QStringLiteral("(STime=%1 or STime=4)").arg(moment)
                                                       : QStringLiteral("STime=%1").arg(moment);
    // One pass: a name's own "%5" is its text.
    return QStringLiteral("select %1 from %2 where ID=%3 and CtrlName='%4' and %5")
        .arg(QLatin1String(columns), QLatin1String(table), nodeId.trimmed(), SqlEscaped(controlName), moments);
}

// The rule rows of one kind for the control and moment (those read before
// when given); false when there are none.
bool openRules(CADORecordset &rules, const QString &sql, std::optional<platform::db::RowSet> *read)
{
    if (sql.isEmpty())
        return false;
    return OpenRuleRows(rules, read, sql) && rules.IsOpen() && rules.GetRecordCount() > 0;
}

// The rows' values filled into a condition or message, in one pass; false when a
// value cannot stand where its word is. *complete (when given) tells whether
// every word of the text was filled; a "?" or "~" inside a value is none.
bool fillRuleText(QString &text, const HeldRow &written, const HeldRow &old, bool hasOld,
                  std::optional<ParamTarget> target, bool *complete = nullptr)
{
    // Without a stored row (an insert) nothing answers a "~" word: it stays as
    // written, unfilled. A "~" no name follows is the text's own, after an insert
    // as after an update.
    const ParamLookup nothingStored = [](const QString &) { return std::optional<HeldValue>(); };
    const QList<ParamSource> sources{{u'?', HeldRowLookup(written)}, {u'~', hasOld ? HeldRowLookup(old) : nothingStored}};
    bool filled = true;
    const bool fitted = FillParamWords(text, sources, target, nullptr, &filled);
    if (complete)
        *complete = filled;
    return fitted;
}

// Sets a node's flag (null clears it); failures leave the flag as it was.
void setFlowFlag(CDataService &service, qint64 node, const std::optional<QString> &flag)
{
    const ServerBookkeeping records;
    const auto &connection = service.m_MainConnection.GetConnection();
    // A flag cleared where none is set writes no row.
    const QString sql = QStringLiteral("Update model set FlowFlag=%1 where ID=%2%3")
                            .arg(connection->placeholder(1), connection->placeholder(2),
                                 flag ? QString() : QStringLiteral(" and FlowFlag is not null"));
    const platform::db::Value value = flag ? platform::db::Value::fromText(*flag) : platform::db::Value::null();
    connection->executeIgnoringFailure(sql, {value, platform::db::Value::fromInteger(node)});
}

QString conditionResult(CDataService &service, int engine, const QString &condition)
{
    if (engine == 0)
        return EvalJavaScript(condition);
    if (engine != 1)
        return QString();
    CADORecordset query(service.m_MainConnection);
    if (!query.OpenQuery(condition) || !query.IsOpen() || query.GetRecordCount() <= 0)
        return QString();
    query.MoveFirst();
    return query.GetFieldTextAt(0, 6, 1);
}

} // namespace

QString WorkflowRulesQuery(const QString &nodeId, const QString &controlName, int moment)
{
    return ruleQuery("Engine,TouchCon,Flow", "WorkFlow", nodeId, controlName, moment);
}

QString SmsRulesQuery(const QString &nodeId, const QString &controlName, int moment)
{
    return ruleQuery("PhoneField,Content", "Msg", nodeId, controlName, moment);
}

void RunWorkflowRules(CDataService &service, const QString &nodeId, const QString &controlName, int moment,
                      const HeldRow &written, const HeldRow &old, const QString &tableName, RuleRows *read)
{
    if (IsSystemTableName(tableName))
        return;
    // Rules and flags are the executor's own statements, whoever saved the row.
    const ExecutorStatements executor;
    CADORecordset rules(service.m_MainConnection);
    if (openRules(rules, WorkflowRulesQuery(nodeId, controlName, moment), read ? &read->Workflow : nullptr)) {
        for (rules.MoveFirst(); !rules.IsEof(); rules.MoveNext()) {
            int engine = -1;
            if (!rules.GetFieldInt(QStringLiteral("Engine"), engine))
                engine = -1;
            QString condition, flow;
            rules.GetFieldString(QStringLiteral("TouchCon"), condition);
            rules.GetFieldString(QStringLiteral("Flow"), flow);
            // A value that would change what the condition does leaves the rule out.
            if (!fillRuleText(condition, written, old, !old.isEmpty(),
                              engine == 0 ? ParamTarget::Script : ParamTarget::Sql))
                continue;
            const QString result = conditionResult(service, engine, condition);
            CXmlDoc branches;
            if (!branches.SetDocText(flow) || !branches.FindElement())
                continue;
            while (branches.FindChildElement(QStringLiteral("ITEM"))) {
                if (branches.GetChildAttribute(QStringLiteral("ConVal")) != result)
                    continue;
                const QString flag = branches.GetChildText();
                for (const QString &piece : branches.GetChildAttribute(QStringLiteral("SwitchNode"))
                                                .split(u';', Qt::SkipEmptyParts)) {
                    bool isNumber = false;
                    const qint64 node = piece.trimmed().toLongLong(&isNumber);
                    if (isNumber)
                        setFlowFlag(service, node, flag);
                }
            }
        }
    }
    rules.Close();
    bool isNumber = false;
    const qint64 own = nodeId.trimmed().toLongLong(&isNumber);
    if (isNumber)
        setFlowFlag(service, own, std::nullopt);
}

void RunSmsRules(CDataService &service, const QString &nodeId, const QString &controlName, int moment,
                 const HeldRow &written, const HeldRow &old, const QString &tableName,
                 std::vector<PendingSms> &pending, RuleRows *read)
{
    if (IsSystemTableName(tableName))
        return;
    const ExecutorStatements own;
    CADORecordset rules(service.m_MainConnection);
    if (!openRules(rules, SmsRulesQuery(nodeId, controlName, moment), read ? &read->Messages : nullptr))
        return;
    // An inserted row has no stored row before it: its numbers are the new ones.
    const HeldRow &numbersFrom = old.isEmpty() ? written : old;
    for (rules.MoveFirst(); !rules.IsEof(); rules.MoveNext()) {
        QString phoneField, content;
        rules.GetFieldString(QStringLiteral("PhoneField"), phoneField);
        rules.GetFieldString(QStringLiteral("Content"), content);
        const QString numbers = phoneField.isEmpty() ? QString() : numbersFrom.value(phoneField.toLower()).PersonText();
        if (numbers.isEmpty())
            continue;
        bool complete = false;
        fillRuleText(content, written, old, !old.isEmpty(), std::nullopt, &complete);
        if (!complete)
            continue;
        pending.push_back({numbers, content});
    }
}
