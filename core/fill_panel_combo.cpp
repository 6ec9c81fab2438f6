/*
 * Refills a combo box with the panels under a model node, queried from the server. The entry text
 * is name, "-" and id.
 */
#include "core/fill_panel_combo.h"

#include "core/get_data.h"
#include "core/reply_status.h"
#include "core/request_command.h"
#include "core/request_submission.h"
#include "core/result_rows.h"
#include "core/send_data.h"

#include <QComboBox>

void FillPanelCombo(QComboBox *combo, int nodeId)
{
    if (!combo)
        return;
    // The empty entry goes in first, so a failed request or unreadable reply leaves only it.
    combo->clear();
    combo->addItem(QString());
    CSendData request;
    request.Command = RequestCommand::Query;
    // nodeId is formatted as an integer with %d, so nothing but digits and a sign enter the SQL
    // text.
    request.SqlText = QString::asprintf("select ID,NodeName from Model where NodeType=3 and ParentID=%d", nodeId);
    CGetData reply;
    QList<ResultRow> rows;
    if (!SubmitRequest(reply, request) || reply.Status != ReplyStatus::Succeeded
        || !ReadResultRows(reply.ResultXml, &rows))
        return;
    for (const ResultRow &row : rows) {
        const QString id = row.value(QStringLiteral("ID"));
        const QString name = row.value(QStringLiteral("NODENAME"));
        if (!id.isEmpty() && !name.isEmpty())
            combo->addItem(name + u'-' + id);
    }
}
