#include "core/md5_digest.h"

#include <gtest/gtest.h>

#include <QByteArray>

namespace {

QString digestOf(const QByteArray &bytes)
{
    CMD5Digest d;
    d.Start();
    d.Update(bytes.constData(), std::size_t(bytes.size()));
    return d.Result();
}

struct DigestCase {
    const char *name;
    QByteArray message;
    const char *digest;
};

// Below 56 bytes in the last block the digest is standard MD5 (RFC 1321 suite and
// block-boundary lengths). From 56 to 63 the single final block gives other values;
// those were worked out with a separate implementation of the MD5 block function.
TEST(Md5DigestTest, StandardExceptForLongFinalBlocks)
{
    const DigestCase cases[] = {
        {"rfc empty", "", "d41d8cd98f00b204e9800998ecf8427e"},
        {"rfc a", "a", "0cc175b9c0f1b6a831c399e269772661"},
        {"rfc abc", "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"rfc message digest", "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"rfc alphabet", "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"rfc digits x8 (80)", QByteArray("1234567890").repeated(8), "57edf4a22be3c955ac49da2e2107b67a"},
        {"55", QByteArray(55, 'x'), "04364420e25c512fd958a70738aa8f72"},
        {"64", QByteArray(64, 'x'), "c1bb4f81d892b2d57947682aeb252456"},
        {"119", QByteArray(119, 'x'), "ab347a5f68c8a443cfcddc633f12c24f"},
        {"128", QByteArray(128, 'x'), "d69cb61a6ee87200676eb0d4b90edbcb"},
        // Standard MD5 of the RFC's 62-character text is d174ab98d277d9f5a5611c2c9f419d9f.
        {"rfc alphanumeric (62)", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "18f2fcd1388e0f68d11cbb4a4896c46c"},
        {"56", QByteArray(56, 'x'), "c213e1df62b71fdc2c5203dca1e1d8e6"},
        {"60", QByteArray(60, 'a'), "a31e943cbf65b28ccb64402c62979451"},
        {"63", QByteArray(63, 'x'), "93a4bee2489526f67665c57b7709e0d5"},
        {"120", QByteArray(120, 'x'), "6281fca65aef78d19004639f65cb5a6b"},
        {"127", QByteArray(127, 'x'), "48631db5ec1fc5c86069761658899d7a"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(digestOf(c.message), QString::fromLatin1(c.digest));
        EXPECT_EQ(Md5HexOfString(QString::fromLatin1(c.message)), QString::fromLatin1(c.digest));
    }
}

TEST(Md5DigestTest, SplitUpdatesGiveTheSameDigest)
{
    QByteArray message;
    for (int i = 0; i < 300; ++i)
        message.append(char(i * 7 + 3));
    const QString whole = digestOf(message);
    for (int chunk : {1, 7, 56, 63, 64, 65, 200}) {
        SCOPED_TRACE(chunk);
        CMD5Digest d;
        d.Start();
        for (qsizetype at = 0; at < message.size(); at += chunk)
            d.Update(message.constData() + at, std::size_t(std::min<qsizetype>(chunk, message.size() - at)));
        EXPECT_EQ(d.Result(), whole);
    }
}

TEST(Md5DigestTest, TextIsDigestedAsCodePage936UpToTheFirstZero)
{
    // 密码 is C3 DC C2 EB in code page 936; standard MD5 of those bytes, not of UTF-16.
    EXPECT_EQ(Md5HexOfString(QStringLiteral("密码")), QStringLiteral("d2293e30f0c964c5f6242486aa8a483c"));
    EXPECT_EQ(Md5HexOfString(QStringLiteral("管理员admin")),
              QStringLiteral("91389c4424f9d6c95c0be461297b93eb"));
    EXPECT_EQ(Md5HexOfString(QStringLiteral("abc") + QChar(0) + QStringLiteral("def")),
              QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
}

// A "?" for a character code page 936 lacks would give "Größe2024" the digest
// of "Gr??e2024" and of every other text that differs there: such a text is
// digested over its UTF-8 bytes.
TEST(Md5DigestTest, ATextBeyondCodePage936HasADigestOfItsOwn)
{
    const auto utf8Digest = [](const QString &text) {
        const QByteArray bytes = text.toUtf8();
        CMD5Digest d;
        d.Start();
        d.Update(bytes.constData(), std::size_t(bytes.size()));
        return d.Result();
    };
    const struct {
        QString text;
        QString lookalike; // what code page 936 would have made of it
    } cases[] = {
        {QStringLiteral("Größe2024"), QStringLiteral("Gr??e2024")},
        {QStringLiteral("한국어"), QStringLiteral("???")},
        {QStringLiteral("密码😀"), QStringLiteral("密码?")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.text));
        EXPECT_NE(Md5HexOfString(c.text), Md5HexOfString(c.lookalike));
        EXPECT_EQ(Md5HexOfString(c.text), utf8Digest(c.text));
    }
}

TEST(Md5DigestTest, MisuseFailsWithAnEmptyResult)
{
    CMD5Digest notStarted;
    EXPECT_TRUE(notStarted.Result().isEmpty());
    EXPECT_FALSE(notStarted.Ok());
    EXPECT_EQ(notStarted.ErrorText(), QStringLiteral("Have something wrong with MD5!"));

    CMD5Digest d;
    d.Start();
    d.Update("abc", 3);
    EXPECT_EQ(d.Result(), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    EXPECT_EQ(d.Result(), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    d.Update("d", 1); // after the result: the digest is spoilt, not silently changed
    EXPECT_TRUE(d.Result().isEmpty());
    d.Start();
    EXPECT_EQ(d.Result(), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
}

} // namespace
