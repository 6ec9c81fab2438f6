#include "server/script_sandbox.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// The helper bounds both time and memory; after a script that broke a bound
// the next one is evaluated by a new helper.
TEST(ScriptSandboxTest, BoundsEachEvaluationAndCarriesOn)
{
    ScriptSandbox sandbox(DefaultScriptHelperPath(), 500, 64 << 20);
    const struct {
        const char *program;
        bool ok;
        const char *text;
    } cases[] = {
        {"1 + 1", true, "2"},
        {"'x'.repeat(3e8).length", false, ""},
        {"'a' + 'b'", true, "ab"},
        {"while (true) {}", false, ""},
        {"2 > 1", true, "-1"},
        {"JSON.stringify(Array(3e7)).length", false, ""},
        {"throw 'no'", false, ""},
        {"'汉字'.length", true, "2"},
    };
    for (const auto &c : cases) {
        const auto start = Clock::now();
        const platform::ScriptResult result = sandbox.evaluate(QString::fromUtf8(c.program));
        EXPECT_EQ(result.ok, c.ok) << c.program << ": " << qPrintable(result.error);
        if (c.ok) {
            EXPECT_EQ(result.text, QString::fromUtf8(c.text)) << c.program;
        }
        // Ended by its limits (500 ms, 64 MiB), however loaded the machine: the
        // endless loop would never end.
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(30)) << c.program;
    }
}

TEST(ScriptSandboxTest, AMissingHelperGivesNoValue)
{
    ScriptSandbox sandbox(QStringLiteral("/nonexistent/vesk-script"), 500, 64 << 20);
    const platform::ScriptResult result = sandbox.evaluate(QStringLiteral("1"));
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.isEmpty());
}

} // namespace
