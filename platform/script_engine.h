#pragma once

#include <QString>

#include <chrono>
#include <memory>

namespace platform {

// What one evaluation gave: the value as the script control shows it as text,
// or the reason there is none.
struct ScriptResult {
    bool ok = false;
    QString text;
    QString error; // a syntax error, an exception, or the time limit
};

// A JavaScript engine for expressions that designers store (conditions,
// formulas), with a time limit on every evaluation: a watchdog interrupts a
// script that runs too long. The engine belongs to the thread that created it
// and must be used only there.
class ScriptEngine {
public:
    explicit ScriptEngine(std::chrono::milliseconds timeLimit = std::chrono::seconds(5));
    ~ScriptEngine();
    ScriptEngine(const ScriptEngine &) = delete;
    ScriptEngine &operator=(const ScriptEngine &) = delete;

    // Values as texts the way the script control converts them: true "-1",
    // false "0", whole numbers of 32 bits without a point, other numbers with six
    // decimals ("%f"), dates as "weekday,month,day,year", undefined and null as
    // empty texts.
    ScriptResult evaluate(const QString &program);

    std::chrono::milliseconds timeLimit() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform
