// Archiving a design tree of 2,000 child records with 1 KB blocks, and reading
// it back, beside what a user would write without the archive: QDataStream
// storing and reading the same fields of the same records. A memcpy of the same
// byte count is shown as the floor. The sides run in turns, on a warm heap (the
// buffers of one pass reuse memory the allocator got before). No goal was set
// for the archive; its ratios are reported.
#include "interleaved.h"

#include "core/dlg_file.h"
#include "core/object_encoding.h"

#include <benchmark/benchmark.h>

#include <QDataStream>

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

// What a user would write without the archive: every field of every record, the
// children after their parent, through QDataStream.
void StreamOut(QDataStream &out, const CDlgFile &record)
{
    out << record.ControlKind;
    for (int n = 1; n <= 18; ++n)
        out << const_cast<CDlgFile &>(record).Integer(n);
    for (int n = 1; n <= 35; ++n)
        out << const_cast<CDlgFile &>(record).String(n);
    for (int n = 1; n <= 6; ++n)
        out << const_cast<CDlgFile &>(record).Trailing(n);
    out << record.Data1 << record.Data2;
    out.writeRawData(reinterpret_cast<const char *>(&record.Font.LogFont), LOGFONTW::archivedSize);
    out << record.Font.TextColor << qint32(record.Children.GetSize());
    for (qsizetype i = 0; i < record.Children.GetSize(); ++i)
        StreamOut(out, *record.Child(i));
}

std::unique_ptr<CDlgFile> StreamIn(QDataStream &in)
{
    auto record = std::make_unique<CDlgFile>();
    in >> record->ControlKind;
    for (int n = 1; n <= 18; ++n)
        in >> record->Integer(n);
    for (int n = 1; n <= 35; ++n)
        in >> record->String(n);
    for (int n = 1; n <= 6; ++n)
        in >> record->Trailing(n);
    in >> record->Data1 >> record->Data2;
    in.readRawData(reinterpret_cast<char *>(&record->Font.LogFont), LOGFONTW::archivedSize);
    qint32 children = 0;
    in >> record->Font.TextColor >> children;
    for (qint32 i = 0; i < children && in.status() == QDataStream::Ok; ++i)
        record->AddChild(StreamIn(in));
    return record;
}

QByteArray Streamed()
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    StreamOut(out, tree());
    return bytes;
}

void BM_QDataStreamWrite(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Streamed().data());
    state.SetBytesProcessed(state.iterations() * treeBytes().size());
}

void BM_QDataStreamRead(benchmark::State &state)
{
    const QByteArray bytes = Streamed();
    for (auto _ : state) {
        QDataStream in(bytes);
        auto record = StreamIn(in);
        if (in.status() != QDataStream::Ok || record->Children.GetSize() != 2000)
            state.SkipWithError("the stream did not read back");
        benchmark::DoNotOptimize(record.get());
    }
    state.SetBytesProcessed(state.iterations() * treeBytes().size());
}

// The floor: copying as many bytes.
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

} // namespace

int main(int argc, char **argv)
{
    vesk::bench::Interleaved bench(argc, argv);
    std::printf("tree of 2000 records with 1 KB blocks: %.2f MB archived, %.2f MB through QDataStream\n",
                treeBytes().size() / 1e6, Streamed().size() / 1e6);
    const auto ms = [](benchmark::internal::Benchmark *b) { b->Unit(benchmark::kMillisecond); };
    // No goal was set for the archive: its ratios are reported.
    bench.Add({.label = "store the tree: CArchive / QDataStream writing the same fields (no goal set; reported)",
               .ours = {"BM_ArchiveWrite", "CArchive (ObjectToBytes)", BM_ArchiveWrite},
               .peer = {"BM_QDataStreamWrite", "QDataStream", BM_QDataStreamWrite},
               .configure = ms});
    bench.Add({.label = "read the tree back: CArchive / QDataStream into the same records (no goal set; reported)",
               .ours = {"BM_ArchiveRead", "CArchive (BytesToObject)", BM_ArchiveRead},
               .peer = {"BM_QDataStreamRead", "QDataStream", BM_QDataStreamRead},
               .configure = ms});
    bench.Add({.label = "store the tree / memcpy of the archive's bytes (the floor)",
               .ours = {"BM_ArchiveWrite_2", "CArchive (ObjectToBytes)", BM_ArchiveWrite},
               .peer = {"BM_Memcpy", "memcpy", BM_Memcpy},
               .configure = ms});
    bench.Add({.label = "read the tree back / memcpy of the archive's bytes (the floor)",
               .ours = {"BM_ArchiveRead_2", "CArchive (BytesToObject)", BM_ArchiveRead},
               .peer = {"BM_Memcpy_2", "memcpy", BM_Memcpy},
               .configure = ms});
    return bench.Run();
}
