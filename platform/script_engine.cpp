#include "platform/script_engine.h"

#include "platform/script_realm.h"
#include "platform/script_text_traits.h"

#include <QJSEngine>
#include <QJSValue>
#include <QDateTime>
#include <QLocale>
#include <QStringList>

#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform {

namespace {

QString numberText(double v)
{
    if (std::isnan(v))
        return QStringLiteral("NaN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // The script control hands a whole number that fits 32 bits over as an
    // integer, any other number as a double, which is shown with six decimals.
    if (v == std::trunc(v) && v >= -2147483648.0 && v <= 2147483647.0)
        return QString::number(static_cast<qint64>(v));
    return QString::asprintf("%f", v);
}

QString valueText(const QJSValue &value)
{
    if (value.isUndefined() || value.isNull())
        return QString();
    if (value.isBool())
        return value.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    if (value.isNumber())
        return numberText(value.toNumber());
    // A date as weekday, month, day and year, by names that do not depend on the
    // user's locale.
    if (value.isDate())
        return QLocale::c().toString(value.toDateTime().toLocalTime(), QStringLiteral("dddd,MMMM,dd,yyyy"));
    return value.toString();
}

} // namespace

// The watchdog waits for the deadline of the evaluation that is armed and
// interrupts the engine when it passes; disarming happens under the same lock,
// so an interruption never lands after the evaluation has ended. Only a
// watchdog that waits for no deadline is woken: one that waits for an earlier
// deadline finds the new one when it wakes, so evaluations in a row cost no
// wake-up each.
struct ScriptEngine::Private {
    explicit Private(std::chrono::milliseconds limit)
        : limit(limit)
    {
        watchdog = std::thread([this] { watch(); });
    }
    ~Private()
    {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        watchdog.join();
    }

    void arm(QJSEngine *engine)
    {
        {
            std::lock_guard lock(mutex);
            running = engine;
            deadline = std::chrono::steady_clock::now() + limit;
            armed = true;
            fired = false;
            if (!idle)
                return;
        }
        wake.notify_all();
    }

    // True when the watchdog interrupted the evaluation.
    bool disarm()
    {
        std::lock_guard lock(mutex);
        armed = false;
        running = nullptr;
        return fired;
    }

    void watch()
    {
        std::unique_lock lock(mutex);
        while (!stopping) {
            if (!armed) {
                idle = true;
                wake.wait(lock);
                idle = false;
                continue;
            }
            if (wake.wait_until(lock, deadline) == std::cv_status::timeout && armed
                && std::chrono::steady_clock::now() >= deadline) {
                running->setInterrupted(true);
                fired = true;
                armed = false;
            }
        }
    }

    // The thread's engines, made on first use and made again when a program left
    // one unfit.
    std::unique_ptr<ScriptRealm> closed;
    std::unique_ptr<ScriptRealm> open;
    QJSEngine *running = nullptr;
    const std::chrono::milliseconds limit;
    std::mutex mutex;
    std::condition_variable wake;
    std::chrono::steady_clock::time_point deadline;
    bool armed = false;
    bool fired = false;
    bool stopping = false;
    bool idle = false;
    std::thread watchdog;
};

ScriptEngine::ScriptEngine(std::chrono::milliseconds timeLimit)
    : d(std::make_unique<Private>(timeLimit))
{
}

ScriptEngine::~ScriptEngine() = default;

std::chrono::milliseconds ScriptEngine::timeLimit() const
{
    return d->limit;
}

ScriptResult ScriptEngine::evaluate(const QString &program)
{
    // Every evaluation starts afresh, as with the script control, which made an
    // engine for each. The thread's shared engines cannot be changed by a program
    // beyond what they bring back before each one (ScriptRealm). A program that
    // changes a built-in object or assigns a name of the global object by its
    // text gets an engine of its own, where the change holds for the rest of the
    // program; it takes far longer to make.
    const ScriptTextTraits traits = ReadScriptText(program);
    // Most programs assign no undeclared name and share a closed engine, which
    // needs no looking over; the others share an open one.
    const ScriptRealm::Kind kind = traits.globalNames.isEmpty() ? ScriptRealm::Kind::Closed : ScriptRealm::Kind::Open;
    std::unique_ptr<ScriptRealm> &shared = kind == ScriptRealm::Kind::Closed ? d->closed : d->open;
    bool ownEngine = traits.changesObjects;
    if (!ownEngine) {
        if (!shared)
            shared = std::make_unique<ScriptRealm>(kind);
        for (const QString &name : traits.globalNames)
            ownEngine = ownEngine || shared->IsGlobalName(name);
    }
    std::unique_ptr<QJSEngine> own;
    bool thrown = false;
    QJSValue value;
    QJSEngine *engine = nullptr;
    if (ownEngine) {
        own = std::make_unique<QJSEngine>();
        engine = own.get();
        d->arm(engine);
        value = RunScript(*engine, program, &thrown);
    } else {
        d->arm(&shared->engine());
        if (!shared->Settle()) {
            d->disarm();
            shared = std::make_unique<ScriptRealm>(kind);
            d->arm(&shared->engine());
        }
        engine = &shared->engine();
        value = shared->Run(program, traits.declares, &thrown);
    }
    const bool interrupted = d->disarm();
    engine->setInterrupted(false);

    ScriptResult result;
    if (interrupted) {
        result.error = QStringLiteral("脚本运行超过%1毫秒,已停止。").arg(d->limit.count());
        return result;
    }
    if (thrown) {
        result.error = value.toString();
        return result;
    }
    result.ok = true;
    result.text = valueText(value);
    return result;
}

} // namespace platform
