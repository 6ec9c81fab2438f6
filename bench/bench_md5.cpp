// MD5 of 64 MB (warm heap: the buffer is filled before timing) against OpenSSL's
// MD5, the sides in turns, plus one password digest as the login computes it.
// No goal was set for the digest; the ratio is reported.
#include "core/md5_digest.h"

#include "interleaved.h"

#include <openssl/evp.h>

#include <cstdint>
#include <vector>

namespace {

const std::vector<std::uint8_t> &message()
{
    static const std::vector<std::uint8_t> data = [] {
        std::vector<std::uint8_t> d(64u << 20);
        std::uint32_t x = 2463534242u;
        for (auto &b : d) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            b = std::uint8_t(x >> 24);
        }
        return d;
    }();
    return data;
}

void BM_CMD5Digest64M(benchmark::State &state)
{
    const auto &m = message();
    for (auto _ : state) {
        CMD5Digest d;
        d.Start();
        d.Update(m.data(), m.size());
        benchmark::DoNotOptimize(d.Result());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * m.size()));
}

void BM_OpenSslMd5_64M(benchmark::State &state)
{
    const auto &m = message();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    for (auto _ : state) {
        if (!EVP_Digest(m.data(), m.size(), digest, &length, EVP_md5(), nullptr))
            state.SkipWithError("EVP_Digest failed");
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * m.size()));
}

void BM_Md5HexOfStringPassword(benchmark::State &state)
{
    const QString password = QStringLiteral("管理员Secret2024");
    for (auto _ : state)
        benchmark::DoNotOptimize(Md5HexOfString(password));
}

BENCHMARK(BM_Md5HexOfStringPassword)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    vesk::bench::Interleaved bench(argc, argv);
    message();
    // No goal was set for the digest: its ratio to OpenSSL is reported.
    bench.Add({.label = "MD5 of 64 MB: CMD5Digest / OpenSSL's MD5 (no goal set; reported)",
               .ours = {"BM_CMD5Digest64M", "CMD5Digest", BM_CMD5Digest64M},
               .peer = {"BM_OpenSslMd5_64M", "OpenSSL EVP_Digest MD5", BM_OpenSslMd5_64M},
               .configure = [](benchmark::internal::Benchmark *b) { b->Unit(benchmark::kMillisecond); }});
    return bench.Run();
}
