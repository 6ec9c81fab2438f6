#include "platform/script_engine.h"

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
// so an interruption never lands after the evaluation has ended.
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

    void arm()
    {
        {
            std::lock_guard lock(mutex);
            deadline = std::chrono::steady_clock::now() + limit;
            armed = true;
            fired = false;
        }
        wake.notify_all();
    }

    // True when the watchdog interrupted the evaluation.
    bool disarm()
    {
        std::lock_guard lock(mutex);
        armed = false;
        return fired;
    }

    void watch()
    {
        std::unique_lock lock(mutex);
        while (!stopping) {
            if (!armed) {
                wake.wait(lock);
                continue;
            }
            if (wake.wait_until(lock, deadline) == std::cv_status::timeout && armed
                && std::chrono::steady_clock::now() >= deadline) {
                engine.setInterrupted(true);
                fired = true;
                armed = false;
            }
        }
    }

    QJSEngine engine;
    const std::chrono::milliseconds limit;
    std::mutex mutex;
    std::condition_variable wake;
    std::chrono::steady_clock::time_point deadline;
    bool armed = false;
    bool fired = false;
    bool stopping = false;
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
    ScriptResult result;
    QStringList stack;
    d->arm();
    const QJSValue value = d->engine.evaluate(program, QString(), 1, &stack);
    const bool interrupted = d->disarm();
    d->engine.setInterrupted(false);
    if (interrupted) {
        result.error = QStringLiteral("脚本运行超过%1毫秒,已停止。").arg(d->limit.count());
        return result;
    }
    // A thrown value that is no Error object shows only in the stack trace.
    if (value.isError() || !stack.isEmpty()) {
        result.error = value.toString();
        return result;
    }
    result.ok = true;
    result.text = valueText(value);
    return result;
}

} // namespace platform
