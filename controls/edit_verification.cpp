#include "controls/edit_ch.h"

#include "core/get_data.h"
#include "core/reply_status.h"
#include "core/request_command.h"
#include "core/request_submission.h"
#include "core/send_data.h"
#include "data/eval_java_script.h"
#include "platform/message_box.h"

namespace {

// The conditions on the rule's result under which the value passes.
enum : int { PassOnZero = 0, PassOnNonZero = 1, PassOnNoRow = 2, PassOnRow = 3 };

} // namespace

bool CEditCh::Verify()
{
    if (VerifyRegulation.isEmpty())
        return true;
    bool passes = true;
    if (ExeEngine == EngineJScript) {
        const QString result = EvalJavaScript(VerifyRegulation);
        if (TipCondition == PassOnZero)
            passes = result == QLatin1String("0");
        else if (TipCondition == PassOnNonZero)
            passes = result != QLatin1String("0");
    } else if (ExeEngine == EngineSql) {
        // A rule that cannot be run refuses the value; it never lets it pass
        // unchecked. The request layer has shown a failure that came with the
        // database's words; any other failure is told here.
        CGetData reply;
        CSendData request;
        request.Command = RequestCommand::Query;
        request.SqlText = VerifyRegulation;
        request.Number3 = 1; // one row is all the rule reads
        const bool answered = SubmitRequest(reply, request) != 0;
        if (!answered || reply.Status != ReplyStatus::Succeeded) {
            if (!answered)
                platform::messageBox(this, ReplyStatusText(ReplyStatus::Failed), QStringLiteral("警告"));
            else if (reply.Status != ReplyStatus::Failed || reply.Message.isEmpty())
                platform::messageBox(this, reply.Message.isEmpty() ? ReplyStatusText(reply.Status) : reply.Message,
                                     QStringLiteral("警告"));
            return false;
        }
        passes = SqlRulePasses(reply.ResultXml);
    }
    if (passes)
        return true;
    platform::messageBox(this, TipContents, QStringLiteral("提示"));
    return AfterTip != 0;
}

bool CEditCh::SqlRulePasses(const QString &resultXml) const
{
    // The first column names the value; the first row gives it.
    const QStringList values = FirstColumnValues(resultXml);
    const bool found = !values.isEmpty();
    const QString value = found ? values.first() : QString();
    switch (TipCondition) {
    case PassOnZero:
        return value == QLatin1String("0");
    case PassOnNonZero:
        return value != QLatin1String("0");
    case PassOnNoRow:
        return !found;
    case PassOnRow:
        return found;
    default:
        return true;
    }
}
