/*
 * Writes and reads trigger and SQL-calculation rule rows through the request layer. SaveRuleRow
 * checks the required columns, packs them into an XML document, attaches the owner's design-read
 * document, and submits one insert or update. LoadTriggerList reads a control's triggers with a
 * query whose node id is parsed as a number and whose control name is quoted.
 */
#include "designer/rule_storage.h"

#include "core/control_renames.h"
#include "core/get_data.h"
#include "core/request_command.h"
#include "core/request_submission.h"
#include "core/result_rows.h"
#include "core/send_data.h"
#include "core/sql_literal.h"
#include "core/xml_stream_writer.h"
#include "shell/shell_requests.h"

#include <QPointer>
#include <QTreeWidget>

namespace {

// Key becomes the KEY attribute of one ITEM element; a required column with an empty value stops
// the write.
struct RuleColumn {
    const char *Key;
    QString Value;
    bool Required;
};

// Inserts (key below 0) or updates one rule row; the values travel in the write
// document and are bound by the executing side.
int SaveRuleRow(int key, const QString &table, const QList<RuleColumn> &columns, const RulesOwner &owner)
{
    // Validation runs before the request is built, so a missing value sends nothing.
    for (const RuleColumn &column : columns)
        if (column.Required && column.Value.isEmpty())
            return -1;
    XmlStreamWriter document(QStringLiteral("Contents"));
    for (const RuleColumn &column : columns)
        document.AddElement(QStringLiteral("ITEM"), column.Value, QStringLiteral("KEY"), QString::fromLatin1(column.Key));
    CSendData request;
    // An insert still sends its negative key as KeyValue, for example "-1".
    request.Command = key < 0 ? 3 : 4;
    request.TableName = table;
    request.KeyField = QStringLiteral("AutoID");
    request.KeyValue = QString::number(key);
    request.XmlData = document.Finish();
    // Text14 is empty when the owner has no stamp or a non-numeric node id.
    request.Text14 = owner.DesignReadDocument();
    CGetData reply;
    // Anything other than status 1 counts as a failure.
    if (!SubmitRequest(reply, request) || reply.Status != 1)
        return -1;
    if (key >= 0)
        return key;
    bool ok = false;
    // A reply key that does not parse as a number, after trimming, gives -1.
    const int newKey = reply.NewKey.trimmed().toInt(&ok);
    return ok ? newKey : -1;
}

} // namespace

QString RulesOwner::DesignReadDocument() const
{
    bool isNumber = false;
    // The node id is trimmed and must parse whole, so " 42 " gives 42, while text that is not a
    // number gives an empty document.
    const qint64 node = NodeId.trimmed().toLongLong(&isNumber);
    if (!DesignStamp || !isNumber)
        return QString();
    return DesignRead{node, *DesignStamp}.ToDocument();
}

int SaveTrigger(int key, const RulesOwner &owner, const QString &name, const QString &moment, const QString &sqlText)
{
    // ID, CTRLNAME, SQLTEXT and STIME are required; NAME may be empty.
    return SaveRuleRow(key, QStringLiteral("TheTrigger"),
                       {{"ID", owner.NodeId, true},
                        {"CTRLNAME", owner.ControlName, true},
                        {"NAME", name, false},
                        {"SQLTEXT", sqlText, true},
                        {"STIME", moment, true}},
                       owner);
}

int SaveSqlCalculation(int key, const RulesOwner &owner, const QString &name, const QString &moment,
                       const QString &command, const QString &shift, const QString &result)
{
    return SaveRuleRow(key, QStringLiteral("SqlCal"),
                       {{"ID", owner.NodeId, true},
                        {"CtrlName", owner.ControlName, true},
                        {"Name", name, false},
                        {"Command", command, true},
                        {"STime", moment, true},
                        {"Result", result, true},
                        {"Shift", shift, true}},
                       owner);
}

bool DeleteRule(const QString &table, qint64 key, const RulesOwner &owner)
{
    CSendData request;
    // A delete carries only the key and the design-read document, with no XML row data.
    request.Command = RequestCommand::DeleteRow;
    request.TableName = table;
    request.KeyField = QStringLiteral("AutoID");
    request.KeyValue = QString::number(key);
    request.Text14 = owner.DesignReadDocument();
    CGetData reply;
    return SubmitChecked(request, reply);
}

void LoadTriggerList(QTreeWidget *list, const QString &nodeId, const QString &controlName)
{
    if (!list || nodeId.isEmpty() || controlName.isEmpty())
        return;
    // The list is cleared only after the first checks pass; it then stays empty if the node id
    // does not parse or the query fails.
    list->clear();
    // The node id stands in the statement only as a number, the name only as one
    // quoted literal.
    bool isNumber = false;
    const qint64 node = nodeId.trimmed().toLongLong(&isNumber);
    if (!isNumber)
        return;
    QList<ResultRow> rows;
    if (!QueryRows(QStringLiteral("select AutoID,Name,STime,SQLText from TheTrigger where ID=%1 and CtrlName=%2")
                       .arg(node)
                       .arg(SqlQuoted(controlName)),
                   &rows))
        return;
    for (const ResultRow &row : rows) {
        auto *item = new QTreeWidgetItem(list);
        // The result row's values are read under upper-case column names.
        item->setText(0, row.value(QStringLiteral("AUTOID")));
        item->setText(1, row.value(QStringLiteral("NAME")));
        item->setText(2, row.value(QStringLiteral("STIME")));
        item->setText(3, row.value(QStringLiteral("SQLTEXT")));
    }
}
