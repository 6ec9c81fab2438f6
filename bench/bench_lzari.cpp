// LZARI against zlib level 6 on the same bytes: speed both ways and size. The
// input-size series shows that compression cost per byte does not grow with input
// (the goal: linear). The sides run in turns; no ratio goal was set, so the
// ratios are reported.
#include "core/lzari_coder.h"

#include "interleaved.h"

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

const Bytes &mixed70k()
{
    static const Bytes data = readFile(VESK_TESTDATA_DIR "/lzari/mixed70k.bin");
    return data;
}

// Pseudo-English with numbers and XML-like lines, about what request bodies hold.
Bytes textLike(std::size_t size)
{
    static const char *const words[] = {
        "the", "order", "customer", "amount", "date", "of", "and", "in", "report", "value",
        "status", "pending", "review", "paid", "total", "<ROW>", "</ROW>", "<NAME>", "</NAME>",
        "department", "city", "note", "invoice", "shipped", "returned", "account", "balance",
        "for", "with", "by", "query", "table", "record", "field", "user", "group"};
    std::uint32_t x = 20240101;
    auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    std::string text;
    std::size_t column = 0;
    while (text.size() < size) {
        std::string word = words[next() % std::size(words)];
        if (next() % 7 == 0)
            word = std::to_string(next() % 100000) + "." + std::to_string(next() % 100);
        text += word;
        column += word.size() + 1;
        if (column > 72) {
            text += '\n';
            column = 0;
        } else {
            text += ' ';
        }
    }
    text.resize(size);
    return Bytes(text.begin(), text.end());
}

const Bytes &text1M()
{
    static const Bytes data = textLike(1 << 20);
    return data;
}

const Bytes &input(int which) { return which == 0 ? mixed70k() : text1M(); }

Bytes lzariCompress(const Bytes &in)
{
    LzariCoder coder;
    coder.CompressMemory(in.data(), in.size());
    return Bytes(coder.ResultData(), coder.ResultData() + coder.ResultSize());
}

// The quick encoder of the protocol's frames: the same format from other matches.
Bytes lzariQuickCompress(const Bytes &in)
{
    LzariCoder coder;
    coder.CompressQuickly(in.data(), in.size());
    return Bytes(coder.ResultData(), coder.ResultData() + coder.ResultSize());
}

Bytes zlibCompress(const Bytes &in)
{
    uLongf size = compressBound(uLong(in.size()));
    Bytes out(size);
    if (compress2(out.data(), &size, in.data(), uLong(in.size()), 6) != Z_OK)
        throw std::runtime_error("zlib compress failed");
    out.resize(size);
    return out;
}

void setLabel(benchmark::State &state, int which) { state.SetLabel(which == 0 ? "mixed70k" : "text1M"); }

// Both coders hand back a vector of their own, so the copy-out is measured alike.
template <Bytes (*compress)(const Bytes &)>
void BM_Compress(benchmark::State &state)
{
    const Bytes &in = input(int(state.range(0)));
    std::size_t packed = 0;
    for (auto _ : state) {
        const Bytes out = compress(in);
        packed = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * in.size()));
    state.counters["ratio"] = double(packed) / double(in.size());
    setLabel(state, int(state.range(0)));
}

void BM_LzariCompress(benchmark::State &state) { BM_Compress<lzariCompress>(state); }
void BM_LzariQuickCompress(benchmark::State &state) { BM_Compress<lzariQuickCompress>(state); }
void BM_ZlibCompress(benchmark::State &state) { BM_Compress<zlibCompress>(state); }

void BM_LzariDecompress(benchmark::State &state)
{
    const Bytes &in = input(int(state.range(0)));
    const Bytes packed = lzariCompress(in);
    for (auto _ : state) {
        LzariCoder coder;
        if (!coder.DecompressMemory(packed.data(), packed.size()) || coder.ResultSize() != in.size())
            state.SkipWithError("decompression failed");
        benchmark::DoNotOptimize(coder.ResultData());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * in.size()));
    setLabel(state, int(state.range(0)));
}

void BM_ZlibDecompress(benchmark::State &state)
{
    const Bytes &in = input(int(state.range(0)));
    const Bytes packed = zlibCompress(in);
    Bytes out(in.size());
    for (auto _ : state) {
        uLongf size = uLongf(out.size());
        if (uncompress(out.data(), &size, packed.data(), uLong(packed.size())) != Z_OK)
            state.SkipWithError("zlib uncompress failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * in.size()));
    setLabel(state, int(state.range(0)));
}

// Cost per byte must stay flat as the input grows (matching is bounded by the window).
void BM_LzariCompressScaling(benchmark::State &state)
{
    const Bytes in = textLike(std::size_t(state.range(0)));
    for (auto _ : state) {
        LzariCoder coder;
        coder.CompressMemory(in.data(), in.size());
        benchmark::DoNotOptimize(coder.ResultData());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * in.size()));
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_LzariCompressScaling)
    ->RangeMultiplier(4)
    ->Range(1 << 16, 1 << 22)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace

int main(int argc, char **argv)
{
    vesk::bench::Interleaved bench(argc, argv);
    // Sizes do not depend on timing: print them once up front.
    std::printf("compressed size / input size:\n");
    for (int which : {0, 1}) {
        const Bytes &in = input(which);
        const double lzari = double(lzariCompress(in).size()) / double(in.size());
        const double quick = double(lzariQuickCompress(in).size()) / double(in.size());
        const double zlib = double(zlibCompress(in).size()) / double(in.size());
        std::printf("  %-9s lzari %.4f  lzari quick %.4f  zlib-6 %.4f  lzari/zlib %.3f\n",
                    which == 0 ? "mixed70k" : "text1M", lzari, quick, zlib, lzari / zlib);
    }
    std::printf("\n");
    // No ratio goal was set for the coder: its ratios to zlib are reported. Its
    // compression cost must stay linear in its input (the scaling series above).
    for (int which : {0, 1}) {
        const std::string input = which == 0 ? "mixed70k" : "text1M";
        const std::string arg = "_" + input;
        const auto on = [which](benchmark::internal::Benchmark *b) { b->Arg(which)->Unit(benchmark::kMillisecond); };
        bench.Add({.label = "compress " + input + ": LZARI / zlib level 6 (no goal set; reported)",
                   .ours = {"BM_LzariCompress" + arg, "LZARI", BM_LzariCompress},
                   .peer = {"BM_ZlibCompress" + arg, "zlib level 6", BM_ZlibCompress},
                   .configure = on});
        bench.Add({.label = "compress " + input + ": LZARI quick (the protocol's frames) / zlib level 6 (no goal set; reported)",
                   .ours = {"BM_LzariQuickCompress" + arg, "LZARI quick", BM_LzariQuickCompress},
                   .peer = {"BM_ZlibCompress" + arg + "_2", "zlib level 6", BM_ZlibCompress},
                   .configure = on});
        bench.Add({.label = "decompress " + input + ": LZARI / zlib (no goal set; reported)",
                   .ours = {"BM_LzariDecompress" + arg, "LZARI", BM_LzariDecompress},
                   .peer = {"BM_ZlibDecompress" + arg, "zlib", BM_ZlibDecompress},
                   .configure = on});
    }
    return bench.Run();
}
