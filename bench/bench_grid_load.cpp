// Filling a grid from a query reply beside parsing the same rows document alone:
// 10,000 and 100,000 rows of eight columns (an integer key, six texts and a
// decimal column), one page (the grid's PageRecordCount 0). The grid builds its
// columns, takes every row into its cells (the key into the operation column, the
// decimals written with the column's precision) and sets its page controls; the
// peer parses the document and reads every value of every row. Goal: at most 2
// times the parse, and linear in the rows.
//
// Measured three ways. Repeated: many runs in one process, a new grid each time or
// one grid reloaded (its rows replaced, as paging does), with freed memory kept in
// the process, so that the work is measured. First: each run in a process of its
// own, as the first load of a session, where every page the load fills is a fresh
// page the system must supply (on a virtual machine often the larger part of the
// cost); the page faults per row are counted beside the time.
#include "peer_ratios.h"

#include "grid/grid_ctrl.h"

#include "core/get_data.h"
#include "core/xml_doc.h"

#include <QApplication>
#include <QProcess>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace {

const char *const kColumns[] = {"ID", "客户", "电话", "地区", "品名", "规格", "备注", "金额"};

// A rows document as the executor writes it.
QString RowsDocument(int rows)
{
    QString text;
    text.reserve(rows * 160);
    text += QStringLiteral("<Contents><FIELD>");
    for (const char *column : kColumns) {
        const QString name = QString::fromUtf8(column);
        const int type = name == QLatin1String("ID") ? 3 : name == QStringLiteral("金额") ? 131 : 202;
        text += QStringLiteral("<COL TYPE=\"%1\">%2</COL>").arg(type).arg(name);
    }
    text += QStringLiteral("</FIELD>");
    for (int row = 1; row <= rows; ++row) {
        text += QStringLiteral("<ROW><ID>%1</ID><客户>客户%2</客户><电话>010-%3</电话><地区>北京</地区>"
                               "<品名>品名%1</品名><规格>%4mm</规格><备注>第%1行</备注><金额>%5</金额></ROW>")
                    .arg(row)
                    .arg(row % 97)
                    .arg(60000000 + row)
                    .arg(row % 13)
                    .arg(row * 1.25, 0, 'f', 2);
    }
    text += QStringLiteral("</Contents>");
    return text;
}

const CGetData &Reply(int rows)
{
    static std::map<int, CGetData> replies;
    CGetData &reply = replies[rows];
    if (reply.ResultXml.isEmpty()) {
        reply.Status = 1;
        reply.ResultXml = RowsDocument(rows);
        reply.Number2 = 0;
        reply.Number3 = 1;
        reply.Number4 = rows;
    }
    return reply;
}

// Parses the document and reads every value of every row, as the grid's load does.
qsizetype ParseAndReadRows(const QString &document)
{
    CXmlDoc doc;
    doc.SetDocText(document);
    doc.FindElement();
    qsizetype characters = 0;
    while (doc.FindChildElement(QStringLiteral("ROW"))) {
        doc.EnterElement();
        while (doc.FindChildElement())
            characters += doc.GetChildText().size();
        doc.LeaveElement();
    }
    return characters;
}

// A grid as a panel builds it, ready for its first reply.
std::unique_ptr<CGridCtrl> NewGrid(QWidget &window)
{
    auto grid = std::make_unique<CGridCtrl>(0, 0, 0, 0, &window);
    grid->DataKeyField = QStringLiteral("ID");
    grid->PageRecordCount = 0;
    grid->ShowFormat = QStringLiteral("<Contents><ITEM PRECISION=\"2\">金额</ITEM></Contents>");
    grid->CreateFromDefinition(&window, QRect(10, 10, 760, 500));
    return grid;
}

// The page faults of the process so far: each is a page the system supplied.
long PageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The processor time of this thread, the system's work for its page faults included.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The page faults per row of a run, as a counter.
void CountFaults(benchmark::State &state, long faults)
{
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["faults/row"] = double(faults) / double(state.iterations() * state.range(0));
}

// Repeated runs (one untimed run first).
void BM_ParseRows(benchmark::State &state)
{
    const CGetData &reply = Reply(int(state.range(0)));
    benchmark::DoNotOptimize(ParseAndReadRows(reply.ResultXml));
    long faults = 0;
    for (auto _ : state) {
        const long before = PageFaults();
        benchmark::DoNotOptimize(ParseAndReadRows(reply.ResultXml));
        faults += PageFaults() - before;
    }
    CountFaults(state, faults);
}

void BM_GridLoad(benchmark::State &state)
{
    const CGetData &reply = Reply(int(state.range(0)));
    QWidget window;
    window.resize(780, 520);
    NewGrid(window)->OnLoadReply(reply);
    long faults = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto grid = NewGrid(window);
        const long before = PageFaults();
        state.ResumeTiming();
        grid->OnLoadReply(reply);
        benchmark::DoNotOptimize(grid->GetRowCount());
        faults += PageFaults() - before;
        state.PauseTiming();
        grid.reset();
        state.ResumeTiming();
    }
    CountFaults(state, faults);
}

// Reloads of one grid: its rows replaced by the reply's (the paging and reload of a panel).
void BM_GridReload(benchmark::State &state)
{
    const CGetData &reply = Reply(int(state.range(0)));
    QWidget window;
    window.resize(780, 520);
    auto grid = NewGrid(window);
    grid->OnLoadReply(reply);
    long faults = 0;
    for (auto _ : state) {
        const long before = PageFaults();
        grid->OnLoadReply(reply);
        benchmark::DoNotOptimize(grid->GetRowCount());
        faults += PageFaults() - before;
    }
    CountFaults(state, faults);
}

// The first run of a process started with "--first=parse:<rows>" or
// "--first=grid:<rows>": prints its seconds and page faults.
int RunFirst(const char *what)
{
    const char *colon = std::strchr(what, ':');
    const int rows = colon ? std::atoi(colon + 1) : 0;
    const bool grid = std::strncmp(what, "grid:", 5) == 0;
    if (rows <= 0 || (!grid && std::strncmp(what, "parse:", 6) != 0))
        return 2;
    const CGetData &reply = Reply(rows);
    QWidget window;
    window.resize(780, 520);
    std::unique_ptr<CGridCtrl> loaded = grid ? NewGrid(window) : nullptr;
    const long faults = PageFaults();
    const double cpu = ThreadSeconds();
    const auto start = std::chrono::steady_clock::now();
    if (loaded)
        loaded->OnLoadReply(reply);
    else
        benchmark::DoNotOptimize(ParseAndReadRows(reply.ResultXml));
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    std::printf("%.6f %.6f %ld\n", ThreadSeconds() - cpu, wall.count(), PageFaults() - faults);
    return loaded && loaded->GetRowCount() != rows + 1 ? 1 : 0;
}

// Each iteration a process of its own. The time taken is the processor time of the
// load, which a busy machine changes less than the time on the clock (also shown).
void RunFirstInChildren(benchmark::State &state, const char *what)
{
    const QString argument = QStringLiteral("--first=%1:%2").arg(QLatin1String(what)).arg(state.range(0));
    double faults = 0;
    double wall = 0;
    for (auto _ : state) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {argument});
        if (!child.waitForFinished(300000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            state.SkipWithError("the measuring process failed");
            return;
        }
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
        state.SetIterationTime(figures.value(0).toDouble());
        wall += figures.value(1).toDouble();
        faults += figures.value(2).toDouble();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["wall_ms"] = 1000 * wall / double(state.iterations());
    state.counters["faults/row"] = faults / double(state.iterations() * state.range(0));
}

void BM_ParseRowsFirst(benchmark::State &state)
{
    RunFirstInChildren(state, "parse");
}

void BM_GridLoadFirst(benchmark::State &state)
{
    RunFirstInChildren(state, "grid");
}

BENCHMARK(BM_ParseRows)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridLoad)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridReload)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
// One run per process, five processes; the ratios take the medians of the processor time.
BENCHMARK(BM_ParseRowsFirst)->Arg(10000)->Arg(100000)->Iterations(1)->Repetitions(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridLoadFirst)->Arg(10000)->Arg(100000)->Iterations(1)->Repetitions(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool first = argc == 2 && std::strncmp(argv[1], "--first=", 8) == 0;
    // Repeated runs keep freed memory in the process, as the other benchmarks do;
    // a first run has the allocator as the program has it.
    if (!first) {
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
        mallopt(M_MMAP_THRESHOLD, 64 << 20);
    }
    QApplication app(argc, argv);
    if (first)
        return RunFirst(argv[1] + 8);
    const auto median = [](const char *name, const char *rows) {
        return std::string(name) + "/" + rows + "/iterations:1/repeats:5/manual_time_median";
    };
    return vesk::bench::runWithRatios(
        argc, argv,
        {{"grid load / parse, 10,000 rows", "BM_GridLoad/10000", "BM_ParseRows/10000"},
         {"grid load / parse, 100,000 rows", "BM_GridLoad/100000", "BM_ParseRows/100000"},
         {"grid reload / parse, 10,000 rows", "BM_GridReload/10000", "BM_ParseRows/10000"},
         {"grid reload / parse, 100,000 rows", "BM_GridReload/100000", "BM_ParseRows/100000"},
         {"first grid load / first parse, 10,000 rows", median("BM_GridLoadFirst", "10000"),
          median("BM_ParseRowsFirst", "10000")},
         {"first grid load / first parse, 100,000 rows", median("BM_GridLoadFirst", "100000"),
          median("BM_ParseRowsFirst", "100000")},
         {"first grid load, 100,000 / 10,000 rows", median("BM_GridLoadFirst", "100000"),
          median("BM_GridLoadFirst", "10000")}});
}
