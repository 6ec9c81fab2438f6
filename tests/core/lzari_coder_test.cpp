#include "core/lzari_coder.h"

#include "support/test_env.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>

#include <cstdint>
#include <string>
#include <utility>

namespace {

QByteArray readTestData(const QString &name)
{
    QFile file(vesk::test::testDataPath(QStringLiteral("lzari/") + name));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << qPrintable(file.fileName());
        return {};
    }
    return file.readAll();
}

QByteArray resultOf(const LzariCoder &coder)
{
    return QByteArray(reinterpret_cast<const char *>(coder.ResultData()), qsizetype(coder.ResultSize()));
}

bool compress(LzariCoder &coder, const QByteArray &in)
{
    return coder.CompressMemory(in.constData(), std::size_t(in.size()));
}

bool decompress(LzariCoder &coder, const QByteArray &in)
{
    return coder.DecompressMemory(in.constData(), std::size_t(in.size()));
}

// Deterministic pseudo-random bytes (xorshift32, top byte).
QByteArray noise(qsizetype size, std::uint32_t seed)
{
    QByteArray out(size, Qt::Uninitialized);
    for (auto &b : out) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        b = char(seed >> 24);
    }
    return out;
}

using Compress = bool (LzariCoder::*)(const void *, std::size_t);
const std::pair<const char *, Compress> encoders[] = {{"published", &LzariCoder::CompressMemory},
                                                      {"quick", &LzariCoder::CompressQuickly}};

const char *const goldenNames[] = {"empty",  "one",      "a1025",    "spaces200",
                                   "short35", "text_xml", "random4k", "mixed70k"};

// Streams made by the published 1989 coder: both directions must match byte for byte.
TEST(LzariCoderTest, GoldenVectorsBothWays)
{
    for (const char *name : goldenNames) {
        SCOPED_TRACE(name);
        const QByteArray plain = readTestData(QString::fromLatin1(name) + QStringLiteral(".bin"));
        const QByteArray packed = readTestData(QString::fromLatin1(name) + QStringLiteral(".lzari"));
        ASSERT_FALSE(packed.isEmpty());

        LzariCoder coder;
        ASSERT_TRUE(compress(coder, plain)) << qPrintable(coder.LastError());
        EXPECT_TRUE(resultOf(coder) == packed) << "compressed to " << coder.ResultSize()
                                               << " bytes, expected " << packed.size();

        LzariCoder decoder;
        ASSERT_TRUE(decompress(decoder, packed)) << qPrintable(decoder.LastError());
        EXPECT_TRUE(resultOf(decoder) == plain);
        EXPECT_EQ(decoder.ResultData()[decoder.ResultSize()], 0) << "terminating zero";
    }
}

// A coder used again starts from a clean window: the bytes behind a short input
// take part in matching, so leftovers of an earlier body would change the stream.
TEST(LzariCoderTest, ReusedCoderStartsClean)
{
    LzariCoder coder;
    ASSERT_TRUE(compress(coder, readTestData(QStringLiteral("mixed70k.bin"))));
    ASSERT_TRUE(decompress(coder, readTestData(QStringLiteral("text_xml.lzari"))));
    ASSERT_TRUE(compress(coder, readTestData(QStringLiteral("short35.bin"))));
    EXPECT_TRUE(resultOf(coder) == readTestData(QStringLiteral("short35.lzari")));

    coder.Reset();
    EXPECT_EQ(coder.ResultSize(), 0u);
    EXPECT_TRUE(coder.LastError().isEmpty());
}

TEST(LzariCoderTest, RoundTripsAtWindowAndLookaheadEdges)
{
    struct Case {
        const char *name;
        QByteArray data;
    };
    const Case cases[] = {
        {"59 bytes", noise(59, 1)},
        {"60 bytes", noise(60, 2)},
        {"61 bytes", noise(61, 3)},
        {"4095 text", QByteArray("the quick brown fox ").repeated(205).left(4095)},
        {"4097 text", QByteArray("jumps over the lazy dog; ").repeated(164).left(4097)},
        {"zeros then noise", QByteArray(5000, '\0') + noise(5000, 4)},
        {"repeat just outside the window", noise(4096, 5).repeated(3)},
        {"repeat just inside the window", noise(4000, 6).repeated(3)},
        {"all byte values", [] {
             QByteArray b;
             for (int i = 0; i < 256 * 8; ++i)
                 b.append(char(i % 256));
             return b;
         }()},
    };
    for (const auto &c : cases) {
        for (const auto &[encoder, run] : encoders) {
            SCOPED_TRACE(std::string(c.name) + ", " + encoder);
            LzariCoder coder;
            ASSERT_TRUE((coder.*run)(c.data.constData(), std::size_t(c.data.size())));
            const QByteArray packed = resultOf(coder);
            ASSERT_TRUE(decompress(coder, packed)) << qPrintable(coder.LastError());
            EXPECT_TRUE(resultOf(coder) == c.data);
        }
    }
}

// The quick encoder's streams are the published format: the decoder restores
// every input, and they stay close to the published coder's in size. Inputs
// cover literals, matches into the spaces the window starts with, runs
// overlapping themselves, repeats at the edge of the part of the window a
// decoder holds, and short tails.
TEST(LzariCoderTest, QuickStreamsDecodeToTheirInput)
{
    QList<QPair<QString, QByteArray>> inputs;
    for (const char *name : goldenNames)
        inputs.append({QString::fromLatin1(name), readTestData(QString::fromLatin1(name) + QStringLiteral(".bin"))});
    QString document;
    for (int i = 1; i <= 400; ++i)
        document += QStringLiteral("<ROW><ID>%1</ID><NAME>名字 %1</NAME><AMOUNT>%2</AMOUNT></ROW>").arg(i).arg(i * 1.25);
    inputs.append({QStringLiteral("result document"),
                   QByteArray(reinterpret_cast<const char *>(document.utf16()), document.size() * 2)});
    inputs.append({QStringLiteral("repeat at the edge"), noise(4036, 9).repeated(3)});
    inputs.append({QStringLiteral("repeat past the edge"), noise(4037, 10).repeated(3)});
    // Bytes copied from a few back, over noise: many short and overlapping matches.
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
        QByteArray b = noise(qsizetype(seed * 37 % 3000), seed);
        for (qsizetype i = 8; i < b.size(); ++i) {
            if (b[i] & 3)
                b[i] = b[i - 1 - (b[i - 1] & 7)];
        }
        inputs.append({QStringLiteral("copies %1").arg(seed), b});
    }
    for (const auto &[name, plain] : inputs) {
        SCOPED_TRACE(qPrintable(name));
        LzariCoder quick, published, decoder;
        ASSERT_TRUE(quick.CompressQuickly(plain.constData(), std::size_t(plain.size())));
        ASSERT_TRUE(decompress(decoder, resultOf(quick))) << qPrintable(decoder.LastError());
        EXPECT_TRUE(resultOf(decoder) == plain);
        ASSERT_TRUE(compress(published, plain));
        EXPECT_LE(quick.ResultSize(), published.ResultSize() + published.ResultSize() / 10 + 8);
    }
}

// The best ratio LZARI can reach (about 52 to 1 on a long run) stays well inside
// the bound that refuses implausible length headers.
TEST(LzariCoderTest, LongRunStaysInsideTheLengthBound)
{
    const QByteArray run(4 << 20, 'z');
    for (const auto &[encoder, compressRun] : encoders) {
        SCOPED_TRACE(encoder);
        LzariCoder coder;
        ASSERT_TRUE((coder.*compressRun)(run.constData(), std::size_t(run.size())));
        const QByteArray packed = resultOf(coder);
        EXPECT_LT(std::size_t(packed.size() - 4) * 40, std::size_t(run.size()));
        ASSERT_TRUE(decompress(coder, packed)) << qPrintable(coder.LastError());
        EXPECT_TRUE(resultOf(coder) == run);
    }
}

QByteArray withHeader(std::uint32_t length, const QByteArray &body)
{
    QByteArray out;
    for (int i = 0; i < 4; ++i)
        out.append(char(length >> (8 * i)));
    return out + body;
}

TEST(LzariCoderTest, RefusesShortInputAndImplausibleLengths)
{
    const QByteArray body = noise(10, 7);
    const std::uint32_t bound = std::uint32_t(LzariCoder::kLengthMargin + LzariCoder::kMaxExpansion * 10);
    const QByteArray refused[] = {
        QByteArray(),
        QByteArray(1, '\0'),
        QByteArray(3, '\0'),
        withHeader(0xFFFFFFFFu, body),
        withHeader(bound + 1, body),
        withHeader(std::uint32_t(LzariCoder::kLengthMargin + 1), QByteArray()),
    };
    for (const auto &input : refused) {
        SCOPED_TRACE(input.toHex().left(40).constData());
        LzariCoder coder;
        EXPECT_FALSE(decompress(coder, input));
        EXPECT_EQ(coder.LastError(), QStringLiteral("Read Error"));
        EXPECT_EQ(coder.ResultSize(), 0u);
    }

    // Zero announced bytes: an empty result, whatever follows.
    LzariCoder coder;
    EXPECT_TRUE(decompress(coder, withHeader(0, body)));
    EXPECT_EQ(coder.ResultSize(), 0u);
}

// Bits read past the end of the stream are 0 bits: a stream whose last bytes the
// decoder does not need, or trailing zero bytes, restores exactly without them.
TEST(LzariCoderTest, BitsPastTheEndCountAsZero)
{
    // Streams whose last one or two bytes only fill the decoder's look-ahead.
    const struct {
        QByteArray plain;
        qsizetype cut;
    } cuts[] = {
        {readTestData(QStringLiteral("a1025.bin")), 2},
        {QByteArray("bbaacabaabbbcbcccacbbbb"), 1},
        {QByteArray("cabcbccbbcaabcabccccccaabab"), 2},
    };
    for (const auto &c : cuts) {
        SCOPED_TRACE(c.plain.left(30).constData());
        LzariCoder coder;
        ASSERT_TRUE(compress(coder, c.plain));
        const QByteArray packed = resultOf(coder);
        ASSERT_TRUE(decompress(coder, packed.chopped(c.cut))) << qPrintable(coder.LastError());
        EXPECT_TRUE(resultOf(coder) == c.plain);
    }

    for (const char *name : goldenNames) {
        SCOPED_TRACE(name);
        const QByteArray plain = readTestData(QString::fromLatin1(name) + QStringLiteral(".bin"));
        const QByteArray padded = readTestData(QString::fromLatin1(name) + QStringLiteral(".lzari")) + QByteArray(8, '\0');
        LzariCoder coder;
        ASSERT_TRUE(decompress(coder, padded)) << qPrintable(coder.LastError());
        EXPECT_TRUE(resultOf(coder) == plain);
    }
}

// Cut or damaged streams end in "Read Error" or in exactly the announced number
// of (wrong) bytes; the sanitizer build and the fuzz target check the memory side.
TEST(LzariCoderTest, DamagedStreamsStayBounded)
{
    const QByteArray packed = readTestData(QStringLiteral("mixed70k.lzari"));
    const std::size_t announced = 70000;

    // A stream too short for the length it announces is refused before decoding;
    // one cut less far decodes to exactly the announced length.
    for (qsizetype keep : {qsizetype(5), qsizetype(100)}) {
        SCOPED_TRACE(keep);
        LzariCoder coder;
        EXPECT_FALSE(decompress(coder, packed.left(keep)));
        EXPECT_EQ(coder.LastError(), QStringLiteral("Read Error"));
    }
    for (qsizetype keep : {packed.size() / 2, packed.size() - 64}) {
        SCOPED_TRACE(keep);
        LzariCoder coder;
        ASSERT_TRUE(decompress(coder, packed.left(keep))) << qPrintable(coder.LastError());
        EXPECT_EQ(coder.ResultSize(), announced);
        EXPECT_EQ(coder.ResultData()[coder.ResultSize()], 0) << "terminating zero";
    }

    // A flipped byte anywhere: an error or exactly the announced length.
    for (qsizetype at = 4; at < packed.size(); at += 997) {
        SCOPED_TRACE(at);
        QByteArray damaged = packed;
        damaged[at] = char(damaged[at] ^ 0x5A);
        LzariCoder coder;
        if (decompress(coder, damaged)) {
            EXPECT_EQ(coder.ResultSize(), announced);
        } else {
            EXPECT_EQ(coder.LastError(), QStringLiteral("Read Error"));
        }
    }

    // Every byte of the body replaced by noise, with a valid-looking header.
    LzariCoder coder;
    const QByteArray garbage = withHeader(20000, noise(2000, 8));
    if (decompress(coder, garbage)) {
        EXPECT_EQ(coder.ResultSize(), 20000u);
    }
}

} // namespace
