#include "platform/script_engine.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

TEST(ScriptEngineTest, ValuesAsTheScriptControlShowsThem)
{
    platform::ScriptEngine engine;
    const struct {
        const char *program;
        const char *text;
    } cases[] = {
        {"1+2", "3"},
        {"3>2", "-1"},
        {"3<2", "0"},
        {"0.1+0.2", "0.300000"},
        {"1/4", "0.250000"},
        {"2.5", "2.500000"},
        {"2147483647", "2147483647"},
        {"2147483648", "2147483648.000000"},
        {"new Date(2026, 11, 13)", "Sunday,December,13,2026"},
        {"-7", "-7"},
        {"1e20", "100000000000000000000.000000"},
        {"'a'+'b'", "ab"},
        {"'ab'+1", "ab1"},
        {"'张三'.length", "2"},
        {"var x = 5; x * 2", "10"},
        {"undefined", ""},
        {"null", ""},
        {"'1000' > 500 ? 'big' : 'small'", "big"},
    };
    for (const auto &c : cases) {
        const platform::ScriptResult r = engine.evaluate(QString::fromUtf8(c.program));
        EXPECT_TRUE(r.ok) << c.program << ": " << qPrintable(r.error);
        EXPECT_EQ(r.text, QString::fromUtf8(c.text)) << c.program;
    }
}

TEST(ScriptEngineTest, FailuresGiveNoValue)
{
    platform::ScriptEngine engine;
    for (const char *program : {"1 +", "throw 'stop'", "throw new Error('x')", "noSuchName + 1"}) {
        const platform::ScriptResult r = engine.evaluate(QString::fromUtf8(program));
        EXPECT_FALSE(r.ok) << program;
        EXPECT_TRUE(r.text.isEmpty()) << program;
        EXPECT_FALSE(r.error.isEmpty()) << program;
    }
    // The engine works on after a failure.
    EXPECT_EQ(engine.evaluate(QStringLiteral("2*21")).text, QStringLiteral("42"));
}

TEST(ScriptEngineTest, AnEndlessLoopIsStoppedAtTheTimeLimit)
{
    platform::ScriptEngine engine(std::chrono::milliseconds(200));
    const auto start = std::chrono::steady_clock::now();
    const platform::ScriptResult r = engine.evaluate(QStringLiteral("while (true) {}"));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.text.isEmpty());
    EXPECT_LT(elapsed, std::chrono::seconds(5));
    // Reusable afterwards, and a quick script is not interrupted.
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(engine.evaluate(QStringLiteral("%1+1").arg(i)).text, QString::number(i + 1));
}

} // namespace
