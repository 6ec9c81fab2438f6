#include "server/script_sandbox.h"

#include <QFile>
#include <QTemporaryDir>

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

// A helper slow to start (a loaded machine) costs no evaluation its time: its
// first script is evaluated, not taken as out of time (a workflow condition that
// holds would be judged not to).
TEST(ScriptSandboxTest, AHelperSlowToStartStillEvaluatesItsFirstScript)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString slow = dir.filePath(QStringLiteral("slow-script"));
    QFile wrapper(slow);
    ASSERT_TRUE(wrapper.open(QIODevice::WriteOnly));
    // Longer to start than the evaluation's limit and the server's grace together.
    wrapper.write(QStringLiteral("#!/bin/sh\nsleep 3\nexec '%1' \"$@\"\n").arg(DefaultScriptHelperPath()).toUtf8());
    wrapper.close();
    ASSERT_TRUE(wrapper.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ScriptSandbox sandbox(slow, 500, 64 << 20);
    const platform::ScriptResult result = sandbox.evaluate(QStringLiteral("19.99 >= 19.99"));
    EXPECT_TRUE(result.ok) << qPrintable(result.error);
    EXPECT_EQ(result.text, QStringLiteral("-1"));
}

TEST(ScriptSandboxTest, AMissingHelperGivesNoValue)
{
    ScriptSandbox sandbox(QStringLiteral("/nonexistent/vesk-script"), 500, 64 << 20);
    const platform::ScriptResult result = sandbox.evaluate(QStringLiteral("1"));
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.isEmpty());
}

} // namespace
