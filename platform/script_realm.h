#pragma once

#include <QJSEngine>
#include <QJSManagedValue>
#include <QJSValue>
#include <QSet>
#include <QString>
#include <QStringList>

namespace platform {

// An engine that the programs of a thread share, each starting afresh. What one
// program does to it cannot reach the next, whatever the program's text:
// - when the engine is made, every built-in object (the constructors, their
//   prototypes, their methods, the objects reached from them and the
//   prototypes of iterators and generators) is frozen, and the global object's
//   own names are made unchangeable: a program can neither change nor delete
//   them, nor give them getters;
// - a closed engine's global object is frozen too: programs cannot add names to
//   it, so one that assigns an undeclared name belongs in an open engine;
// - before each program, an open engine's global object is taken as it is:
//   every own name, enumerable or not, symbol-keyed too, and what each is bound
//   to, against what it had when the engine was made, however a program got
//   there (assigned, defined, through a proxy of it; by its text or at run
//   time). Names added are deleted; in either engine the last match that
//   RegExp tells is forgotten. A global object whose prototype was replaced,
//   that was made closed to new names, or that holds a name that cannot be
//   deleted or a binding that differs cannot be brought back: Settle fails and
//   the engine is no longer fit.
// A program runs as the body of a function, so what it declares ("var total",
// "function f", "let q") is gone when it ends. A program that changes a built-in
// object or assigns one of the global object's own names on purpose needs an
// engine of its own, where the change holds for the rest of it; here it would
// be refused.
class ScriptRealm {
public:
    enum class Kind { Closed, Open };
    explicit ScriptRealm(Kind kind);

    QJSEngine &engine() { return engine_; }

    // Brings the global object back to what it was when the engine was made.
    // False when that cannot be done, and once kDeletionsPerEngine names that
    // programs added were deleted again: the engine keeps some memory for each
    // for good. The engine is then no longer fit for the next program.
    bool Settle();
    static constexpr int kDeletionsPerEngine = 1000;

    // The global object's own names when the engine was made ("Math",
    // "parseInt" ...), which no program can change here.
    bool IsGlobalName(const QString &name) const { return globalNames_.contains(name); }

    // A program that declares nothing (ReadScriptText) runs as global code, which
    // is quicker. `thrown` tells an exception, which is the value then.
    QJSValue Run(const QString &program, bool declares, bool *thrown);

private:
    QJSEngine engine_;
    QJSValue settle_;
    QJSManagedValue run_;
    QSet<QString> globalNames_;
    int deleted_ = 0;
};

// A program run as global code, as an engine made for it alone runs it; `thrown`
// tells an exception, which is the value then.
QJSValue RunScript(QJSEngine &engine, const QString &program, bool *thrown);

} // namespace platform
