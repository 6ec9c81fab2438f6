#pragma once

#include <QJSEngine>
#include <QJSManagedValue>
#include <QJSValue>
#include <QString>

namespace platform {

// The engine that the programs of a thread share, each starting afresh: a program
// runs as the body of a function, so what it declares ("var total", "function f",
// "let q") is gone when it ends, and before it runs the global object's
// variables are brought back to what they were when the engine was made
// ("Math = {}" undone). Built-in objects themselves are not watched; programs
// that may change them (ReadScriptText) run in an engine of their own.
class ScriptRealm {
public:
    ScriptRealm();

    QJSEngine &engine() { return engine_; }

    // Brings the global variables back (with `namesChanged`, when the last
    // program may have assigned one) and the last match that RegExp tells (with
    // `regExpState`). False when that cannot be done (a program changed the
    // global object's prototype or made a variable unchangeable), and once
    // kDeletionsPerEngine variables that programs made by assigning undeclared
    // names were deleted again: the engine keeps some memory for each for good.
    // The engine is then no longer fit for the next program.
    bool Restore(bool namesChanged, bool regExpState);
    static constexpr int kDeletionsPerEngine = 1000;

    // A program that declares nothing (ReadScriptText) runs as global code, which
    // is quicker. `thrown` tells an exception, which is the value then.
    QJSValue Run(const QString &program, bool declares, bool *thrown);

private:
    QJSEngine engine_;
    QJSValue restore_;
    QJSManagedValue run_;
    int deleted_ = 0;
};

// A program run as global code, as an engine made for it alone runs it; `thrown`
// tells an exception, which is the value then.
QJSValue RunScript(QJSEngine &engine, const QString &program, bool *thrown);

} // namespace platform
