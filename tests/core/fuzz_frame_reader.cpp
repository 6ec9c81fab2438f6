// What a server reads from an untrusted connection: a frame header, the body it
// announces, and the record inside (decompressed first when flagged). Any input must
// end in a record or a refusal, never in a crash or an unbounded allocation.
#include "core/protocol_socket.h"

#include <sys/socket.h>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > 60000) // stays within one socket buffer
        return 0;
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
        std::abort();
    ProtocolSocket writer(fds[0]);
    ProtocolSocket reader(fds[1]);
    reader.setTimeout(0);
    if (size > 0 && !writer.SendAll(reinterpret_cast<const char *>(data), qint64(size)))
        std::abort();
    writer.close();

    FrameHeader header;
    QByteArray body;
    if (RecvFrame(reader, header, body, 1 << 20)) {
        if (header.Length < 1 || body.size() != header.Length)
            std::abort();
        UnpackFrameBody(body, header.Compressed);
    }
    return 0;
}
