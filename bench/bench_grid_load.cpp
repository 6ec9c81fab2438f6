// Filling a grid from a query reply beside parsing the same rows document alone
// (this project's own CXmlDoc): rows of eight columns (an integer key, six texts
// and a decimal column), one page (the grid's PageRecordCount 0). The grid builds
// its columns, takes every row into its cells (the key into the operation column,
// the decimals written with the column's precision) and sets its page controls;
// the parse reads every value of every row. The sides run in turns.
//
// Figures: the first load of a session (each side once in a process of its own,
// where every page the load fills is a fresh page the system must supply; five
// processes each; goal: at most 2 times the first parse); repeated loads into a
// new grid and reloads of one grid, with freed memory kept in the process (goal:
// at most 2 times the parse); a QTableWidget filled from pugixml, what a user
// would write without the grid; and the cost per row, which must stay flat: a
// load of 1,000,000 rows at most 1.2 times the time per row of 10,000, each
// counted beyond the cost of a load of one row. Page faults per row are counted
// beside the times. Each side's widgets are made untimed; their ends are timed.
#include "interleaved.h"

#include "grid/grid_ctrl.h"

#include "core/get_data.h"
#include "core/xml_doc.h"

#include <QApplication>
#include <QTableWidget>
#include <QWidget>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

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

// The page faults per row of a run, as a counter.
void CountFaults(benchmark::State &state, long faults, int rows)
{
    state.SetItemsProcessed(state.iterations() * rows);
    state.counters["faults/row"] = double(faults) / double(state.iterations() * rows);
}

// A new grid for each pass, as a panel that opens builds it: made untimed (the
// panel makes it before its reply comes); the load and the grid's end are timed,
// as the peers' are.
void GridLoad(benchmark::State &state, int rows)
{
    const CGetData &reply = Reply(rows);
    QWidget window;
    window.resize(780, 520);
    long faults = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto grid = NewGrid(window);
        const long before = PageFaults();
        state.ResumeTiming();
        grid->OnLoadReply(reply);
        benchmark::DoNotOptimize(grid->GetRowCount());
        faults += PageFaults() - before;
        if (grid->GetRowCount() != rows + 1) {
            state.SkipWithError("the grid lost rows");
            return;
        }
        grid.reset();
    }
    CountFaults(state, faults, rows);
}

// One load of `rows` into a new grid and its end, in seconds.
double TimedLoad(QWidget &window, const CGetData &reply)
{
    auto grid = NewGrid(window);
    const auto start = std::chrono::steady_clock::now();
    grid->OnLoadReply(reply);
    benchmark::DoNotOptimize(grid->GetRowCount());
    grid.reset();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The cost of `rows` rows beyond what any load costs: each pass times a load of
// `rows` and a load of one row, and counts the difference.
void GridLoadBeyondOneRow(benchmark::State &state, int rows)
{
    const CGetData &reply = Reply(rows), &oneRow = Reply(1);
    QWidget window;
    window.resize(780, 520);
    for (auto _ : state) {
        const double all = TimedLoad(window, reply);
        const double fixed = TimedLoad(window, oneRow);
        state.SetIterationTime(std::max(all - fixed, 1e-9));
    }
}

void ParseRows(benchmark::State &state, int rows)
{
    const CGetData &reply = Reply(rows);
    long faults = 0;
    for (auto _ : state) {
        const long before = PageFaults();
        benchmark::DoNotOptimize(ParseAndReadRows(reply.ResultXml));
        faults += PageFaults() - before;
    }
    CountFaults(state, faults, rows);
}

// Reloads of one grid: its rows replaced by the reply's (the paging and reload of a panel).
void GridReload(benchmark::State &state, int rows)
{
    const CGetData &reply = Reply(rows);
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
    CountFaults(state, faults, rows);
}

// What a user would write without the grid: the document parsed by pugixml and
// every value put into a QTableWidget as an item.
void PugixmlIntoTableWidget(benchmark::State &state, int rows)
{
    const QByteArray utf8 = Reply(rows).ResultXml.toUtf8();
    QWidget window;
    window.resize(780, 520);
    for (auto _ : state) {
        // Made untimed, as the grid is.
        state.PauseTiming();
        auto table = std::make_unique<QTableWidget>(&window);
        table->setGeometry(10, 10, 760, 500);
        state.ResumeTiming();
        pugi::xml_document doc;
        doc.load_buffer(utf8.constData(), size_t(utf8.size()));
        const pugi::xml_node contents = doc.child("Contents");
        int columns = 0;
        for (pugi::xml_node c = contents.child("FIELD").child("COL"); c; c = c.next_sibling("COL"))
            ++columns;
        table->setColumnCount(columns);
        table->setRowCount(rows);
        int row = 0;
        for (pugi::xml_node r = contents.child("ROW"); r; r = r.next_sibling("ROW"), ++row) {
            int column = 0;
            for (pugi::xml_node v = r.first_child(); v; v = v.next_sibling(), ++column)
                table->setItem(row, column, new QTableWidgetItem(QString::fromUtf8(v.child_value())));
        }
        benchmark::DoNotOptimize(table->rowCount());
        table.reset();
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    vesk::bench::Interleaved bench(argc, argv);
    // Repeated runs keep freed memory in the process, as the other benchmarks do;
    // a first run has the allocator as the program has it.
    if (!bench.measuringFirstPass())
        vesk::bench::KeepFreedMemory();
    QApplication app(argc, argv);
    using vesk::bench::Goal;
    using vesk::bench::Side;
    const bool small = bench.shortPass();
    const int middle = small ? 10000 : 100000, largest = small ? 20000 : 1000000;
    const auto ms = [](benchmark::internal::Benchmark *b) { b->Unit(benchmark::kMillisecond); };
    const auto load = [](const std::string &id, int rows) {
        return Side{id, "grid load, " + std::to_string(rows) + " rows",
                    [rows](benchmark::State &state) { GridLoad(state, rows); }, double(rows)};
    };
    const auto parse = [](const std::string &id, int rows) {
        return Side{id, "CXmlDoc parse, " + std::to_string(rows) + " rows",
                    [rows](benchmark::State &state) { ParseRows(state, rows); }, double(rows)};
    };
    // The first load of a session: each side once in a process of its own.
    bench.Add({.label = "first grid load / first parse of the same document, " + std::to_string(middle) + " rows",
               .ours = load("BM_GridLoadFirst_" + std::to_string(middle), middle),
               .peer = parse("BM_ParseRowsFirst_" + std::to_string(middle), middle),
               .goal = Goal{.limit = 2},
               .peerIsOurs = true,
               .turns = 0,
               .firstRuns = 5,
               .configure = ms});
    for (const int rows : small ? std::vector<int>{10000} : std::vector<int>{10000, middle}) {
        bench.Add({.label = "grid load / parse of the same document, " + std::to_string(rows) + " rows, new grid each pass",
                   .ours = load("BM_GridLoad_" + std::to_string(rows), rows),
                   .peer = parse("BM_ParseRows_" + std::to_string(rows), rows),
                   .goal = Goal{.limit = 2},
                   .peerIsOurs = true,
                   .configure = ms});
    }
    bench.Add({.label = "grid reload / parse of the same document, " + std::to_string(middle) + " rows",
               .ours = {"BM_GridReload_" + std::to_string(middle), "grid reload",
                        [middle](benchmark::State &state) { GridReload(state, middle); }, double(middle)},
               .peer = parse("BM_ParseRows_" + std::to_string(middle) + "_2", middle),
               .goal = Goal{.limit = 2},
               .peerIsOurs = true,
               .configure = ms});
    bench.Add({.label = "grid load / pugixml parse into a QTableWidget, 10,000 rows",
               .ours = load("BM_GridLoad_10000_2", 10000),
               .peer = {"BM_PugixmlTableWidget_10000", "pugixml into QTableWidget items",
                        [](benchmark::State &state) { PugixmlIntoTableWidget(state, 10000); }, 10000},
               .configure = ms});
    // Flat cost per row: what the rows of a new grid's load cost beyond a load of
    // one row (the fixed cost of any load), at the largest size against 10,000 rows.
    const auto beyondOneRow = [](const std::string &id, int rows) {
        return Side{id, "grid load beyond one row, " + std::to_string(rows) + " rows",
                    [rows](benchmark::State &state) { GridLoadBeyondOneRow(state, rows); }, double(rows - 1)};
    };
    bench.Add({.label = "grid load per row beyond a load's fixed cost, " + std::to_string(largest) + " rows / 10,000 rows",
               .ours = beyondOneRow("BM_GridLoadRows_" + std::to_string(largest), largest),
               .peer = beyondOneRow("BM_GridLoadRows_10000", 10000),
               .goal = Goal{.limit = 1.2},
               .peerIsOurs = true,
               .turns = small ? 2 : 5,
               .configure = [](benchmark::internal::Benchmark *b) { b->Unit(benchmark::kMillisecond)->UseManualTime(); },
               .cpuRatio = false});
    return bench.Run();
}
