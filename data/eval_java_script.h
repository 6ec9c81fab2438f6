#pragma once

#include <QString>

// The value of a JavaScript expression as text, the way the script control
// shows it ("-1" for true). Empty when the engine cannot evaluate it (a syntax
// error, an exception, the time limit). While debugging is on, the expression
// and the result go to the debug window. Callers put values into the
// expression escaped for where they stand (ReplaceParamWord).
QString EvalJavaScript(const QString &expression);
