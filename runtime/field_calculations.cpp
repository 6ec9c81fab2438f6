// Field calculations on demand: code 17 runs the calculation of one result
// control, code 18 every calculation that takes the named control as a parameter.
// A calculation is a script expression, an SQL query (its first value is the
// result) or a marker text; "?name" in it stands for a control's value.
#include "runtime/panel_host.h"

#include "core/get_data.h"
#include "core/param_substitution.h"
#include "core/reply_status.h"
#include "core/request_command.h"
#include "core/request_submission.h"
#include "core/result_rows.h"
#include "core/send_data.h"
#include "core/split_head.h"
#include "core/word_substitution.h"
#include "core/xml_doc.h"
#include "data/debug_message_sink.h"
#include "data/eval_java_script.h"

#include <QStringList>

namespace {

// How a command puts the values into its formulas.
enum class Placement {
    PlainText, // every occurrence of the parameter, also inside a longer one (code 17)
    WholeWord, // only where it stands as a word (code 18)
};

// One calculation of the list.
struct Calculation {
    QString Result;
    int Engine = CALC_SCRIPT;
    QString Formula;
};

// The calculation under the list's current child; "ENGINE" as a decimal integer,
// 0 when missing or not a number.
Calculation CurrentCalculation(const CXmlDoc &list)
{
    Calculation calculation;
    calculation.Result = list.GetChildAttribute(QStringLiteral("RESULT"));
    calculation.Engine = list.GetChildAttribute(QStringLiteral("ENGINE")).trimmed().toInt();
    calculation.Formula = list.GetChildText();
    return calculation;
}

} // namespace

bool PanelHost::QueryFirstValue(const QString &sql, QString *value, bool identityFilled)
{
    CSendData request;
    request.Command = RequestCommand::Query;
    request.SqlText = sql;
    request.IdentityFilled = identityFilled;
    request.Number3 = 1; // one row is all a calculation reads
    CGetData reply;
    if (!SubmitRequest(reply, request) || reply.Status != ReplyStatus::Succeeded)
        return false;
    QStringList values;
    if (!ReadFirstColumnValues(reply.ResultXml, &values) || values.isEmpty())
        return false;
    *value = values.first();
    return true;
}

void PanelHost::EvaluateCalculation(const QString &result, int engine, const QString &formula, bool identityFilled)
{
    switch (engine) {
    case CALC_SCRIPT:
        // A script that fails gives the empty text, which is written all the same.
        SetControlValue(result, EvalJavaScript(formula));
        break;
    case CALC_SQL: {
        QString value;
        if (QueryFirstValue(formula, &value, identityFilled))
            SetControlValue(result, value);
        break;
    }
    case CALC_MARKERS:
        EvaluateFormulaMacros(result, formula);
        break;
    default:
        break;
    }
}

namespace {

// Fills the parameters of a script or SQL formula with the values of the controls
// they name. False stops the command: a control without a value (silently), or a
// "?" of the formula left over, with a debug text (a value that cannot stand where
// its parameter is leaves its "?"; a "?" inside a value is the user's own). A
// statement takes the login's words in the same pass: a value's own "CurUser()"
// is its text.
bool PrepareFormula(PanelHost &host, QString &formula, int engine, Placement placement)
{
    const ParamTarget target = engine == CALC_SQL ? ParamTarget::Sql : ParamTarget::Script;
    bool emptyValue = false;
    const ParamFill fill = FillParams(
        formula, target,
        [&](const QString &name) -> std::optional<QString> {
            if (!host.IsControlName(name))
                return std::nullopt;
            const QString value = host.GetControlValue(name);
            emptyValue = emptyValue || value.isEmpty();
            return value;
        },
        {.plain = placement == Placement::PlainText, .unanswered = std::nullopt, .identity = target == ParamTarget::Sql});
    // A name that no control bears has no value either.
    if (emptyValue || !fill.unanswered.isEmpty())
        return false;
    if (!fill.complete) {
        SendDebugMessage(QStringLiteral("参数不全:") + formula);
        return false;
    }
    return true;
}

// Runs one calculation: the parameters of scripts and queries filled first, marker
// texts as they are. False when its parameters stopped it.
bool RunCalculation(PanelHost &host, Calculation calculation, Placement placement)
{
    if ((calculation.Engine == CALC_SCRIPT || calculation.Engine == CALC_SQL)
        && !PrepareFormula(host, calculation.Formula, calculation.Engine, placement))
        return false;
    host.EvaluateCalculation(calculation.Result, calculation.Engine, calculation.Formula,
                             calculation.Engine == CALC_SQL);
    return true;
}

} // namespace

LRESULT PanelHost::CalculateFormulaByName(const QString &name)
{
    CXmlDoc list;
    if (!list.SetDocText(FieldCalText) || !list.FindElement())
        return 1;
    while (list.FindChildElement(QStringLiteral("ITEM"))) {
        if (list.GetChildAttribute(QStringLiteral("RESULT")) != name)
            continue;
        return RunCalculation(*this, CurrentCalculation(list), Placement::PlainText) ? 1 : 0;
    }
    return 1;
}

LRESULT PanelHost::CalculateFormulasByParam(const QString &name)
{
    CXmlDoc list;
    if (!list.SetDocText(FieldCalText) || !list.FindElement())
        return 1;
    while (list.FindChildElement(QStringLiteral("ITEM"))) {
        const Calculation calculation = CurrentCalculation(list);
        // Any whole-word use of the parameter counts, also after a longer name
        // that begins with it ("?ab+?a" uses a).
        if (!CollectParamNames(calculation.Formula).split(u';').contains(name))
            continue;
        if (!RunCalculation(*this, calculation, Placement::WholeWord))
            return 0;
    }
    return 1;
}
