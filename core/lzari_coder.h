#pragma once

#include "platform/request_memory.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// Okumura's LZARI (1989): LZSS matching over a 4096-byte window with adaptive
// arithmetic coding. Bodies exchanged with the application server use it, so the
// bit stream is a wire format: every constant of the models and the coder is
// fixed, and CompressMemory makes the published coder's streams bit for bit
// (its match trees and their tie-breaks included). CompressQuickly writes the
// same format from other matches.
//
// Stream: 4-byte little-endian uncompressed length, then the coded bits, most
// significant bit of each byte first. One coder per body; the result stays in the
// coder until Reset() or destruction.
class LzariCoder {
public:
    // A decompression whose header announces more than this many bytes per input
    // byte (plus a small margin), or more than kMaxLength in all, is refused before
    // anything is allocated. Real streams stay far below (about 52 bytes per byte).
    static constexpr std::size_t kMaxExpansion = 256;
    static constexpr std::size_t kLengthMargin = 4096;
    static constexpr std::size_t kMaxLength = std::size_t(1) << 30;

    LzariCoder();
    ~LzariCoder();
    LzariCoder(const LzariCoder &) = delete;
    LzariCoder &operator=(const LzariCoder &) = delete;

    // Result: the header and the coded bits. Inputs of 4 GiB or more cannot be
    // described by the header and fail.
    bool CompressMemory(const void *data, std::size_t length);
    // The same stream format, any LZARI decoder reads it; the matches are
    // searched among the nearest candidates rather than in the published
    // coder's trees, so the bits differ from CompressMemory's, usually by a
    // few bytes, and it takes a fraction of the time.
    bool CompressQuickly(const void *data, std::size_t length);

    // Result: the bytes the header announces; one zero byte follows them in the
    // buffer (not counted). Bits read past the end of the input count as 0, so a
    // stream whose trailing zero bytes were dropped decodes as the whole one did.
    // Fails with "Read Error" for an input shorter than the header or an
    // implausible length; a corrupted or cut stream otherwise gives wrong bytes,
    // never more than announced.
    bool DecompressMemory(const void *data, std::size_t length);

    void Reset();

    const std::uint8_t *ResultData() const { return buffer_.data(); }
    std::size_t ResultSize() const { return resultSize_; }
    std::span<const std::uint8_t> Result() const { return {buffer_.data(), resultSize_}; }

    // Text of the last failure ("Read Error"), empty after a success.
    const QString &LastError() const { return lastError_; }

private:
    struct Workspace;

    bool fail(const char *text);
    // Both compressors' stream: the length, then what `encode` writes of a
    // non-empty input from a fresh workspace; `expectedSize` is what the
    // buffer is reserved for.
    using Encode = void (*)(Workspace &work, std::vector<std::uint8_t> &out, const std::uint8_t *in,
                            std::size_t length);
    bool compress(const void *data, std::size_t length, std::size_t expectedSize, Encode encode);
    static void encodeFromTrees(Workspace &work, std::vector<std::uint8_t> &out, const std::uint8_t *in,
                                std::size_t length);
    static void encodeFromChains(Workspace &work, std::vector<std::uint8_t> &out, const std::uint8_t *in,
                                 std::size_t length);

    std::unique_ptr<Workspace> work_;
    std::vector<std::uint8_t> buffer_;
    // What the coder holds of the calling thread's request's memory.
    platform::ResultMeasure measure_;
    std::size_t resultSize_ = 0;
    QString lastError_;
};
