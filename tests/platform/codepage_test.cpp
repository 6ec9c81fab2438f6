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

// The bytes written from UTF-8 straight, or nothing where they are no plain UTF-8.
QByteArray FromUtf8Straight(const QByteArray &utf8, bool *written)
{
    QByteArray out(utf8.size(), '\0');
    char *end = platform::writeCodePage936FromUtf8(out.data(), utf8.constData(), utf8.size());
    *written = end != nullptr;
    out.truncate(end ? end - out.constData() : 0);
    return out;
}

TEST(CodePageTest, Utf8BytesConvertStraightAsTheirTextDoes)
{
    // Every character of the basic plane, then beyond it, between ASCII.
    QString text;
    for (char16_t unit = 1; unit != 0; ++unit)
        if (unit < 0xD800 || unit >= 0xE000)
            text += QChar(unit);
    text += QStringLiteral("a") + QString::fromUtf8("\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF") + QStringLiteral("z");
    text += QChar(0) + QStringLiteral("宋体") + QChar(0xFEFF);
    const QByteArray utf8 = text.toUtf8();
    bool written = false;
    const QByteArray straight = FromUtf8Straight(utf8, &written);
    ASSERT_TRUE(written);
    EXPECT_EQ(straight, platform::toCodePage936(text));
    EXPECT_TRUE(straight.contains("a??z" + QByteArray(1, '\0') + "\xCB\xCE\xCC\xE5"));
}

TEST(CodePageTest, BrokenUtf8IsLeftToTheTextConversion)
{
    const QByteArray broken[] = {
        "\xD6",                 // a lead byte cut off
        "ab\xE4\xB8",          // a three-byte sequence cut off at the end
        "\x80x",                // a stray continuation byte
        "\xC0\xAF",            // overlong '/'
        "\xE0\x80\xAF",        // overlong again
        "\xED\xA0\x80",        // an encoded surrogate
        "\xF4\x90\x80\x80",    // above U+10FFFF
        "\xF8\x88\x80\x80\x80", // five bytes
        "\xFF",
        "\xEF\xBB\xBFtext",      // a byte order mark first
    };
    for (const QByteArray &bytes : broken) {
        SCOPED_TRACE(bytes.toHex().constData());
        bool written = true;
        FromUtf8Straight(bytes, &written);
        EXPECT_FALSE(written);
    }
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
