// The enciphered export of 100,000 changed rows (read, written as the document,
// converted to code page 936, enciphered and written to a file) in MB/s of the
// file, beside bare DES-ECB over the same number of bytes, on a warm heap. The goal:
// the export runs at least half as fast as the bare cipher. The PostgreSQL pair
// runs when VESK_TEST_PG names a cluster.
#include "core/des_cipher.h"
#include "data/ado_connection.h"
#include "database_bench.h"
#include "runtime/enciphered_transfer.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <malloc.h>
#include <tuple>
#include <vector>

namespace {

constexpr int kRows = 100000;

QString g_folder;
QString g_sqliteString;
QString g_postgresString;
std::map<std::string, qint64> g_fileBytes;

QString TableCreate(bool postgres)
{
    return postgres ? QStringLiteral("create table 订货(ID serial primary key, BID varchar(40), 品名 varchar(50), "
                                     "数量 integer, 金额 numeric(12,4), 交货 timestamp, 备注 text, LastTime timestamp)")
                    : QStringLiteral("create table 订货(ID integer primary key autoincrement, BID varchar(40), "
                                     "品名 varchar(50), 数量 integer, 金额 numeric(12,4), 交货 datetime, 备注 text, "
                                     "LastTime datetime)");
}

QString TableInsert(bool postgres)
{
    return (postgres ? QStringLiteral("insert into 订货(BID,品名,数量,金额,交货,备注,LastTime) select 'B' || i, "
                                      "'螺丝 M' || (i % 40), i % 500, i * 1.2345, timestamp '2024-01-01' + (i % 1000) "
                                      "* interval '1 hour', '第' || i || '批 <急> & 备注', timestamp '2024-06-01' from "
                                      "generate_series(1, %1) as i")
                     : QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<%1) "
                                      "insert into 订货(BID,品名,数量,金额,交货,备注,LastTime) select 'B' || i, "
                                      "'螺丝 M' || (i % 40), i % 500, i * 1.2345, datetime('2024-01-01', '+' || (i % "
                                      "1000) || ' hours'), '第' || i || '批 <急> & 备注', '2024-06-01 00:00:00' from n"))
        .arg(kRows);
}

// The best wall and CPU time per pass of each benchmark (milliseconds).
class TimesReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration)
                continue;
            const auto [it, added] = times.emplace(run.benchmark_name(),
                                                   std::pair{run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()});
            if (!added)
                it->second = {std::min(it->second.first, run.GetAdjustedRealTime()),
                              std::min(it->second.second, run.GetAdjustedCPUTime())};
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, std::pair<double, double>> times;
};

void Export(benchmark::State &state, const QString &connectionString, const std::string &label)
{
    if (connectionString.isEmpty()) {
        state.SkipWithError("VESK_TEST_PG not set");
        return;
    }
    CADOConnection connection;
    if (!connection.Open(connectionString)) {
        state.SkipWithError(qPrintable(connection.GetLastErrorText()));
        return;
    }
    ExportKey key;
    QString error;
    ReadExportKey(&key, &error);
    const QString path = g_folder + QStringLiteral("/bench.zb");
    qint64 bytes = 0;
    for (auto _ : state) {
        QByteArray file;
        if (!BuildExportBytes(connection, ParseExportValue(QStringLiteral("2024-01-01@订货")), QString(), &file, &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        EncipherExportBytes(file, key);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(file) != file.size()) {
            state.SkipWithError("the file could not be written");
            return;
        }
        bytes = file.size();
    }
    g_fileBytes[label] = bytes;
    state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_Export_Sqlite(benchmark::State &state)
{
    Export(state, g_sqliteString, "sqlite");
}

void BM_Export_Postgres(benchmark::State &state)
{
    Export(state, g_postgresString, "postgres");
}

// Bare DES-ECB over as many bytes as the SQLite export's file holds.
void BM_DesEcb_SameBytes(benchmark::State &state)
{
    const auto found = g_fileBytes.find("sqlite");
    if (found == g_fileBytes.end()) {
        state.SkipWithError("the SQLite export did not run");
        return;
    }
    std::vector<std::uint8_t> data(size_t(found->second), 0x5a);
    ExportKey key;
    QString error;
    ReadExportKey(&key, &error);
    const DesSchedule schedule = DesKeySchedule(key.data(), DesEncrypt);
    for (auto _ : state) {
        DesEcb(data.size() / 8, data.data(), schedule, data.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * qint64(data.size()));
}

BENCHMARK(BM_Export_Sqlite)->Unit(benchmark::kMillisecond)->MinTime(1)->Repetitions(5);
BENCHMARK(BM_Export_Postgres)->Unit(benchmark::kMillisecond)->MinTime(1)->Repetitions(5);
BENCHMARK(BM_DesEcb_SameBytes)->Unit(benchmark::kMillisecond)->MinTime(1)->Repetitions(5);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A warm heap: what a pass frees stays with the process for the next one.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    QTemporaryDir folder;
    g_folder = folder.path();
    const QString sqliteFile = folder.filePath(QStringLiteral("bench.db"));
    g_sqliteString = FileConnectionString(sqliteFile);
    using namespace vesk::bench;
    if (!CreateSqliteFile("bench_export", sqliteFile)
        || !FillDatabase("bench_export", g_sqliteString, TableCreate(false), TableInsert(false)))
        return 1;
    PostgresBenchDatabase postgres("bench_export");
    if (postgres.failed())
        return 1;
    if (postgres.available()) {
        g_postgresString = postgres.initString();
        if (!FillDatabase("bench_export", g_postgresString, TableCreate(true), TableInsert(true)))
            return 1;
    }

    benchmark::Initialize(&argc, argv);
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // Throughput over the same bytes, best of five repetitions: the export's MB/s
    // beside the cipher's, by the wall clock and by the process's CPU time
    // (steadier on a busy machine; for PostgreSQL it leaves out the server's share).
    const auto find = [&](const std::string &name) {
        for (const auto &[key, times] : reporter.times)
            if (key.rfind(name + "/", 0) == 0 || key == name)
                return times;
        return std::pair{0.0, 0.0};
    };
    const auto des = find("BM_DesEcb_SameBytes");
    const double desMb = double(g_fileBytes["sqlite"]) / 1048576.0;
    std::printf("\n%d changed rows of 7 exported columns, warm heap:\n", kRows);
    for (const auto &[label, name, engine] : {std::tuple{"SQLite", "BM_Export_Sqlite", "sqlite"},
                                              std::tuple{"PostgreSQL", "BM_Export_Postgres", "postgres"}}) {
        const auto times = find(name);
        const auto bytes = g_fileBytes.find(engine);
        if (times.first <= 0 || des.first <= 0 || bytes == g_fileBytes.end()) {
            std::printf("%s: not measured\n", label);
            continue;
        }
        const double mb = double(bytes->second) / 1048576.0;
        const double wall = mb / times.first, desWall = desMb / des.first;
        const double cpu = mb / times.second, desCpu = desMb / des.second;
        std::printf("%s: export %.1f MB/s, bare DES-ECB %.1f MB/s over %.1f MB: ratio %.2f by the wall clock, "
                    "%.2f by CPU time (goal 0.5 or more)\n",
                    label, wall * 1000, desWall * 1000, mb, wall / desWall, cpu / desCpu);
    }
    return 0;
}
