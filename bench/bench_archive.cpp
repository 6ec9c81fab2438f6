// Archiving a design tree of 2,000 child records with 1 KB blocks, and reading
// it back, beside a memcpy of the same byte count. All three run on a warm heap:
// the buffers of one iteration reuse memory the allocator got before.
#include "core/dlg_file.h"
#include "core/object_encoding.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

std::unique_ptr<CDlgFile> designTree()
{
    auto root = std::make_unique<CDlgFile>();
    root->ControlKind = 0;
    root->Caption = QStringLiteral("客户资料");
    for (int i = 0; i < 2000; ++i) {
        auto child = std::make_unique<CDlgFile>();
        child->ControlKind = 1 + i % 20;
        child->Left = i;
        child->Name = QStringLiteral("控件%1").arg(i);
        child->Caption = QStringLiteral("Caption %1").arg(i);
        child->Str12 = QStringLiteral("select * from t where id=%1").arg(i);
        child->Data1 = QByteArray(1024, char(i));
        root->AddChild(std::move(child));
    }
    return root;
}

const CDlgFile &tree()
{
    static const auto instance = designTree();
    return *instance;
}

const QByteArray &treeBytes()
{
    static const QByteArray bytes = ObjectToBytes(&tree());
    return bytes;
}

void BM_ArchiveWrite(benchmark::State &state)
{
    for (auto _ : state) {
        QByteArray bytes = ObjectToBytes(&tree());
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * treeBytes().size());
}
BENCHMARK(BM_ArchiveWrite)->Unit(benchmark::kMillisecond);

void BM_ArchiveRead(benchmark::State &state)
{
    const QByteArray &bytes = treeBytes();
    for (auto _ : state) {
        auto object = BytesToObject(bytes);
        if (!object)
            state.SkipWithError("tree did not read back");
        benchmark::DoNotOptimize(object.get());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ArchiveRead)->Unit(benchmark::kMillisecond);

void BM_Memcpy(benchmark::State &state)
{
    const QByteArray &source = treeBytes();
    QByteArray target(source.size(), Qt::Uninitialized);
    for (auto _ : state) {
        std::memcpy(target.data(), source.constData(), size_t(source.size()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * source.size());
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's throughput to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            const auto it = run.counters.find("bytes_per_second");
            if (it != run.counters.end() && run.run_type == Run::RT_Iteration)
                rates[run.run_name.function_name] = it->second.value;
        }
    }
    std::map<std::string, double> rates;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double copy = reporter.rates["BM_Memcpy"];
    std::printf("tree of 2000 records with 1 KB blocks: %.2f MB\n", treeBytes().size() / 1e6);
    for (const char *name : {"BM_ArchiveWrite", "BM_ArchiveRead"}) {
        const double rate = reporter.rates[name];
        if (rate > 0 && copy > 0)
            std::printf("%s: %.0f MB/s, memcpy %.0f MB/s, ratio %.3f of memcpy\n", name, rate / 1e6,
                        copy / 1e6, rate / copy);
    }
    benchmark::Shutdown();
    return 0;
}
