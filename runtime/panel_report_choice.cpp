#include "runtime/panel_report_choice.h"

#include "core/get_data.h"
#include "core/request_command.h"
#include "core/request_submission.h"
#include "core/split_head.h"
#include "core/status_text.h"
#include "core/word_substitution.h"
#include "core/xml_doc.h"
#include "platform/message_box.h"
#include "runtime/control_command.h"
#include "runtime/panel_host.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

namespace {

// The row and attach list controls of the report in the reports document.
void findReportLists(const QString &document, const QString &reportId, QString *rowList, QString *attachLists)
{
    CXmlDoc doc;
    if (document.isEmpty() || !doc.SetDocText(document) || !doc.FindElement())
        return;
    while (doc.FindChildElement(QStringLiteral("ROW"))) {
        if (doc.GetChildText() != reportId)
            continue;
        *rowList = doc.GetChildAttribute(QStringLiteral("ROWLISTCTRL"));
        *attachLists = doc.GetChildAttribute(QStringLiteral("ATTACHLISTCTRL"));
        return;
    }
}

// The list description a control gives by code 43: its elements by name,
// present ones only; false when the control does not answer or the answer
// does not parse.
bool describeList(PanelHost &host, const QString &control, QHash<QString, QString> *elements)
{
    ControlCommandRecord record;
    record.target = control;
    SendDataChange(host.HostWindow(), CMD_QUERY_SOURCE, &record);
    CXmlDoc doc;
    if (record.value.isEmpty() || !doc.SetDocText(record.value) || !doc.FindElement())
        return false;
    for (const char *name : {"SQL", "FILTER", "DATALIST", "DATAKEY", "DATAKEYVAL", "RELATION", "CONDITION", "VALUES"}) {
        doc.ResetChildPos();
        if (doc.FindChildElement(QLatin1String(name)))
            elements->insert(QLatin1String(name), doc.GetChildText());
    }
    return true;
}

} // namespace

bool AppendReportMenu(int nodeId, QMenu &menu, QString *reportsDocument)
{
    CSendData request;
    request.Command = RequestCommand::ReportNodesUnder;
    request.Number1 = nodeId;
    CGetData reply;
    if (!SubmitRequest(reply, request) || reply.Status != 1)
        return false;
    *reportsDocument = reply.ResultXml;
    CXmlDoc doc;
    if (!doc.SetDocText(reply.ResultXml) || !doc.FindElement())
        return false;
    bool any = false;
    while (doc.FindChildElement(QStringLiteral("ROW"))) {
        any = true;
        const QString id = doc.GetChildText();
        const QString name = doc.GetChildAttribute(QStringLiteral("NODENAME"));
        if (id.isEmpty() || name.isEmpty())
            continue;
        QAction *action = menu.addAction(name);
        action->setData(id.toInt());
    }
    return any;
}

CSendData BuildPanelReportRequest(PanelHost &host, const QString &reportId, QString reportsDocument)
{
    if (reportsDocument.isEmpty()) {
        SetStatusText(0, QStringLiteral("正在请求报表结构..."));
        CSendData structure;
        structure.Command = RequestCommand::ReportNode;
        structure.Number1 = reportId.toInt();
        CGetData reply;
        CXmlDoc check;
        if (SubmitRequest(reply, structure) && reply.Status == 1 && check.SetDocText(reply.ResultXml))
            reportsDocument = reply.ResultXml;
    }
    SetStatusText(0, QStringLiteral("正在处理报表..."));
    QString rowList, attachLists;
    findReportLists(reportsDocument, reportId, &rowList, &attachLists);

    CSendData request;
    request.Command = RequestCommand::FillReport;
    request.Number1 = reportId.toInt();
    QHash<QString, QString> row;
    if (!rowList.isEmpty() && describeList(host, rowList, &row)) {
        // The rows themselves: a detail grid's query with its filter condition.
        const QString condition = row.value(QStringLiteral("CONDITION"));
        request.Text10 = condition.isEmpty() ? row.value(QStringLiteral("SQL"))
                                             : ReplaceFilterMacro(row.value(QStringLiteral("SQL")), condition);
        request.Text16 = row.value(QStringLiteral("FILTER"));
        // A grid's master values that went beside its query: its rows are theirs.
        request.Text14 = row.value(QStringLiteral("VALUES"));
        request.Text6 = row.value(QStringLiteral("DATALIST"));
        request.Text7 = row.value(QStringLiteral("DATAKEY"));
        request.Text8 = row.value(QStringLiteral("DATAKEYVAL"));
        request.Text12 = row.value(QStringLiteral("RELATION"));
    }
    // Each element of the attach lists is joined with "$" over the lists that give
    // it, each whole: a statement may hold a "$" of its own ('US$').
    const char *const joined[] = {"SQL", "DATALIST", "DATAKEY", "DATAKEYVAL", "RELATION"};
    QHash<QString, QStringList> accumulated;
    // A detail grid's filter condition, kept apart from its query so that the
    // fill puts it in only after it has filled the query's words (one per query,
    // empty where a list has none).
    QStringList conditions;
    bool anyCondition = false;
    for (QString rest = attachLists; !rest.isEmpty();) {
        const QString name = SplitHead(rest, QStringLiteral(";"));
        QHash<QString, QString> list;
        if (name.isEmpty() || !describeList(host, name, &list))
            continue;
        if (list.contains(QStringLiteral("SQL"))) {
            conditions << list.value(QStringLiteral("CONDITION"));
            anyCondition = anyCondition || !conditions.last().isEmpty();
        }
        for (const char *element : joined) {
            const QString key = QLatin1String(element);
            if (list.contains(key))
                accumulated[key].append(list.value(key));
        }
    }
    const auto joinedList = [&accumulated](const char *element) {
        return JoinWholeValues(accumulated.value(QLatin1String(element)), QStringLiteral("$"));
    };
    request.SqlText = joinedList("SQL");
    request.TableName = joinedList("DATALIST");
    request.KeyField = joinedList("DATAKEY");
    request.KeyValue = joinedList("DATAKEYVAL");
    request.Text17 = joinedList("RELATION");
    if (anyCondition)
        request.Text13 = JoinWholeValues(conditions, QStringLiteral("$"));
    return request;
}

bool ChoosePanelReport(PanelHost &host, const QString &reportId, const PanelReportRunner &run)
{
    QString id = reportId, document;
    if (id.isEmpty()) {
        QMenu menu(host.HostWindow());
        // Report nodes that all lack a name give an empty menu, and nothing is said.
        if (!AppendReportMenu(host.NodeID, menu, &document)) {
            platform::messageBox(host.HostWindow(), QStringLiteral("当前对话框下无报表可显示"), QStringLiteral("警告"),
                                 platform::MB_OK);
            return false;
        }
        const QAction *chosen = menu.exec(QCursor::pos());
        if (!chosen)
            return false;
        id = QString::number(chosen->data().toInt());
    }
    run(host.HostWindow(), BuildPanelReportRequest(host, id, document));
    return true;
}
