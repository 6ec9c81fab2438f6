// DES ECB over 16 MB (warm heap) against OpenSSL's DES-ECB from its legacy provider,
// the sides in turns. No goal was set for the cipher; the ratio is reported.
#include "core/des_cipher.h"

#include "interleaved.h"

#include "openssl_des.h"

#include <cstdint>
#include <vector>

namespace {

constexpr std::size_t Size = 16u << 20;
const std::uint8_t Key[8] = {0x3b, 0x38, 0x98, 0x37, 0x15, 0x20, 0xf7, 0x5e};

// The 16 MiB buffer is built and filled once, on the first call, and both sides share it; each
// pass enciphers it in place, so one pass's output is the next pass's input.
std::vector<std::uint8_t> &buffer()
{
    static std::vector<std::uint8_t> data(Size, 0x5a);
    return data;
}

void BM_DesEcbEncrypt16M(benchmark::State &state)
{
    auto &data = buffer();
    // The key schedule is built once, before the loop, so only the block encryption is timed; Size
    // / 8 is the block count, 2,097,152 blocks of 8 bytes.
    const DesSchedule schedule = DesKeySchedule(Key, DesEncrypt);
    for (auto _ : state) {
        DesEcb(Size / 8, data.data(), schedule, data.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * Size));
}

void BM_OpenSslDesEcb16M(benchmark::State &state)
{
    vesk::bench::OpenSslDesEcb des(Key);
    // If the OpenSSL wrapper reports it is not ready, the run is skipped rather than timing
    // nothing.
    if (!des.ready()) {
        state.SkipWithError("OpenSSL DES-ECB (legacy provider) unavailable");
        return;
    }
    auto &data = buffer();
    for (auto _ : state) {
        des.encipher(data.data(), Size);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * Size));
}

void BM_DesKeySchedule(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(DesKeySchedule(Key, DesDecrypt));
}

// The key schedule alone is registered directly, not as one side of a pair.
BENCHMARK(BM_DesKeySchedule);

} // namespace

int main(int argc, char **argv)
{
    vesk::bench::Interleaved bench(argc, argv);
    // Called first so that allocating and filling the buffer happens outside every timed run.
    buffer();
    bench.Add({.label = "DES-ECB over 16 MB: DesEcb / OpenSSL's DES-ECB (no goal set; reported)",
               .ours = {"BM_DesEcbEncrypt16M", "DesEcb", BM_DesEcbEncrypt16M},
               .peer = {"BM_OpenSslDesEcb16M", "OpenSSL DES-ECB (legacy provider)", BM_OpenSslDesEcb16M},
               .configure = [](benchmark::internal::Benchmark *b) { b->Unit(benchmark::kMillisecond); }});
    return bench.Run();
}
