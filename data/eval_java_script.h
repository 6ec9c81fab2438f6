#pragma once

#include "platform/script_engine.h"

#include <QString>

#include <functional>

// The value of a JavaScript expression as text, the way the script control
// shows it ("-1" for true). Empty when the engine cannot evaluate it (a syntax
// error, an exception, the time limit). While debugging is on, the expression
// and the result go to the debug window. Callers put values into the
// expression escaped for where they stand (ReplaceParamWord).
QString EvalJavaScript(const QString &expression);

// The same, telling a failed evaluation (a syntax error, an exception, the time
// limit) from an empty value: false then, with the reason in the debug window,
// so that the action that asked can stop there.
bool TryEvalJavaScript(const QString &expression, QString *text);

// Where the calling thread's evaluations go instead of its own engine: the
// application server evaluates in a separate process whose memory is bounded.
// An empty evaluator gives the thread its own engine back.
using ScriptEvaluator = std::function<platform::ScriptResult(const QString &program)>;
void SetThreadScriptEvaluator(ScriptEvaluator evaluator);
