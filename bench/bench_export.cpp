// The enciphered export of 100,000 changed rows (read, written as the document,
// converted to code page 936, enciphered and written to a file) in MB/s of the
// file, beside bare DES-ECB over the same number of bytes: OpenSSL's, the one a
// user would pick, and this project's own. The sides run in turns on a warm heap.
// The goal: the export runs at least half as fast as the bare cipher. The
// PostgreSQL pairs run when VESK_TEST_PG names a cluster.
#include "core/des_cipher.h"
#include "data/ado_connection.h"
#include "database_bench.h"
#include "interleaved.h"
#include "openssl_des.h"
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

void Export(benchmark::State &state, const QString &connectionString, const std::string &label)
{
    if (connectionString.isEmpty()) {
        state.SkipWithError(vesk::bench::kNoPostgres);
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

// Bare DES-ECB, this project's own or OpenSSL's, over as many bytes as the
// engine's export file holds (the export runs first in every turn).
void DesSameBytes(benchmark::State &state, const std::string &engine, bool openssl)
{
    const auto found = g_fileBytes.find(engine);
    if (found == g_fileBytes.end()) {
        state.SkipWithError("the export did not run");
        return;
    }
    std::vector<std::uint8_t> data(size_t(found->second) / 8 * 8, 0x5a);
    ExportKey key;
    QString error;
    ReadExportKey(&key, &error);
    if (!openssl) {
        const DesSchedule schedule = DesKeySchedule(key.data(), DesEncrypt);
        for (auto _ : state) {
            DesEcb(data.size() / 8, data.data(), schedule, data.data());
            benchmark::ClobberMemory();
        }
    } else {
        vesk::bench::OpenSslDesEcb des(key.data());
        if (!des.ready()) {
            state.SkipWithError("OpenSSL DES-ECB (legacy provider) unavailable");
            return;
        }
        for (auto _ : state) {
            des.encipher(data.data(), data.size());
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(state.iterations() * qint64(data.size()));
}

} // namespace

int main(int argc, char **argv)
{
    vesk::bench::Interleaved bench(argc, argv);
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
    } else {
        std::printf("VESK_TEST_PG names no cluster: the PostgreSQL pairs are not measured\n");
    }

    // Throughput over the same bytes: the export's file against the bare cipher;
    // the processor time of this thread is printed beside the wall clock (for
    // PostgreSQL it leaves out the server's share).
    const auto ms = [](benchmark::internal::Benchmark *b) { b->Unit(benchmark::kMillisecond); };
    for (const bool pg : {false, true}) {
        if (pg && !postgres.available())
            continue;
        const std::string engine = pg ? "postgres" : "sqlite";
        const std::string name = pg ? "PostgreSQL" : "SQLite";
        const QString connection = pg ? g_postgresString : g_sqliteString;
        const Body exportBody = [connection, engine](benchmark::State &state) { Export(state, connection, engine); };
        bench.Add({.label = name + ": enciphered export of 100,000 rows / OpenSSL's DES-ECB over the same bytes",
                   .ours = {"BM_Export_" + name, "export (read, document, code page, cipher, file)", exportBody},
                   .peer = {"BM_OpenSslDes_" + name, "OpenSSL DES-ECB",
                            [engine](benchmark::State &state) { DesSameBytes(state, engine, true); }},
                   .goal = Goal{.kind = Goal::AtLeast, .limit = 0.5, .throughput = true},
                   .configure = ms});
        bench.Add({.label = name + ": enciphered export / this project's DesEcb over the same bytes",
                   .ours = {"BM_Export_" + name + "_2", "export", exportBody},
                   .peer = {"BM_DesEcb_" + name, "DesEcb",
                            [engine](benchmark::State &state) { DesSameBytes(state, engine, false); }},
                   .goal = Goal{.kind = Goal::AtLeast, .limit = 0.5, .throughput = true},
                   .peerIsOurs = true,
                   .configure = ms});
    }
    const int result = bench.Run();
    for (const auto &[engine, bytes] : g_fileBytes)
        std::printf("%s export file: %.1f MB\n", engine.c_str(), double(bytes) / 1048576.0);
    return result;
}
