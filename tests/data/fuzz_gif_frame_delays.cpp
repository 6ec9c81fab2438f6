// GIF files from outside: whatever the bytes, the delays are read within them,
// one at most per image descriptor the bytes could hold.
#include "data/pic_ex.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t length)
{
    const QByteArray data(reinterpret_cast<const char *>(bytes), qsizetype(length));
    const QList<int> delays = GifFrameDelays(data);
    // Every image takes at least 11 bytes (descriptor, code size, terminator).
    if (delays.size() * 11 > data.size())
        std::abort();
    for (int delay : delays)
        if (delay < 0 || delay > 0xFFFF)
            std::abort();
    return 0;
}
