// DES ECB over 16 MB (warm heap) against OpenSSL's DES-ECB from its legacy provider,
// the sides in turns. No goal was set for the cipher; the ratio is reported.
#include "core/des_cipher.h"

#include "interleaved.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <cstdint>
#include <vector>

namespace {

constexpr std::size_t Size = 16u << 20;
const std::uint8_t Key[8] = {0x3b, 0x38, 0x98, 0x37, 0x15, 0x20, 0xf7, 0x5e};

std::vector<std::uint8_t> &buffer()
{
    static std::vector<std::uint8_t> data(Size, 0x5a);
    return data;
}

void BM_DesEcbEncrypt16M(benchmark::State &state)
{
    auto &data = buffer();
    const DesSchedule schedule = DesKeySchedule(Key, DesEncrypt);
    for (auto _ : state) {
        DesEcb(Size / 8, data.data(), schedule, data.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * Size));
}

void BM_OpenSslDesEcb16M(benchmark::State &state)
{
    OSSL_PROVIDER *legacy = OSSL_PROVIDER_load(nullptr, "legacy");
    OSSL_PROVIDER *base = OSSL_PROVIDER_load(nullptr, "default");
    EVP_CIPHER *cipher = EVP_CIPHER_fetch(nullptr, "DES-ECB", nullptr);
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    if (!legacy || !cipher || !ctx || !EVP_EncryptInit_ex2(ctx, cipher, Key, nullptr, nullptr)) {
        state.SkipWithError("OpenSSL DES-ECB (legacy provider) unavailable");
    } else {
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        auto &data = buffer();
        for (auto _ : state) {
            int written = 0;
            EVP_EncryptUpdate(ctx, data.data(), &written, data.data(), int(Size));
            benchmark::ClobberMemory();
        }
        state.SetBytesProcessed(std::int64_t(state.iterations() * Size));
    }
    EVP_CIPHER_CTX_free(ctx);
    EVP_CIPHER_free(cipher);
    if (base)
        OSSL_PROVIDER_unload(base);
    if (legacy)
        OSSL_PROVIDER_unload(legacy);
}

void BM_DesKeySchedule(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(DesKeySchedule(Key, DesDecrypt));
}

BENCHMARK(BM_DesKeySchedule);

} // namespace

int main(int argc, char **argv)
{
    vesk::bench::Interleaved bench(argc, argv);
    buffer();
    bench.Add({.label = "DES-ECB over 16 MB: DesEcb / OpenSSL's DES-ECB (no goal set; reported)",
               .ours = {"BM_DesEcbEncrypt16M", "DesEcb", BM_DesEcbEncrypt16M},
               .peer = {"BM_OpenSslDesEcb16M", "OpenSSL DES-ECB (legacy provider)", BM_OpenSslDesEcb16M},
               .configure = [](benchmark::internal::Benchmark *b) { b->Unit(benchmark::kMillisecond); }});
    return bench.Run();
}
