#include "data/eval_java_script.h"

#include "core/request_environment.h"
#include "data/debug_message_sink.h"
#include "platform/script_engine.h"

namespace {

// An engine belongs to the thread that made it: each thread that evaluates
// (the user interface, a report fill) gets its own on first use.
platform::ScriptEngine &threadEngine()
{
    thread_local platform::ScriptEngine engine;
    return engine;
}

thread_local ScriptEvaluator t_evaluator;

} // namespace

namespace {

platform::ScriptResult evaluate(const QString &expression)
{
    const bool debugging = DebugFlag() != 0;
    if (debugging)
        SendDebugMessage(QStringLiteral("JavaScript语句:") + expression);
    const platform::ScriptResult result = t_evaluator ? t_evaluator(expression) : threadEngine().evaluate(expression);
    if (debugging) {
        SendDebugMessage(QStringLiteral("JavaScript结果:") + result.text);
        if (!result.ok)
            SendDebugMessage(result.error);
    }
    return result;
}

} // namespace

QString EvalJavaScript(const QString &expression)
{
    return evaluate(expression).text;
}

bool TryEvalJavaScript(const QString &expression, QString *text)
{
    const platform::ScriptResult result = evaluate(expression);
    *text = result.text;
    if (!result.ok && DebugFlag() == 0)
        SendDebugMessage(QStringLiteral("JavaScript错误:") + result.error + QStringLiteral("\r\n") + expression);
    return result.ok;
}

void SetThreadScriptEvaluator(ScriptEvaluator evaluator)
{
    t_evaluator = std::move(evaluator);
}
