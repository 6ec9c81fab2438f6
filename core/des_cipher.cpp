#include "core/des_cipher.h"

#include <bit>

namespace {

// Tables of the standard; bit 1 is the most significant bit of byte 0.
constexpr int InitialPermutation[64] = {
    58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
    62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
    57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
    61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7,
};

constexpr int PermutationP[32] = {
    16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
    2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25,
};

constexpr int PermutedChoice1[56] = {
    57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
    10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
    63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
    14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4,
};

constexpr int PermutedChoice2[48] = {
    14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10,
    23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,
    41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48,
    44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32,
};

// Cumulative left rotations of C and D before each round.
constexpr int Rotations[16] = {1, 2, 4, 6, 8, 10, 12, 14, 15, 17, 19, 21, 23, 25, 27, 28};

constexpr std::uint8_t SBoxes[8][4][16] = {
    {{14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7},
     {0, 15, 7, 4, 14, 2, 13, 1, 10, 6, 12, 11, 9, 5, 3, 8},
     {4, 1, 14, 8, 13, 6, 2, 11, 15, 12, 9, 7, 3, 10, 5, 0},
     {15, 12, 8, 2, 4, 9, 1, 7, 5, 11, 3, 14, 10, 0, 6, 13}},
    {{15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10},
     {3, 13, 4, 7, 15, 2, 8, 14, 12, 0, 1, 10, 6, 9, 11, 5},
     {0, 14, 7, 11, 10, 4, 13, 1, 5, 8, 12, 6, 9, 3, 2, 15},
     {13, 8, 10, 1, 3, 15, 4, 2, 11, 6, 7, 12, 0, 5, 14, 9}},
    {{10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8},
     {13, 7, 0, 9, 3, 4, 6, 10, 2, 8, 5, 14, 12, 11, 15, 1},
     {13, 6, 4, 9, 8, 15, 3, 0, 11, 1, 2, 12, 5, 10, 14, 7},
     {1, 10, 13, 0, 6, 9, 8, 7, 4, 15, 14, 3, 11, 5, 2, 12}},
    {{7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15},
     {13, 8, 11, 5, 6, 15, 0, 3, 4, 7, 2, 12, 1, 10, 14, 9},
     {10, 6, 9, 0, 12, 11, 7, 13, 15, 1, 3, 14, 5, 2, 8, 4},
     {3, 15, 0, 6, 10, 1, 13, 8, 9, 4, 5, 11, 12, 7, 2, 14}},
    {{2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9},
     {14, 11, 2, 12, 4, 7, 13, 1, 5, 0, 15, 10, 3, 9, 8, 6},
     {4, 2, 1, 11, 10, 13, 7, 8, 15, 9, 12, 5, 6, 3, 0, 14},
     {11, 8, 12, 7, 1, 14, 2, 13, 6, 15, 0, 9, 10, 4, 5, 3}},
    {{12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11},
     {10, 15, 4, 2, 7, 12, 9, 5, 6, 1, 13, 14, 0, 11, 3, 8},
     {9, 14, 15, 5, 2, 8, 12, 3, 7, 0, 4, 10, 1, 13, 11, 6},
     {4, 3, 2, 12, 9, 5, 15, 10, 11, 14, 1, 7, 6, 0, 8, 13}},
    {{4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1},
     {13, 0, 11, 7, 4, 9, 1, 10, 14, 3, 5, 12, 2, 15, 8, 6},
     {1, 4, 11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5, 9, 2},
     {6, 11, 13, 8, 1, 4, 10, 7, 9, 5, 0, 15, 14, 2, 3, 12}},
    {{13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7},
     {1, 15, 13, 8, 10, 3, 7, 4, 12, 5, 6, 11, 0, 14, 9, 2},
     {7, 11, 4, 1, 9, 12, 14, 2, 0, 6, 10, 13, 15, 3, 5, 8},
     {2, 1, 14, 7, 4, 10, 8, 13, 15, 12, 9, 0, 3, 5, 6, 11}},
};

// Both halves are kept rotated left by one bit during the rounds, so that each
// S-box's six expanded input bits are one aligned group of a (rotated) half.
struct Tables {
    std::uint32_t sp[8][64]{}; // S-box j followed by P, in the rotated frame
};

constexpr Tables makeTables()
{
    Tables t;
    for (int j = 0; j < 8; ++j) {
        for (int v = 0; v < 64; ++v) {
            const int row = ((v >> 4) & 2) | (v & 1);
            const int col = (v >> 1) & 15;
            const std::uint32_t s = std::uint32_t(SBoxes[j][row][col]) << (28 - 4 * j);
            std::uint32_t p = 0;
            for (int i = 0; i < 32; ++i)
                if (s & (std::uint32_t(1) << (32 - PermutationP[i])))
                    p |= std::uint32_t(1) << (31 - i);
            t.sp[j][v] = std::rotl(p, 1);
        }
    }
    return t;
}

constexpr Tables T = makeTables();

// Swaps the bits of b selected by mask with those of a n places higher.
inline void swapBits(std::uint32_t &a, std::uint32_t &b, int n, std::uint32_t mask)
{
    const std::uint32_t t = ((a >> n) ^ b) & mask;
    b ^= t;
    a ^= t << n;
}

// The initial permutation as a few bit swaps instead of table look-ups (the
// tables would crowd the S-boxes out of the first-level cache); the halves
// come out rotated left by one, as the rounds want them.
inline void initialPermutation(std::uint32_t &l, std::uint32_t &r)
{
    swapBits(l, r, 4, 0x0f0f0f0fu);
    swapBits(l, r, 16, 0x0000ffffu);
    swapBits(r, l, 2, 0x33333333u);
    swapBits(r, l, 8, 0x00ff00ffu);
    r = std::rotl(r, 1);
    const std::uint32_t t = (l ^ r) & 0xaaaaaaaau;
    l ^= t;
    r ^= t;
    l = std::rotl(l, 1);
}

// Its inverse, from the rotated halves after the last round: r becomes the
// output's high word and l its low word.
inline void finalPermutation(std::uint32_t &l, std::uint32_t &r)
{
    r = std::rotr(r, 1);
    const std::uint32_t t = (l ^ r) & 0xaaaaaaaau;
    l ^= t;
    r ^= t;
    l = std::rotr(l, 1);
    swapBits(l, r, 8, 0x00ff00ffu);
    swapBits(l, r, 2, 0x33333333u);
    swapBits(r, l, 16, 0x0000ffffu);
    swapBits(r, l, 4, 0x0f0f0f0fu);
}

inline std::uint32_t roundFunction(std::uint32_t r, std::uint32_t k135, std::uint32_t k246)
{
    std::uint32_t w = std::rotr(r, 4) ^ k135;
    std::uint32_t f = T.sp[0][(w >> 24) & 63] | T.sp[2][(w >> 16) & 63]
                      | T.sp[4][(w >> 8) & 63] | T.sp[6][w & 63];
    w = r ^ k246;
    f |= T.sp[1][(w >> 24) & 63] | T.sp[3][(w >> 16) & 63] | T.sp[5][(w >> 8) & 63]
         | T.sp[7][w & 63];
    return f;
}

std::uint32_t loadBigEndian(const std::uint8_t *p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

void storeBigEndian(std::uint32_t v, std::uint8_t *p)
{
    p[0] = std::uint8_t(v >> 24);
    p[1] = std::uint8_t(v >> 16);
    p[2] = std::uint8_t(v >> 8);
    p[3] = std::uint8_t(v);
}

// Lanes blocks side by side: each round of one block waits on the table
// look-ups of the round before, so independent blocks fill those waits.
template <int Lanes>
void runBlocks(const std::uint8_t *input, const std::uint32_t *k, std::uint8_t *output)
{
    std::uint32_t l[Lanes], r[Lanes];
    for (int b = 0; b < Lanes; ++b) {
        l[b] = loadBigEndian(input + 8 * b);
        r[b] = loadBigEndian(input + 8 * b + 4);
        initialPermutation(l[b], r[b]);
    }
    for (int round = 0; round < 16; round += 2) {
        for (int b = 0; b < Lanes; ++b)
            l[b] ^= roundFunction(r[b], k[2 * round], k[2 * round + 1]);
        for (int b = 0; b < Lanes; ++b)
            r[b] ^= roundFunction(l[b], k[2 * round + 2], k[2 * round + 3]);
    }
    for (int b = 0; b < Lanes; ++b) {
        finalPermutation(l[b], r[b]);
        storeBigEndian(r[b], output + 8 * b);
        storeBigEndian(l[b], output + 8 * b + 4);
    }
}

} // namespace

DesSchedule DesKeySchedule(const std::uint8_t *key, int mode)
{
    bool bits[56];
    for (int i = 0; i < 56; ++i) {
        const int source = PermutedChoice1[i] - 1;
        bits[i] = (key[source / 8] >> (7 - source % 8)) & 1;
    }
    DesSchedule schedule;
    for (int round = 0; round < 16; ++round) {
        // C is bits 0..27 and D bits 28..55, each rotated left on its own.
        bool rotated[56];
        for (int i = 0; i < 28; ++i) {
            rotated[i] = bits[(i + Rotations[round]) % 28];
            rotated[28 + i] = bits[28 + (i + Rotations[round]) % 28];
        }
        std::uint32_t odd = 0, even = 0; // S-boxes 1, 3, 5, 7 and 2, 4, 6, 8
        for (int i = 0; i < 48; ++i) {
            if (!rotated[PermutedChoice2[i] - 1])
                continue;
            const int box = i / 6;
            const std::uint32_t bit = std::uint32_t(1) << (24 - 8 * (box / 2) + 5 - i % 6);
            (box % 2 == 0 ? odd : even) |= bit;
        }
        const int slot = mode == DesDecrypt ? 15 - round : round;
        schedule.words[std::size_t(2 * slot)] = odd;
        schedule.words[std::size_t(2 * slot + 1)] = even;
    }
    return schedule;
}

void DesEcb(std::size_t count, const std::uint8_t *input, const DesSchedule &schedule,
            std::uint8_t *output)
{
    const std::uint32_t *k = schedule.words.data();
    // Three blocks side by side keep the lanes within the registers.
    std::size_t block = 0;
    for (; block + 3 <= count; block += 3, input += 24, output += 24)
        runBlocks<3>(input, k, output);
    for (; block < count; ++block, input += 8, output += 8)
        runBlocks<1>(input, k, output);
}
