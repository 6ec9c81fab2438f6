/*
 * Checks the block cipher against fixed key, plaintext and ciphertext triples in both directions,
 * then through chained rekeying, keys that differ in parity bits, runs of many blocks and a zero
 * count. Each test first builds a schedule for one direction with DesKeySchedule. It then passes
 * that schedule to DesEcb with a block count, an input and an output. The input and output may be
 * the same pointer, enciphering in place.
 */
#include "core/des_cipher.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <algorithm>
#include <array>
#include <vector>

namespace {

using Block = std::array<std::uint8_t, 8>;

// Turns a hex string into a block; bytes after the decoded ones stay zero, so a short string gives
// a zero-padded block.
Block hexBlock(const char *hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex);
    Block b{};
    std::copy(bytes.begin(), bytes.end(), b.begin());
    return b;
}

// Enciphers or deciphers one block under a key given as hex, building a fresh schedule on each
// call so cases share nothing.
Block run(const char *key, int mode, const Block &in)
{
    const Block k = hexBlock(key);
    const DesSchedule schedule = DesKeySchedule(k.data(), mode);
    Block out{};
    DesEcb(1, in.data(), schedule, out.data());
    return out;
}

// Published known answers: the variable-plaintext, variable-key, permutation and
// S-box tables of NIST SP 800-17, plus the classic textbook examples.
struct KnownAnswer {
    const char *key;
    const char *plain;
    const char *cipher;
};

// Each entry is checked in both directions. The first three share one key, which lets the long-run
// test reuse their answers under a single schedule.
const KnownAnswer knownAnswers[] = {
    {"0101010101010101", "8000000000000000", "95F8A5E5DD31D900"},
    {"0101010101010101", "4000000000000000", "DD7F121CA5015619"},
    {"0101010101010101", "2000000000000000", "2E8653104F3834EA"},
    {"8001010101010101", "0000000000000000", "95A8D72813DAA94D"},
    {"4001010101010101", "0000000000000000", "0EEC1487DD8C26D5"},
    {"1046913489980131", "0000000000000000", "88D55E54F54C97B4"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "690F5B0D9A26939B"},
    {"0131D9619DC1376E", "5CD54CA83DEF57DA", "7A389D10354BD271"},
    {"07A1133E4A0B2686", "0248D43806F67172", "868EBB51CAB4599A"},
    {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
    {"0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},
    {"0000000000000000", "0000000000000000", "8CA64DE9C1B123A7"},
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "7359B2163E4EDC58"},
};

TEST(DesCipherTest, KnownAnswersBothWays)
{
    for (const auto &c : knownAnswers) {
        SCOPED_TRACE(std::string(c.key) + " " + c.plain);
        EXPECT_EQ(run(c.key, DesEncrypt, hexBlock(c.plain)), hexBlock(c.cipher));
        EXPECT_EQ(run(c.key, DesDecrypt, hexBlock(c.cipher)), hexBlock(c.plain));
    }
}

// Rivest's iterated test: 16 alternating encryptions and decryptions, each under
// the previous result as key, touch many keys and every table entry class.
TEST(DesCipherTest, RivestIteration)
{
    Block x = hexBlock("9474B8E8C73BCA7D");
    // Even steps encrypt and odd steps decrypt, each under a schedule keyed by the current block,
    // and each result becomes both the key and the text of the next step.
    for (int i = 0; i < 16; ++i) {
        const DesSchedule schedule = DesKeySchedule(x.data(), i % 2 == 0 ? DesEncrypt : DesDecrypt);
        DesEcb(1, x.data(), schedule, x.data()); // in place
    }
    EXPECT_EQ(x, hexBlock("1B1A2DDB4C642438"));
}

TEST(DesCipherTest, ParityBitsAreIgnored)
{
    const Block plain = hexBlock("0123456789ABCDEF");
    // The two keys differ only in the lowest bit of some bytes, for example 0x13 against 0x12, so
    // they must give the same ciphertext.
    EXPECT_EQ(run("133457799BBCDFF1", DesEncrypt, plain), run("123456789ABCDEF0", DesEncrypt, plain));
}

TEST(DesCipherTest, BlocksAreIndependentAndRoundTrip)
{
    const Block key = hexBlock("3B3898371520F75E");
    const DesSchedule enc = DesKeySchedule(key.data(), DesEncrypt);
    const DesSchedule dec = DesKeySchedule(key.data(), DesDecrypt);

    // Blocks 0 and 2 are equal; block 1 differs in one bit.
    const QByteArray plain = QByteArray::fromHex("00112233445566770011223344556677"
                                                 "0011223344556677");
    QByteArray data = plain;
    // Flipping the low bit of byte 9 changes only the second block, so blocks 0 and 2 must still
    // encipher alike and block 1 must differ.
    data[9] = char(data[9] ^ 1);
    const QByteArray original = data;
    auto *p = reinterpret_cast<std::uint8_t *>(data.data());
    DesEcb(3, p, enc, p);
    EXPECT_EQ(data.mid(0, 8), data.mid(16, 8));
    EXPECT_NE(data.mid(0, 8), data.mid(8, 8));
    EXPECT_NE(data, original);
    DesEcb(3, p, dec, p);
    EXPECT_EQ(data, original);
}

// Runs of many blocks are enciphered several blocks side by side, with the
// blocks left over one at a time: every position of every length must give what
// the block gives alone.
TEST(DesCipherTest, EveryBlockOfALongRunIsEncipheredAsAlone)
{
    const char *key = "0101010101010101";
    const DesSchedule schedule = DesKeySchedule(hexBlock(key).data(), DesEncrypt);
    // Counts from 1 to 10 vary how many blocks are left over after each full group. Block b takes
    // the plaintext of answer b % 3, so its expected ciphertext is that answer's.
    for (std::size_t count = 1; count <= 10; ++count) {
        SCOPED_TRACE(count);
        std::vector<std::uint8_t> data;
        for (std::size_t b = 0; b < count; ++b) {
            const Block plain = hexBlock(knownAnswers[b % 3].plain);
            data.insert(data.end(), plain.begin(), plain.end());
        }
        DesEcb(count, data.data(), schedule, data.data());
        for (std::size_t b = 0; b < count; ++b) {
            Block got{};
            std::copy_n(data.begin() + std::ptrdiff_t(8 * b), 8, got.begin());
            EXPECT_EQ(got, hexBlock(knownAnswers[b % 3].cipher)) << "block " << b;
        }
    }
}

TEST(DesCipherTest, CountZeroTouchesNothing)
{
    const Block key = hexBlock("0123456789ABCDEF");
    const DesSchedule schedule = DesKeySchedule(key.data(), DesEncrypt);
    Block in = hexBlock("4E6F772069732074");
    Block out;
    // The 0xA5 fill marks the output, so any write during a zero-count call would show.
    out.fill(0xA5);
    DesEcb(0, in.data(), schedule, out.data());
    Block untouched;
    untouched.fill(0xA5);
    EXPECT_EQ(out, untouched);
}

} // namespace
