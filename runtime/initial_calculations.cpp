#include "runtime/panel_host.h"

#include "core/get_data.h"
#include "core/reply_status.h"
#include "core/result_rows.h"
#include "core/request_command.h"
#include "core/request_submission.h"
#include "core/send_data.h"
#include "core/xml_doc.h"
#include "data/debug_message_sink.h"
#include "data/eval_java_script.h"

#include <QStringList>

namespace {

enum : int { EngineScript = 0, EngineSql = 1, EngineMarkers = 2 };

// The first column's value in the first row of a query's result; false without
// columns or rows.
bool FirstCell(const QString &resultXml, QString *value)
{
    QStringList values;
    if (!ReadFirstColumnValues(resultXml, &values) || values.isEmpty())
        return false;
    *value = values.first();
    return true;
}

} // namespace

void PanelHost::RunInitialCalculations()
{
    CXmlDoc list;
    if (InitCalText.isEmpty() || !list.SetDocText(InitCalText) || !list.FindElement())
        return;
    while (list.FindChildElement(QStringLiteral("ITEM"))) {
        // Stored formulas run as they were designed: no values are put into them.
        const QString formula = list.GetChildText();
        const QString result = list.GetChildAttribute(QStringLiteral("RESULT"));
        switch (list.GetChildAttribute(QStringLiteral("ENGINE")).trimmed().toInt()) {
        case EngineScript: {
            QString value;
            if (!TryEvalJavaScript(formula, &value)) {
                SendDebugMessage(QStringLiteral("初始计算出错,后面的计算不再执行:") + formula);
                return;
            }
            SetControlValue(result, value);
            break;
        }
        case EngineSql: {
            CSendData request;
            request.Command = RequestCommand::Query;
            request.SqlText = formula;
            CGetData reply;
            QString value;
            if (SubmitRequest(reply, request) && reply.Status == ReplyStatus::Succeeded
                && FirstCell(reply.ResultXml, &value))
                SetControlValue(result, value);
            break;
        }
        case EngineMarkers:
            SendDebugMessage(QStringLiteral("公式标记尚不可用:") + formula);
            break;
        default:
            break;
        }
    }
}
