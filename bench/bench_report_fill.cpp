// A report request (command 6) answered by the local executor on SQLite: pages
// of twenty detail records each (page header with page number and count, record
// number and four fields per record, page totals, a group footer with the grand
// total and average), the whole Contents document included. Measured in turns
// against a recordset walk that reads the same fields as text (this project's
// own code; goal: at most 3 times) and against what a user would write without
// the report engine: the rows walked and the same cells drawn with QPdfWriter.
// The fill must grow linearly: the time per record at 100,000 records (5,000
// pages; 10,000 in a short pass) at most 1.2 times that at a tenth of it, the
// fixed cost of a fill (timed as a one-page fill) taken out of both, on a warm
// heap (freed memory kept by the process) and on fresh memory (the heap given
// back before every pass, to a system that holds enough memory for the pass).
#include "core/dlg_file.h"
#include "core/get_data.h"
#include "core/object_encoding.h"
#include "core/request_command.h"
#include "core/send_data.h"
#include "data/ado_recordset.h"
#include "data/data_service.h"
#include "database_bench.h"
#include "interleaved.h"
#include "platform/huge_pages.h"
#include "reports/fill/report_fill_registration.h"
#include "reports/model/report_design.h"
#include "reports/model/report_page.h"

#include <QFont>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

constexpr int kRecordsPerPage = 20;
constexpr int kReportNode = 1;

QString g_sqliteString;
QString g_folder;

CReportCell &addCell(CReportBand &band, qint32 kind, qint32 left, qint32 width, const QString &field = QString())
{
    auto cell = std::make_unique<CReportCell>();
    cell->CellKind = kind;
    cell->Rect = {left, 0, left + width, -band.BandHeight * 100};
    cell->FieldName = field;
    cell->CellSource = field.isEmpty() && kind != ReportCellKind::RecordNumber ? QString() : QStringLiteral("清单");
    CReportCell &added = *cell;
    band.AddCell(std::move(cell));
    return added;
}

CReportBand &addBand(CReportPage &page, qint32 kind, qint32 heightMm, const QString &source = QString())
{
    auto band = std::make_unique<CReportBand>();
    band->BandKind = kind;
    band->BandHeight = heightMm;
    band->BandSource = source;
    CReportBand &added = *band;
    page.AddBand(std::move(band));
    return added;
}

// 230 mm between page header and footer hold a group header and twenty
// 11 mm detail bands: 10,000 records make 500 pages.
std::unique_ptr<CReportPage> benchReport()
{
    auto page = std::make_unique<CReportPage>();
    page->MasterSource = QStringLiteral("清单");
    CReportBand &pageHeader = addBand(*page, ReportBandKind::PageHeader, 10);
    addCell(pageHeader, ReportCellKind::Text, 0, 10000).CellText = QStringLiteral("销售清单");
    addCell(pageHeader, ReportCellKind::PageNumber, 10000, 3500);
    addCell(pageHeader, ReportCellKind::PageCount, 13500, 3500);
    CReportBand &groupHeader = addBand(*page, ReportBandKind::GroupHeader, 5);
    addCell(groupHeader, ReportCellKind::Text, 0, 17000).CellText = QStringLiteral("明细");
    CReportBand &detail = addBand(*page, ReportBandKind::Detail, 11, QStringLiteral("清单"));
    addCell(detail, ReportCellKind::RecordNumber, 0, 1500);
    addCell(detail, ReportCellKind::Field, 1500, 2000, QStringLiteral("ID"));
    addCell(detail, ReportCellKind::Field, 3500, 5500, QStringLiteral("Name"));
    addCell(detail, ReportCellKind::Field, 9000, 3000, QStringLiteral("Amount"));
    addCell(detail, ReportCellKind::Field, 12000, 5000, QStringLiteral("Created")).Format = 1;
    CReportBand &groupFooter = addBand(*page, ReportBandKind::GroupFooter, 8);
    addCell(groupFooter, ReportCellKind::GrandTotal, 0, 8500, QStringLiteral("Amount"));
    addCell(groupFooter, ReportCellKind::GrandAverage, 8500, 8500, QStringLiteral("Amount"));
    CReportBand &pageFooter = addBand(*page, ReportBandKind::PageFooter, 10);
    addCell(pageFooter, ReportCellKind::Text, 0, 9000).CellText = QStringLiteral("本页合计");
    addCell(pageFooter, ReportCellKind::PageTotal, 9000, 8000, QStringLiteral("Amount"));
    return page;
}

bool storeReport(const char *program)
{
    CADOConnection db;
    const std::unique_ptr<CDlgFile> design = ReportPageToDesign(*benchReport());
    platform::db::Error error;
    if (!db.Open(g_sqliteString)
        || !db.GetConnection()->execute(
            QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowObject) values(%1,0,'清单',4,%2)")
                .arg(kReportNode)
                .arg(db.GetConnection()->placeholder(1)),
            {platform::db::Value::fromBytes(ObjectToBytes(design.get()))}, nullptr, nullptr, nullptr, &error)) {
        std::fprintf(stderr, "%s: %s%s\n", program, qUtf8Printable(db.GetLastErrorText()),
                     qUtf8Printable(error.description));
        return false;
    }
    return true;
}

QString QueryOf(int rows)
{
    return QStringLiteral("select ID, Name, Amount, Created, Note from bench where ID<=%1 order by ID").arg(rows);
}

CSendData FillRequest(int rows)
{
    CSendData request;
    request.Command = RequestCommand::FillReport;
    request.Number1 = kReportNode;
    request.Text10 = QueryOf(rows);
    return request;
}

// The whole document holds every page and no more.
bool FilledAllPages(const CGetData &reply, int rows)
{
    const int pages = rows / kRecordsPerPage;
    return reply.ResultXml.contains(QStringLiteral("<PAGE%1>").arg(pages))
           && !reply.ResultXml.contains(QStringLiteral("<PAGE%1>").arg(pages + 1));
}

void FillReport(benchmark::State &state, int rows, bool fresh = false)
{
    CDataService service;
    if (!service.m_MainConnection.Open(g_sqliteString)) {
        state.SkipWithError(qPrintable(service.m_MainConnection.GetLastErrorText()));
        return;
    }
    CSendData request = FillRequest(rows);
    bool checked = false;
    for (auto _ : state) {
        if (fresh)
            vesk::bench::GiveHeapBack(state);
        const std::unique_ptr<CGetData> reply = service.ExecuteLocalRequest(request);
        if (reply->Status != 1) {
            state.SkipWithError(qPrintable(reply->Message));
            return;
        }
        if (!checked) {
            // The whole document once, off the clock.
            state.PauseTiming();
            checked = true;
            const bool filled = FilledAllPages(*reply, rows);
            state.ResumeTiming();
            if (!filled) {
                state.SkipWithError("the report was not filled into its pages");
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

// Memory the system holds for the next pass: a block as large as the pass may
// need, touched and given back. This machine's hypervisor takes back memory a
// guest has given back in large amounts, and touching it again costs some 30
// times a page the guest still holds (200 MB touched again one to three seconds
// after it was given back: mostly 1.6 to 3.7 ms per MB; at once: 0.1 ms; 20 MB:
// 0.1 ms either way). Without this, a pass of 100,000 records on fresh memory
// draws on such memory and one of 10,000 does not: the difference would measure
// the hypervisor, not the fill.
void HoldSystemMemory(qsizetype bytes)
{
    const size_t size = (size_t(bytes) + platform::kHugePageBytes - 1) / platform::kHugePageBytes * platform::kHugePageBytes;
    auto *block = static_cast<char *>(platform::MapHugePageBlock(size));
    if (!block)
        return;
    for (size_t i = 0; i < size; i += 4096)
        block[i] = 1;
    platform::UnmapHugePageBlock(block, size);
}

// What a fill costs per record once its fixed cost (the request, the design, the
// statement) is taken out: each pass fills `rows` records and a single page, and
// counts the difference, for rows - kRecordsPerPage records.
void FillReportPerRecord(benchmark::State &state, int rows, bool fresh)
{
    CDataService service;
    if (!service.m_MainConnection.Open(g_sqliteString)) {
        state.SkipWithError(qPrintable(service.m_MainConnection.GetLastErrorText()));
        return;
    }
    const auto timedFill = [&](int n, bool check) -> std::optional<double> {
        if (fresh) {
            malloc_trim(0);
            // A record's text takes under 2 KB, its row and sort far less.
            HoldSystemMemory(qsizetype(n) * 4096);
        }
        CSendData request = FillRequest(n);
        const auto start = std::chrono::steady_clock::now();
        const std::unique_ptr<CGetData> reply = service.ExecuteLocalRequest(request);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (reply->Status != 1 || (check && !FilledAllPages(*reply, n))) {
            state.SkipWithError(reply->Status != 1 ? qPrintable(reply->Message)
                                                   : "the report was not filled into its pages");
            return std::nullopt;
        }
        return seconds;
    };
    // Each turn starts with a pass not counted: the first pass after the other
    // side's turn would find a warm heap too small for it.
    if (!timedFill(kRecordsPerPage, false) || !timedFill(rows, false))
        return;
    for (auto _ : state) {
        const std::optional<double> page = timedFill(kRecordsPerPage, false);
        const std::optional<double> all = page ? timedFill(rows, true) : std::nullopt;
        if (!all)
            return;
        state.SetIterationTime(std::max(*all - *page, 1e-9));
    }
    state.SetItemsProcessed(state.iterations() * (rows - kRecordsPerPage));
}

// The same rows and fields as the detail band reads, as text.
void WalkRecordset(benchmark::State &state, int rows)
{
    CADOConnection connection;
    if (!connection.Open(g_sqliteString)) {
        state.SkipWithError(qPrintable(connection.GetLastErrorText()));
        return;
    }
    for (auto _ : state) {
        CADORecordset rs(connection);
        qsizetype chars = 0;
        if (!rs.OpenQuery(QueryOf(rows))) {
            state.SkipWithError(qPrintable(rs.GetLastErrorText()));
            return;
        }
        for (rs.MoveFirst(); !rs.IsEof(); rs.MoveNext()) {
            chars += rs.GetFieldText(QStringLiteral("ID"), 2, 0).size();
            chars += rs.GetFieldText(QStringLiteral("Name"), 2, 0).size();
            chars += rs.GetFieldText(QStringLiteral("Amount"), 2, 0).size();
            chars += rs.GetFieldText(QStringLiteral("Created"), 2, 1).size();
        }
        benchmark::DoNotOptimize(chars);
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

// What a user would write without the report engine: the rows walked with the
// recordset and the same cells drawn straight onto PDF pages with QPdfWriter
// (page header with the page number and count, the record number and four
// fields per record, the page total, the grand total and average at the end).
void DrawWithQPdfWriter(benchmark::State &state, int rows)
{
    CADOConnection connection;
    if (!connection.Open(g_sqliteString)) {
        state.SkipWithError(qPrintable(connection.GetLastErrorText()));
        return;
    }
    const QString path = g_folder + QStringLiteral("/plain.pdf");
    for (auto _ : state) {
        CADORecordset rs(connection);
        if (!rs.OpenQuery(QueryOf(rows))) {
            state.SkipWithError(qPrintable(rs.GetLastErrorText()));
            return;
        }
        const int pages = (rs.GetRecordCount() + kRecordsPerPage - 1) / kRecordsPerPage;
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(254); // a dot a tenth of a millimetre
        QPainter painter(&writer);
        painter.setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 9));
        const auto cell = [&](int left, int top, int width, int height, const QString &text) {
            painter.drawText(QRect(left, top, width, height), Qt::AlignLeft | Qt::AlignVCenter, text);
        };
        int record = 0, page = 0, onPage = 0;
        double pageTotal = 0, total = 0;
        const auto startPage = [&] {
            if (page > 0)
                writer.newPage();
            ++page;
            cell(0, 0, 1000, 100, QStringLiteral("销售清单"));
            cell(1000, 0, 350, 100, QString::number(page));
            cell(1350, 0, 350, 100, QString::number(pages));
            cell(0, 100, 1700, 50, QStringLiteral("明细"));
        };
        const auto endPage = [&] {
            cell(0, 2400, 900, 100, QStringLiteral("本页合计"));
            cell(900, 2400, 800, 100, QString::number(pageTotal, 'f', 2));
            pageTotal = 0;
            onPage = 0;
        };
        for (rs.MoveFirst(); !rs.IsEof(); rs.MoveNext()) {
            if (onPage == 0)
                startPage();
            const int top = 150 + onPage * 110;
            const double amount = rs.GetFieldText(QStringLiteral("Amount"), 2, 0).toDouble();
            cell(0, top, 150, 110, QString::number(++record));
            cell(150, top, 200, 110, rs.GetFieldText(QStringLiteral("ID"), 2, 0));
            cell(350, top, 550, 110, rs.GetFieldText(QStringLiteral("Name"), 2, 0));
            cell(900, top, 300, 110, QString::number(amount, 'f', 2));
            cell(1200, top, 500, 110, rs.GetFieldText(QStringLiteral("Created"), 2, 1));
            pageTotal += amount;
            total += amount;
            if (++onPage == kRecordsPerPage)
                endPage();
        }
        cell(0, 2350, 850, 80, QString::number(total, 'f', 2));
        cell(850, 2350, 850, 80, QString::number(record ? total / record : 0, 'f', 2));
        if (onPage > 0)
            endPage();
        painter.end();
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    vesk::bench::Interleaved bench(argc, argv);
    QGuiApplication app(argc, argv);
    vesk::bench::KeepFreedMemory();
    using namespace vesk::bench;
    const char *const program = "bench_report_fill";
    const int largest = bench.shortPass() ? 10000 : 100000;
    RegisterReportFill();
    QTemporaryDir folder;
    g_folder = folder.path();
    const QString file = folder.filePath(QStringLiteral("bench.db"));
    g_sqliteString = FileConnectionString(file);
    if (!CreateSqliteFile(program, file)
        || !FillDatabase(program, g_sqliteString, BenchTableCreate(false), BenchTableInsert(false, largest), true)
        || !storeReport(program))
        return 1;

    const auto ms = [](benchmark::internal::Benchmark *b) { b->Unit(benchmark::kMillisecond); };
    const auto fill = [](const std::string &id, int rows) {
        return Side{id, "report fill, " + std::to_string(rows) + " records",
                    [rows](benchmark::State &state) { FillReport(state, rows); }, double(rows)};
    };
    bench.Add({.label = "report fill, 10,000 records into 500 pages / recordset walk of the same rows and fields",
               .ours = fill("BM_ReportFill_10000", 10000),
               .peer = {"BM_RecordsetWalk_10000", "recordset walk", [](benchmark::State &state) { WalkRecordset(state, 10000); },
                        10000},
               .goal = Goal{.limit = 3},
               .peerIsOurs = true,
               .configure = ms});
    bench.Add({.label = "report fill, 10,000 records / the rows walked and the same cells drawn with QPdfWriter",
               .ours = fill("BM_ReportFill_10000_2", 10000),
               .peer = {"BM_QPdfWriter_10000", "recordset walk drawn with QPdfWriter",
                        [](benchmark::State &state) { DrawWithQPdfWriter(state, 10000); }, 10000},
               .configure = ms});
    // Linear growth: the time per record at the largest size against a tenth of
    // it, the fixed cost of a fill taken out of both; a step in the cost per
    // record between them shows in full.
    const int smaller = largest / 10;
    const auto manualMs = [](benchmark::internal::Benchmark *b) { b->UseManualTime()->Unit(benchmark::kMillisecond); };
    const auto perRecord = [](const std::string &id, int rows, bool fresh) {
        return Side{id,
                    "report fill per record, " + std::to_string(rows) + " records" + (fresh ? ", fresh memory" : ""),
                    [rows, fresh](benchmark::State &state) { FillReportPerRecord(state, rows, fresh); },
                    double(rows - kRecordsPerPage)};
    };
    for (const bool fresh : {false, true}) {
        const std::string name = fresh ? "BM_ReportFillPerRecordFresh_" : "BM_ReportFillPerRecord_";
        bench.Add({.label = std::string(fresh ? "report fill per record on fresh memory" : "report fill per record")
                            + ", fixed cost taken out: " + std::to_string(largest) + " records ("
                            + std::to_string(largest / kRecordsPerPage) + " pages) / " + std::to_string(smaller)
                            + " records",
                   .ours = perRecord(name + std::to_string(largest), largest, fresh),
                   .peer = perRecord(name + std::to_string(smaller), smaller, fresh),
                   .goal = Goal{.limit = 1.2},
                   .configure = manualMs});
    }
    return bench.Run();
}
