// What the server reads from a connection nobody has vouched for: a frame
// header and body arriving in pieces of any size, and the request head peeked
// from a large body's first bytes (LZARI-decoded when flagged). Any input must
// end complete, refused or waiting, within the limits, and never crash.
#include "server/frame_intake.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    ServerLimits limits;
    limits.MaxFrameLength = 1 << 16;
    limits.MaxRequestBytes = 1 << 18;
    limits.PreLoginFrameBytes = 512;
    // The first byte sets the piece sizes, the second whether tokens are good.
    const std::size_t piece = (data[0] % 37) + 1;
    const bool goodToken = data[1] & 1;
    const char *bytes = reinterpret_cast<const char *>(data) + 2;
    std::size_t left = size - 2;

    FrameIntake intake(limits);
    while (left > 0) {
        if (intake.state() == FrameIntake::State::NeedsToken) {
            if (intake.head() && goodToken) {
                intake.accept();
                continue;
            }
            break;
        }
        const qsizetype wanted = intake.wanted();
        if (wanted <= 0)
            break;
        if (wanted > limits.MaxFrameLength)
            std::abort();
        const qsizetype n = qsizetype(std::min<std::size_t>({piece, left, std::size_t(wanted)}));
        intake.feed(bytes, n);
        bytes += n;
        left -= std::size_t(n);
    }
    if (intake.state() == FrameIntake::State::Complete) {
        const QByteArray body = intake.takeBody();
        if (body.size() != intake.header().Length || intake.header().Length > limits.MaxFrameLength)
            std::abort();
    }
    if (intake.recordSize() > limits.MaxRequestBytes && intake.state() != FrameIntake::State::Failed)
        std::abort();
    // The peek alone, on the raw bytes as either kind of body.
    const QByteArray raw(reinterpret_cast<const char *>(data), qsizetype(std::min<std::size_t>(size, 4096)));
    PeekRequestHead(raw, 0);
    PeekRequestHead(raw, 1);
    return 0;
}
