/*
 * Runs the verification tips stored for an action. CheckTipConditions walks the tip list, and for
 * each item of the current moment EvalTipCondition fills the item's statement with values from the
 * record document. It evaluates the statement as script or as a one-row SQL query, and ShowTip
 * decides from the result whether the tip fires and what the user answers. A false at any step
 * stops the walk and the action.
 */
#include "runtime/check_tip_conditions.h"

#include "core/get_data.h"
#include "core/named_values.h"
#include "core/param_substitution.h"
#include "core/reply_status.h"
#include "core/request_command.h"
#include "core/request_submission.h"
#include "core/send_data.h"
#include "core/word_substitution.h"
#include "core/xml_doc.h"
#include "data/eval_java_script.h"
#include "platform/message_box.h"

#include <QStringList>

namespace {

// These are the TIPCONDITION codes: fire when the result text is exactly "0", when it is anything
// else, when the query found rows, or when it found none.
enum : int { FireOnZero = 0, FireOnNonZero = 1, FireOnRows = 2, FireOnNoRows = 3 };
enum : int { TipQuestion = 0, TipWarning = 1 };

// Only moments 0 to 4 and 9 are checked. For example, moment 5 returns true without the list being
// read.
bool IsCheckedMoment(int moment)
{
    return (moment >= TIP_BEFORE_OPEN && moment <= TIP_BEFORE_DELETE) || moment == TIP_AFTER_BUTTON_CLICK;
}

// The first column of the first row of a result document; "" without a row.
bool FirstValue(const QString &resultXml, QString *value)
{
    CXmlDoc doc;
    if (!doc.SetDocText(resultXml))
        return false;
    // The value is cleared only once the document parses, so a result with no ROW returns true
    // with an empty value, which FireOnNonZero counts as non-zero.
    value->clear();
    if (doc.FindElement() && doc.FindChildElement(QStringLiteral("ROW")) && doc.EnterElement() && doc.FindChildElement())
        *value = doc.GetChildText();
    return true;
}

} // namespace

bool CheckTipConditions(int moment, const QString &tipList, const QString &recordDocument, QWidget *owner)
{
    // The record is checked before the moment, so a malformed record stops even a moment that has
    // no checks.
    if (!recordDocument.isEmpty() && !CXmlDoc(recordDocument).IsWellFormed()) {
        platform::messageBox(nullptr, QStringLiteral("验证时加载Xml数据失败"), QStringLiteral("警告"));
        return false;
    }
    if (!IsCheckedMoment(moment) || tipList.isEmpty())
        return true;
    CXmlDoc list;
    if (!list.SetDocText(tipList) || !list.FindElement())
        return true;
    // Items are visited one at a time, and an item with another TIME is skipped. A TIME that is
    // not a number reads as 0, which is TIP_BEFORE_OPEN.
    while (list.FindChildElement(QStringLiteral("ITEM"))) {
        if (list.GetChildAttribute(QStringLiteral("TIME")).trimmed().toInt() != moment)
            continue;
        // A missing or non-numeric attribute reads as 0. So an item without TIPCONDITION fires on
        // a "0" result, one without TIPTYPE asks a question, and one without ENGINE runs as
        // script.
        const auto number = [&list](const char *attribute) {
            return list.GetChildAttribute(QString::fromLatin1(attribute)).trimmed().toInt();
        };
        if (!EvalTipCondition(list.GetChildText(), number("TIPCONDITION"), number("TIPTYPE"),
                              list.GetChildAttribute(QStringLiteral("TIPCONTENTS")), number("ENGINE"), owner,
                              recordDocument))
            return false;
    }
    return true;
}

bool EvalTipCondition(const QString &statement, int condition, int tipType, const QString &tipText, int engine,
                      QWidget *owner, const QString &recordDocument)
{
    QString text = statement;
    const ParamTarget target = engine == TIP_ENGINE_SQL ? ParamTarget::Sql : ParamTarget::Script;
    // A value refused where its word stands leaves it unfilled; a "?" in a value is
    // the record's own.
    const ParamLookup recordValue = [&recordDocument](const QString &name) -> std::optional<QString> {
        QString value;
        if (!NamedValueOf(recordDocument, name, &value))
            return std::nullopt;
        // Line breaks are removed from each value before it is filled in, so a multi-line field
        // becomes one line in the statement.
        return value.remove(u'\r').remove(u'\n');
    };
    // A statement takes the login's words in the same pass.
    const bool complete = FillParams(text, target, recordValue, {.identity = target == ParamTarget::Sql}).complete;
    if (!complete) {
        platform::messageBox(nullptr, QStringLiteral("参数替换不全,请检查参数设置"), QStringLiteral("警告"));
        return false;
    }
    if (engine == TIP_ENGINE_SCRIPT) {
        // A check that cannot be evaluated stops the action; the reason is in the
        // debug window.
        QString result;
        if (!TryEvalJavaScript(text, &result))
            return false;
        // A script has no rows, so for it FireOnRows never fires and FireOnNoRows always does.
        return ShowTip(condition, false, owner, result, tipType, tipText);
    }
    // An engine other than 0 or 1, or an SQL statement left empty after filling, stops the action
    // without a message; so does a failed or unsuccessful query below.
    if (engine != TIP_ENGINE_SQL || text.isEmpty())
        return false;
    CSendData request;
    request.Command = RequestCommand::Query;
    request.SqlText = text;
    request.IdentityFilled = true;
    request.Number3 = 1; // one row is all a check reads
    CGetData reply;
    if (!SubmitRequest(reply, request) || reply.Status != ReplyStatus::Succeeded)
        return false;
    QString result;
    if (!FirstValue(reply.ResultXml, &result))
        return false;
    // Rows count as found when the reply's Number4 is above 0.
    return ShowTip(condition, reply.Number4 > 0, owner, result, tipType, tipText);
}

bool ShowTip(int condition, bool foundRows, QWidget *owner, const QString &result, int tipType, const QString &tipText)
{
    bool fires = false;
    switch (condition) {
    case FireOnZero:
        // The text is compared exactly, so "0.00" or " 0" counts as non-zero.
        fires = result == QLatin1String("0");
        break;
    case FireOnNonZero:
        fires = result != QLatin1String("0");
        break;
    case FireOnRows:
        fires = foundRows;
        break;
    case FireOnNoRows:
        fires = !foundRows;
        break;
    // An unknown condition never fires, so the check goes on.
    default:
        break;
    }
    if (!fires)
        return true;
    // Answering No stops the action.
    if (tipType == TipQuestion)
        return platform::messageBox(owner, tipText, QStringLiteral("提示"), platform::MB_YESNO) == platform::IDYES;
    if (tipType == TipWarning) {
        platform::messageBox(owner, tipText, QStringLiteral("警告"));
        return false;
    }
    return true;
}
