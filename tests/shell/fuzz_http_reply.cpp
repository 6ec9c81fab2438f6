// Replies from a server outside the system: any bytes, cut anywhere, must end in the
// same state and page as when they arrive at once, with the page never longer than
// announced or than the limit.
#include "shell/http_reply_reader.h"

#include <cstdint>
#include <cstdlib>

namespace {

constexpr qsizetype Limit = 4096;

HttpReplyReader::State readAll(HttpReplyReader &reader, const char *data, qsizetype size,
                               qsizetype cut1, qsizetype cut2)
{
    reader.feed(data, cut1);
    reader.feed(data + cut1, cut2 - cut1);
    reader.feed(data + cut2, size - cut2);
    return reader.finish();
}

} // namespace

// A run frees a few small blocks, and millions of runs follow one another: in
// AddressSanitizer's quarantine of freed memory (256 MiB by default) and in the
// allocator's pools it fills, the process grew by hundreds of megabytes without
// a leak. A use after free inside a run is still caught with a far smaller
// quarantine; ASAN_OPTIONS overrides this.
extern "C" __attribute__((visibility("default"))) const char *__asan_default_options()
{
    return "quarantine_size_mb=16";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t length)
{
    if (length < 2)
        return 0;
    const auto *data = reinterpret_cast<const char *>(bytes) + 2;
    const qsizetype size = qsizetype(length - 2);
    const qsizetype cut1 = size ? bytes[0] % (size + 1) : 0;
    const qsizetype cut2 = cut1 + (size - cut1 ? bytes[1] % (size - cut1 + 1) : 0);

    HttpReplyReader whole(Limit);
    whole.feed(data, size);
    const HttpReplyReader::State wholeState = whole.finish();
    HttpReplyReader pieces(Limit);
    const HttpReplyReader::State piecesState = readAll(pieces, data, size, cut1, cut2);

    if (size <= Limit && (wholeState != piecesState || whole.body() != pieces.body()))
        std::abort();
    if (wholeState == HttpReplyReader::State::Complete) {
        if (whole.body().size() > Limit)
            std::abort();
        if (!whole.isChunked() && whole.contentLength() >= 0
            && whole.body().size() != whole.contentLength())
            std::abort();
    } else if (!whole.body().isEmpty()) {
        std::abort();
    }
    return 0;
}
