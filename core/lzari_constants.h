#pragma once

// The coder's fixed constants: a wire format, never to change.
#include <cstdint>

namespace lzari_detail {

constexpr int N = 4096;             // window size, also the distance range
constexpr int F = 60;               // longest match
constexpr int Threshold = 2;        // matches this short are sent as literals
constexpr int Nil = N;              // "no node" in the match trees
constexpr int CharCount = 256 - Threshold + F; // 256 literals + lengths 3..60

constexpr std::uint32_t Q1 = 1u << 15;
constexpr std::uint32_t Q2 = 2 * Q1;
constexpr std::uint32_t Q3 = 3 * Q1;
constexpr std::uint32_t Q4 = 4 * Q1;
constexpr std::uint32_t MaxCum = Q1 - 1;

} // namespace lzari_detail
