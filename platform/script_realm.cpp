#include "platform/script_realm.h"

#include <QJSValueList>
#include <QStringList>

namespace platform {

namespace {

// A program that declares names runs as the body of this function, made at the
// top level so that it sees no names but the global ones: a direct eval keeps
// its declarations there, and "this" is the global object.
constexpr char16_t kRun[] = uR"JS(({run() { return eval(arguments[0]); }}).run)JS";

// Called once per engine with the global object, the function above and whether
// the global object is to be closed, before any program; answers the function
// that brings the engine back before each program and the global object's own
// names.
//
// Every name of the global object is made unchangeable and every object reached
// from it frozen, with the objects only instances lead to (the prototypes of
// iterators, generators and async functions). A closed global object is frozen
// as well: then nothing is left that a program could change but RegExp's last
// match (RegExp.$1, lastMatch ...), which is forgotten when there is one. An
// open one may still get names, by any route (assigned, defined through a
// proxy of it, enumerable or not, symbol-keyed), its prototype replaced, or be
// closed to new names: the check before each program takes its own names as
// they are, every one of them, and their values against those it had when
// made, and deletes what was added. It runs no program's code (no getter is
// read), and its helpers are taken before any program could reach them.
constexpr char16_t kPrepare[] = uR"JS((function (global, run, closed) {
    var ownKeys = Reflect.ownKeys, getPrototype = Object.getPrototypeOf, isExtensible = Object.isExtensible,
        describe = Object.getOwnPropertyDescriptor, define = Object.defineProperty, same = Object.is,
        remove = Reflect.deleteProperty, freeze = Object.freeze, exec = RegExp.prototype.exec,
        input = describe(RegExp, 'input'), inputOf = input && input.get, noMatch = /(?:)/,
        prototype = getPrototype(global), names = ownKeys(global), known = new Set(names);

    var seen = new Set(), pending = [];
    function reach(value) {
        if (((typeof value === 'object' && value !== null) || typeof value === 'function') && value !== global
            && !seen.has(value)) {
            seen.add(value);
            pending.push(value);
        }
    }
    for (var i = 0; i < names.length; ++i) {
        var binding = describe(global, names[i]);
        define(global, names[i], 'value' in binding ? {writable: false, configurable: false} : {configurable: false});
        reach(binding.value);
        reach(binding.get);
        reach(binding.set);
    }
    reach(prototype);
    reach(run);
    var samples = [
        function () { return [][Symbol.iterator](); },
        function () { return ''[Symbol.iterator](); },
        function () { return new Map()[Symbol.iterator](); },
        function () { return new Set()[Symbol.iterator](); },
        function () { return arguments; },
        function () { 'use strict'; return arguments; },
        function () { return eval('(function* () {})'); },
        function () { return eval('(function* () {})')(); },
        function () { return eval('(async function () {})'); },
        function () { return eval('(async function* () {})'); },
        function () { return /a/g[Symbol.matchAll]('a'); }
    ];
    for (var i = 0; i < samples.length; ++i) {
        try {
            reach(samples[i]());
        } catch (e) {
        }
    }
    while (pending.length > 0) {
        var object = pending.pop();
        reach(getPrototype(object));
        var own = ownKeys(object);
        for (var j = 0; j < own.length; ++j) {
            var property = describe(object, own[j]);
            if (property) {
                reach(property.value);
                reach(property.get);
                reach(property.set);
            }
        }
        freeze(object);
    }
    seen = pending = samples = null;

    function forgetMatch() {
        if (!inputOf || inputOf.call(RegExp) !== '')
            exec.call(noMatch, '');
        return 0;
    }
    var stringNames = names.filter(function (name) { return typeof name === 'string'; });
    if (closed) {
        freeze(global);
        if (Object.isFrozen(global))
            return {settle: forgetMatch, names: stringNames};
    }
    // A name the engine was made with can be neither deleted nor changed (its
    // value stays what it is now, and it cannot become a getter), so any
    // other is one that a program added, however it did; every one counts,
    // enumerable or not. Reading the values runs no program's code.
    var values = names.map(function (name) { return global[name]; });
    function settle() {
        forgetMatch();
        if (getPrototype(global) !== prototype || !isExtensible(global))
            return -1;
        var now = ownKeys(global), deleted = 0;
        if (now.length !== names.length) {
            for (var i = 0; i < now.length; ++i) {
                if (known.has(now[i]))
                    continue;
                if (!remove(global, now[i]))
                    return -1;
                ++deleted;
            }
            if (ownKeys(global).length !== names.length)
                return -1;
        }
        for (var i = 0; i < names.length; ++i) {
            if (!same(global[names[i]], values[i]))
                return -1;
        }
        return deleted;
    }
    return {settle: settle, names: stringNames};
}))JS";

} // namespace

ScriptRealm::ScriptRealm(Kind kind)
{
    const QJSValue run = engine_.evaluate(QString::fromUtf16(kRun));
    const QJSValue prepared =
        engine_.evaluate(QString::fromUtf16(kPrepare)).call(QJSValueList{engine_.globalObject(), run, kind == Kind::Closed});
    settle_ = prepared.property(QStringLiteral("settle"));
    run_ = QJSManagedValue(run, &engine_);
    const QStringList names = prepared.property(QStringLiteral("names")).toVariant().toStringList();
    globalNames_ = QSet<QString>(names.cbegin(), names.cend());
}

bool ScriptRealm::Settle()
{
    const QJSValue deleted = settle_.call();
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
