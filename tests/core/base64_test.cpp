/*
 * Checks BytesToBase64 and Base64ToBytes. The encoder uses the standard alphabet with = padding
 * and puts no line breaks in long output. The decoder drops characters outside the alphabet,
 * including = anywhere, and ignores a leftover too short for a byte. TextToBase64 encodes text as
 * code page 936 bytes followed by two zero bytes.
 */
#include "core/base64.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

TEST(Base64Test, PaddingOfShortBlocks)
{
    struct Case {
        QByteArray bytes;
        QString text;
    };
    const Case cases[] = {
        {QByteArray(), QString()},
        {"a", "YQ=="},
        {"ab", "YWI="},
        {"abc", "YWJj"},
        {QByteArray("\xFF\xFE\xFD\x00", 4), "//79AA=="},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(BytesToBase64(c.bytes), c.text);
        EXPECT_EQ(Base64ToBytes(c.text), c.bytes);
    }
}

TEST(Base64Test, LongBlocksHaveNoLineBreaks)
{
    // 3000 bytes are 1000 whole groups, so the result is 4000 characters with no padding.
    QByteArray bytes(3000, '\0');
    QRandomGenerator rng(7);
    for (char &b : bytes)
        b = char(rng.bounded(256));
    const QString text = BytesToBase64(bytes);
    EXPECT_EQ(text.size(), 4000);
    EXPECT_FALSE(text.contains('\n'));
    EXPECT_EQ(Base64ToBytes(text), bytes);
    // Every length of the last group, each byte value: the standard alphabet and padding.
    for (qsizetype cut : {2998, 2999}) {
        // A cut of 2998 leaves one byte in the last group (two pad signs), and 2999 leaves two
        // (one pad sign); each must match QByteArray's own encoding.
        const QByteArray part = bytes.left(cut);
        EXPECT_EQ(BytesToBase64(part), QString::fromLatin1(part.toBase64()));
        EXPECT_EQ(Base64ToBytes(BytesToBase64(part)), part);
    }
}

TEST(Base64Test, DecodingSkipsWhatIsOutsideTheAlphabet)
{
    struct Case {
        const char *name;
        QString text;
        QByteArray bytes;
    };
    // Because = is skipped like other junk, YQ==YQ== decodes as YQYQ, giving three bytes 61 06 10
    // rather than two a's. Seven characters leave three, which carry two bytes; five leave one,
    // whose six bits make no byte.
    const Case cases[] = {
        {"one pad", "YWI=", "ab"},
        {"line breaks and spaces", "YW\r\nJj Y Q==", "abca"},
        {"non-ASCII", QStringLiteral("YW中Jj"), "abc"},
        {"three left over", "YWJjYWI", "abcab"},
        {"one left over carries no byte", "YWJjY", "abc"},
        {"only junk", "!!==\n", QByteArray()},
        {"pad in the middle is skipped", "YQ==YQ==", QByteArray::fromHex("610610")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Base64ToBytes(c.text).toHex(), c.bytes.toHex());
    }
}

TEST(Base64Test, TextGoesAsCodePage936WithTwoZeroBytes)
{
    // abc plus two zero bytes is five bytes, hence the single pad sign. Empty text gives an empty
    // string, with no zero bytes added.
    EXPECT_EQ(TextToBase64("abc"), "YWJjAAA=");
    EXPECT_EQ(Base64ToBytes(TextToBase64(QStringLiteral("宋体"))).toHex(), "cbcecce50000");
    EXPECT_TRUE(TextToBase64(QString()).isEmpty());
}

} // namespace
