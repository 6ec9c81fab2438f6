// A report request (command 6) answered by the local executor on SQLite: 500
// pages from 10,000 detail records (page header with page number and count,
// record number and four fields per record, page totals, a group footer with
// the grand total and average), the whole Contents document included. Beside
// it a plain recordset walk of the same rows that reads the same fields as
// text. Freed memory stays with the process between passes (warm heap), and
// each repetition starts with an untimed pass.
#include "core/dlg_file.h"
#include "core/get_data.h"
#include "core/object_encoding.h"
#include "core/request_command.h"
#include "core/send_data.h"
#include "data/ado_recordset.h"
#include "data/data_service.h"
#include "database_bench.h"
#include "reports/fill/report_fill_registration.h"
#include "reports/model/report_design.h"
#include "reports/model/report_page.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int kRows = 10000;
constexpr int kPages = 500;
constexpr int kReportNode = 1;

QString g_sqliteString;

const QString kQuery = QStringLiteral("select ID, Name, Amount, Created, Note from bench order by ID");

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

void BM_ReportFill_Sqlite(benchmark::State &state)
{
    CDataService service;
    if (!service.m_MainConnection.Open(g_sqliteString)) {
        state.SkipWithError(qPrintable(service.m_MainConnection.GetLastErrorText()));
        return;
    }
    CSendData request;
    request.Command = RequestCommand::FillReport;
    request.Number1 = kReportNode;
    request.Text10 = kQuery;
    const std::unique_ptr<CGetData> first = service.ExecuteLocalRequest(request);
    if (first->Status != 1 || !first->ResultXml.contains(QStringLiteral("<PAGE%1>").arg(kPages))
        || first->ResultXml.contains(QStringLiteral("<PAGE%1>").arg(kPages + 1))) {
        state.SkipWithError("the report was not filled into 500 pages");
        return;
    }
    const qsizetype size = first->ResultXml.size();
    state.counters["chars"] = double(size);
    for (auto _ : state) {
        const std::unique_ptr<CGetData> reply = service.ExecuteLocalRequest(request);
        if (reply->Status != 1 || reply->ResultXml.size() != size) {
            state.SkipWithError("the report changed between passes");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// The same rows and fields as the detail band reads, as text.
void BM_RecordsetWalk_Sqlite(benchmark::State &state)
{
    CADOConnection connection;
    if (!connection.Open(g_sqliteString)) {
        state.SkipWithError(qPrintable(connection.GetLastErrorText()));
        return;
    }
    const auto walk = [&] {
        CADORecordset rs(connection);
        qsizetype chars = 0;
        if (!rs.OpenQuery(kQuery))
            return chars;
        for (rs.MoveFirst(); !rs.IsEof(); rs.MoveNext()) {
            chars += rs.GetFieldText(QStringLiteral("ID"), 2, 0).size();
            chars += rs.GetFieldText(QStringLiteral("Name"), 2, 0).size();
            chars += rs.GetFieldText(QStringLiteral("Amount"), 2, 0).size();
            chars += rs.GetFieldText(QStringLiteral("Created"), 2, 1).size();
        }
        return chars;
    };
    walk();
    for (auto _ : state)
        benchmark::DoNotOptimize(walk());
    state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_ReportFill_Sqlite)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordsetWalk_Sqlite)->Repetitions(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    using namespace vesk::bench;
    const char *const program = "bench_report_fill";
    RegisterReportFill();
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("bench.db"));
    g_sqliteString = FileConnectionString(file);
    if (!CreateSqliteFile(program, file)
        || !FillDatabase(program, g_sqliteString, BenchTableCreate(false), BenchTableInsert(false, kRows), true)
        || !storeReport(program))
        return 1;

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto fill = reporter.times.find("BM_ReportFill_Sqlite/repeats:5");
    const auto walk = reporter.times.find("BM_RecordsetWalk_Sqlite/repeats:5");
    std::printf("\nreport fill on SQLite, %d pages from %d detail records, beside a recordset walk of the same rows "
                "(best of 5, goal: at most 3):\n", kPages, kRows);
    if (fill == reporter.times.end() || walk == reporter.times.end() || walk->second <= 0) {
        std::printf("not measured\n");
        return 0;
    }
    std::printf("fill %.1f ms: %.0f pages/s, %.2f us per detail record\n", fill->second,
                kPages / (fill->second / 1000.0), fill->second * 1000.0 / kRows);
    std::printf("walk %.1f ms: %.2f us per record\n", walk->second, walk->second * 1000.0 / kRows);
    std::printf("ratio %.2f\n", fill->second / walk->second);
    return 0;
}
