#include "platform/script_realm.h"

#include <QJSValueList>
#include <QStringList>

namespace platform {

namespace {

// Made once per engine, before any program: what the global object holds then,
// and a function that brings it back, answering how many variables it deleted,
// or -1 when it cannot. A variable a program made by assigning an undeclared
// name is enumerable (built-in ones are not), so Object.keys finds it. The
// helpers are taken before any program could replace them.
constexpr char16_t kRestore[] = uR"JS((function (global) {
    var keys = Object.keys, getPrototype = Object.getPrototypeOf, isExtensible = Object.isExtensible,
        same = Object.is, names = Reflect.ownKeys(global), exec = RegExp.prototype.exec, noMatch = /(?:)/,
        prototype = getPrototype(global), values = [];
    for (var i = 0; i < names.length; ++i)
        values.push(global[names[i]]);
    return function (namesChanged, regExpState) {
        if (regExpState)
            exec.call(noMatch, '');
        if (!namesChanged)
            return 0;
        if (getPrototype(global) !== prototype || !isExtensible(global))
            return -1;
        var added = keys(global);
        for (var i = 0; i < added.length; ++i)
            if (!delete global[added[i]])
                return -1;
        for (var i = 0; i < names.length; ++i) {
            if (!same(global[names[i]], values[i])) {
                global[names[i]] = values[i];
                if (!same(global[names[i]], values[i]))
                    return -1;
            }
        }
        return added.length;
    };
})(this))JS";

// The program as the body of a function without names of its own (a program
// that names "arguments" runs elsewhere): a direct eval keeps its declarations
// in the function, and "this" is the global object as in global code.
constexpr char16_t kRun[] = uR"JS((function () {
    return eval(arguments[0]);
}))JS";

} // namespace

ScriptRealm::ScriptRealm()
{
    restore_ = engine_.evaluate(QString::fromUtf16(kRestore));
    run_ = QJSManagedValue(engine_.evaluate(QString::fromUtf16(kRun)), &engine_);
}

bool ScriptRealm::Restore(bool namesChanged, bool regExpState)
{
    const QJSValue deleted = restore_.call(QJSValueList{namesChanged, regExpState});
    if (!deleted.isNumber() || deleted.toInt() < 0)
        return false;
    deleted_ += deleted.toInt();
    return deleted_ <= kDeletionsPerEngine;
}

QJSValue ScriptRealm::Run(const QString &program, bool declares, bool *thrown)
{
    if (!declares)
        return RunScript(engine_, program, thrown);
    // The call leaves an exception in the engine, a thrown text included.
    const QJSValue value = run_.call(QJSValueList{program});
    if (engine_.hasError()) {
        *thrown = true;
        return engine_.catchError();
    }
    *thrown = value.isError();
    return value;
}

QJSValue RunScript(QJSEngine &engine, const QString &program, bool *thrown)
{
    // A thrown value that is no Error object shows only in the stack trace.
    QStringList stack;
    const QJSValue value = engine.evaluate(program, QString(), 1, &stack);
    *thrown = value.isError() || !stack.isEmpty();
    return value;
}

} // namespace platform
