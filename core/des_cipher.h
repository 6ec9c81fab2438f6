#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// DES (FIPS 46-3) in electronic-codebook mode, for the enciphered export files of
// panel data. The key belongs to the callers; nothing here keeps it.

enum DesMode : int { DesEncrypt = 0, DesDecrypt = 1 };

// 16 round keys in the order of use, each as two words of four 6-bit groups
// (S-boxes 1, 3, 5, 7 and 2, 4, 6, 8) lined up with the round function's halves.
struct DesSchedule {
    std::array<std::uint32_t, 32> words{};
};

// key: 8 bytes; the lowest bit of each (parity) is ignored.
// mode: DesEncrypt (0) or DesDecrypt (1).
DesSchedule DesKeySchedule(const std::uint8_t *key, int mode);

// Runs count whole 8-byte blocks from input to output, each independently; input
// and output may be the same buffer. A count of 0 touches nothing.
void DesEcb(std::size_t count, const std::uint8_t *input, const DesSchedule &schedule,
            std::uint8_t *output);
