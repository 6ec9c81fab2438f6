// Decompression of untrusted bodies: any input must end in an error or in exactly
// the announced number of bytes, with no out-of-bounds access and bounded work.
#include "core/lzari_coder.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    LzariCoder coder;
    if (coder.DecompressMemory(data, size)) {
        const std::size_t announced = size < 4 ? 0
            : std::size_t(data[0]) | std::size_t(data[1]) << 8 | std::size_t(data[2]) << 16
                  | std::size_t(data[3]) << 24;
        if (coder.ResultSize() != announced || coder.ResultData()[coder.ResultSize()] != 0)
            std::abort();
    }
    return 0;
}
