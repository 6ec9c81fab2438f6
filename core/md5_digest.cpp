/*
 * Computes the MD5 digest described in the header, piece by piece. Start resets the state. Update
 * feeds bytes through a 64-byte staging block and transforms each full block. Result pads the one
 * final block, runs it and caches the hex text. A failure set by misuse (Update before Start or
 * after Result) sticks until Start, so Result then returns empty. Md5HexOfString runs the three
 * calls over a text's bytes.
 */
#include "core/md5_digest.h"

#include "platform/codepage.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr std::uint32_t K[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// Rotate amounts: the row is the round (i / 16) and the column cycles with i % 4. For example,
// step i = 17 rotates by Shift[1][1] = 9.
constexpr int Shift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

std::uint32_t load32(const std::uint8_t *p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16
           | std::uint32_t(p[3]) << 24;
}

} // namespace

// Must come before Update. ok_ is false until this runs, so Update on a fresh object fails.
void CMD5Digest::Start()
{
    state_ = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    block_.fill(0);
    pending_ = 0;
    length_ = 0;
    ok_ = true;
    finished_ = false;
    error_.clear();
    result_.clear();
}

void CMD5Digest::fail(const char *text)
{
    ok_ = false;
    error_ = QString::fromLatin1(text);
}

// Runs four 16-step rounds over one 64-byte block, read as 16 little-endian words, then adds the
// working values into state_.
void CMD5Digest::transform(const std::uint8_t *block)
{
    std::uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = load32(block + 4 * i);
    std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    // One round per loop, so that each loop body has a fixed function and index rule.
    auto step = [&](int i, std::uint32_t f, int g) {
        const std::uint32_t t = d;
        d = c;
        c = b;
        b = b + std::rotl(a + f + K[i] + x[g], Shift[i / 16][i % 4]);
        a = t;
    };
#pragma GCC unroll 16
    for (int i = 0; i < 16; ++i)
        step(i, (b & c) | (~b & d), i);
#pragma GCC unroll 16
    // Round two reads words by (5i + 1) mod 16: i = 16 reads x[1], and i = 17 reads x[6].
    for (int i = 16; i < 32; ++i)
        step(i, (d & b) | (~d & c), (5 * i + 1) % 16);
#pragma GCC unroll 16
    for (int i = 32; i < 48; ++i)
        step(i, b ^ c ^ d, (3 * i + 5) % 16);
#pragma GCC unroll 16
    for (int i = 48; i < 64; ++i)
        step(i, c ^ (b | ~d), (7 * i) % 16);
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
}

void CMD5Digest::Update(const void *data, std::size_t length)
{
    // Reaching this after Result or after a failure marks the digest as failed, so a later Result
    // also returns empty.
    if (!ok_ || finished_) {
        fail("Have something wrong with MD5!");
        return;
    }
    if (length == 0)
        return;
    const auto *in = static_cast<const std::uint8_t *>(data);
    length_ += length;
    // Tops up a partly filled block first. If the new bytes still don't fill it, they wait there
    // for the next call.
    if (pending_ > 0) {
        const std::size_t take = std::min(length, block_.size() - pending_);
        std::memcpy(block_.data() + pending_, in, take);
        pending_ += take;
        in += take;
        length -= take;
        if (pending_ < block_.size())
            return;
        transform(block_.data());
        pending_ = 0;
    }
    // Full blocks are transformed straight from the caller's buffer. A tail of fewer than 64 bytes
    // is kept for the next Update or for Result.
    for (; length >= 64; in += 64, length -= 64)
        transform(in);
    std::memcpy(block_.data(), in, length);
    pending_ = length;
}

QString CMD5Digest::Result()
{
    if (!ok_) {
        fail("Have something wrong with MD5!");
        return {};
    }
    // A second call returns the cached text rather than padding again, which would change state_.
    if (finished_)
        return result_;

    // The one final block: the length lands on bytes 56..63 whatever is there.
    std::memset(block_.data() + pending_, 0, block_.size() - pending_);
    block_[pending_] = 0x80;
    // Only the low 32 bits of the bit count are stored, and bytes 60..63 are zeroed. For example,
    // a 3-byte message gets 0x80 at byte 3 and 24 (0x18) at byte 56.
    const std::uint32_t bits = std::uint32_t(length_ * 8);
    for (int i = 0; i < 4; ++i)
        block_[std::size_t(56 + i)] = std::uint8_t(bits >> (8 * i));
    std::memset(block_.data() + 60, 0, 4);
    transform(block_.data());

    static const char hex[] = "0123456789abcdef";
    char text[32];
    // Each state word is written low byte first, so a word 0x01234567 gives "67452301".
    for (int w = 0; w < 4; ++w) {
        for (int i = 0; i < 4; ++i) {
            const std::uint8_t byte = std::uint8_t(state_[std::size_t(w)] >> (8 * i));
            text[8 * w + 2 * i] = hex[byte >> 4];
            text[8 * w + 2 * i + 1] = hex[byte & 15];
        }
    }
    result_ = QString::fromLatin1(text, 32);
    finished_ = true;
    return result_;
}

QString Md5HexOfString(const QString &text)
{
    // A "?" for a character code page 936 lacks would give every text that
    // differs from it only there the same digest: such a text is digested over
    // its UTF-8 bytes. Texts code page 936 holds keep their stored digests.
    QByteArray bytes = platform::fitsCodePage936(text) ? platform::toCodePage936(text) : text.toUtf8();
    // Bytes from the first zero on are dropped, so a text holding a NUL digests like its part
    // before it.
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    CMD5Digest digest;
    digest.Start();
    digest.Update(bytes.constData(), std::size_t(bytes.size()));
    return digest.Result();
}
