#include "platform/codepage.h"

#include <gtest/gtest.h>

namespace {

struct CodePageCase {
    const char *name;
    QString text;
    QByteArray gbk;
};

TEST(CodePageTest, RoundTripsKnownBytes)
{
    const CodePageCase cases[] = {
        {"empty", QString(), QByteArray()},
        {"ascii", QStringLiteral("BaseSet=1"), QByteArray("BaseSet=1")},
        {"chinese", QStringLiteral("宋体"), QByteArray("\xCB\xCE\xCC\xE5")},
        {"mixed", QStringLiteral("a中b"), QByteArray("a\xD6\xD0" "b")},
        {"euro sign in cp936", QStringLiteral("€"), QByteArray("\x80")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::toCodePage936(c.text), c.gbk);
        EXPECT_EQ(platform::fromCodePage936(c.gbk), c.text);
    }
}

TEST(CodePageTest, CharactersOutsideGbkBecomeQuestionMarks)
{
    // Hangul, an emoji (surrogate pair) and a lone surrogate: one '?' each, text around kept.
    const QString text = QStringLiteral("x") + QChar(0xD55C) + QStringLiteral("y")
                         + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("z")
                         + QChar(0xD800);
    EXPECT_EQ(platform::toCodePage936(text), QByteArray("x?y?z?"));
}

TEST(CodePageTest, EveryCharacterOfTheBasicPlaneComesBackOrBecomesAQuestionMark)
{
    QString text;
    for (char16_t unit = 1; unit != 0; ++unit)
        if (unit < 0xD800 || unit >= 0xE000)
            text += QChar(unit);
    QByteArray bytes("prefix:");
    platform::appendCodePage936(bytes, text);
    ASSERT_TRUE(bytes.startsWith("prefix:"));
    EXPECT_EQ(bytes.mid(7), platform::toCodePage936(text));
    const QString back = platform::fromCodePage936(bytes.mid(7));
    ASSERT_EQ(back.size(), text.size());
    int kept = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        EXPECT_TRUE(back[i] == text[i] || back[i] == u'?') << int(text[i].unicode());
        kept += back[i] == text[i];
    }
    EXPECT_GT(kept, 21000); // GBK's characters, ASCII and the euro sign
}

TEST(CodePageTest, BrokenBytesNeverLoseTheRest)
{
    // A lone lead byte in the middle and at the end.
    const QByteArray bytes("\xD6" "A\xD6\xD0\xD6", 5);
    const QString text = platform::fromCodePage936(bytes);
    EXPECT_TRUE(text.contains(QStringLiteral("中")));
    EXPECT_TRUE(text.endsWith(QChar(0xFFFD)));
}

} // namespace
