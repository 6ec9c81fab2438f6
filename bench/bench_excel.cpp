// The grid's Excel export of 100,000 rows x 10 columns: the query's answer (the
// result document, as the export receives it) parsed, each value formatted as the
// grid shows it, and written as text cells of an .xlsx in constant memory; beside
// libxlsxwriter writing the same cell texts directly, also in constant memory.
// Both end with the workbook on disk. Before the timings, each side runs once in
// a child process of its own, and the growth of its resident memory is printed
// for 10,000 and 100,000 rows: both sides should stay flat (the answer is walked in
// place, and the writer keeps one row). The sides run in turns; goal: at most 1.5
// times libxlsxwriter, with flat memory. A short pass writes 10,000 rows.
#include "grid/grid_ctrl.h"
#include "grid/out_excel.h"

#include "core/xml_doc.h"

#include "interleaved.h"

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kColumns = 10;

struct Fixture {
    QString resultXml;                    // the query's answer: an ID column and 10 more
    std::vector<std::string> cells;       // the texts the sheet gets, row by row
    std::vector<std::string> headings;
};

QString ColumnName(int c)
{
    return QStringLiteral("列%1").arg(c + 1);
}

// Column types: texts, decimals (shown with 2 decimals), integers and a date.
int ColumnType(int c)
{
    static const int types[kColumns] = {202, 202, 131, 3, 135, 202, 5, 202, 3, 202};
    return types[c];
}

QString RawValue(int row, int c)
{
    switch (c % 5) {
    case 0:
        return QStringLiteral("物料%1").arg(row);
    case 1:
        return QStringLiteral("N%1-%2").arg(row).arg(c);
    case 2:
        return QString::number(row * 1.5 + c, 'f', 4);
    case 3:
        return QString::number(row % 997);
    default:
        return c == 4 ? QStringLiteral("2024-01-02 %1:%2:00").arg(row % 24, 2, 10, QChar(u'0')).arg(row % 60, 2, 10, QChar(u'0'))
                      : QStringLiteral("备注 %1").arg(row % 13);
    }
}

Fixture MakeFixture(int rows, const CGridCtrl &grid)
{
    Fixture f;
    QString xml = QStringLiteral("<Contents><FIELD><COL TYPE=\"3\">ID</COL>");
    for (int c = 0; c < kColumns; ++c) {
        xml += QStringLiteral("<COL TYPE=\"%1\">%2</COL>").arg(ColumnType(c)).arg(ColumnName(c));
        f.headings.push_back(ColumnName(c).toStdString());
    }
    xml += QStringLiteral("</FIELD>");
    f.cells.reserve(size_t(rows) * kColumns);
    for (int row = 1; row <= rows; ++row) {
        xml += QStringLiteral("<ROW><ID>%1</ID>").arg(row);
        for (int c = 0; c < kColumns; ++c) {
            const QString value = RawValue(row, c);
            xml += u'<' + ColumnName(c) + u'>' + CXmlDoc::EscapeText(value, false) + QStringLiteral("</")
                   + ColumnName(c) + u'>';
            ExportColumn column;
            column.Name = ColumnName(c);
            column.Type = ColumnType(c);
            f.cells.push_back(ExportValueText(&grid, column, value).toStdString());
        }
        xml += QStringLiteral("</ROW>");
    }
    f.resultXml = xml + QStringLiteral("</Contents>");
    return f;
}

// The grid the export reads its formats from: decimals with 2 places.
CGridCtrl &TheGrid()
{
    static CGridCtrl *grid = [] {
        auto *g = new CGridCtrl(1, kColumns + 1, 1, 1);
        g->DataKeyField = QStringLiteral("ID");
        for (int c = 0; c < kColumns; ++c) {
            g->SetItemText(0, c + 1, ColumnName(c));
            g->GetCell(0, c + 1)->Param = ColumnType(c);
            g->GetCell(0, c + 1)->SetSpareInteger(2);
        }
        return g;
    }();
    return *grid;
}

const Fixture &TheFixture(int rows)
{
    static std::map<int, Fixture *> fixtures;
    Fixture *&f = fixtures[rows];
    if (!f)
        f = new Fixture(MakeFixture(rows, TheGrid()));
    return *f;
}

QTemporaryDir &Dir()
{
    static QTemporaryDir dir;
    return dir;
}

bool Ours(const Fixture &f, const QString &path)
{
    return WriteResultWorkbook(TheGrid(), f.resultXml, QStringLiteral("物料"), true, path).ok;
}

bool Peer(const Fixture &f, const QString &path)
{
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    lxw_workbook *workbook = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, "物料");
    lxw_format *text = workbook_add_format(workbook);
    format_set_num_format(text, "@");
    worksheet_set_column(sheet, 0, 16383, LXW_DEF_COL_WIDTH, text);
    for (int c = 0; c < kColumns; ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), f.headings[size_t(c)].c_str(), text);
    const size_t rows = f.cells.size() / kColumns;
    for (size_t row = 0; row < rows; ++row) {
        for (int c = 0; c < kColumns; ++c)
            worksheet_write_string(sheet, lxw_row_t(row + 1), lxw_col_t(c), f.cells[row * kColumns + size_t(c)].c_str(),
                                   text);
    }
    return workbook_close(workbook) == LXW_NO_ERROR;
}

void ExportGrid(benchmark::State &state, int rows)
{
    const Fixture &f = TheFixture(rows);
    const QString path = Dir().filePath(QStringLiteral("ours.xlsx"));
    for (auto _ : state) {
        if (!Ours(f, path))
            state.SkipWithError("export failed");
    }
}

void LibxlsxwriterDirect(benchmark::State &state, int rows)
{
    const Fixture &f = TheFixture(rows);
    const QString path = Dir().filePath(QStringLiteral("peer.xlsx"));
    for (auto _ : state) {
        if (!Peer(f, path))
            state.SkipWithError("libxlsxwriter failed");
    }
}

long StatusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(std::strlen(field))).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// Runs one side once in a child process and prints how far its resident memory
// grew above where the child started (the fixture already in memory).
void PrintMemoryGrowth(const char *side, int rows, bool (*write)(const Fixture &, const QString &))
{
    const Fixture &f = TheFixture(rows);
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        // The peak so far is the parent's: start the count from here.
        QFile reset(QStringLiteral("/proc/self/clear_refs"));
        if (reset.open(QIODevice::WriteOnly))
            reset.write("5");
        reset.close();
        const long start = StatusKiB("VmRSS:");
        const bool ok = write(f, Dir().filePath(QStringLiteral("memory.xlsx")));
        const long peak = StatusKiB("VmHWM:");
        std::printf("%-26s %7d rows: peak resident growth %6.1f MiB%s\n", side, rows, double(peak - start) / 1024.0,
                    ok ? "" : " (FAILED)");
        std::fflush(stdout);
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    vesk::bench::Interleaved bench(argc, argv);
    QApplication app(argc, argv);
    // The folder is made here, so that the measuring children below share it
    // and it is removed when this process ends.
    Dir();
    const int rows = bench.shortPass() ? 10000 : 100000;
    for (int size : {10000, rows}) {
        PrintMemoryGrowth("export (answer + writer)", size, Ours);
        PrintMemoryGrowth("libxlsxwriter direct", size, Peer);
        if (size == rows)
            break;
    }
    const std::string cells = rows == 100000 ? "100,000 x 10" : "10,000 x 10";
    bench.Add({.label = "export " + cells + " cells / libxlsxwriter writing the same cells (constant memory)",
               .ours = {"BM_ExportGrid", "grid's Excel export", [rows](benchmark::State &state) { ExportGrid(state, rows); }},
               .peer = {"BM_LibxlsxwriterDirect", "libxlsxwriter direct",
                        [rows](benchmark::State &state) { LibxlsxwriterDirect(state, rows); }},
               .goal = vesk::bench::Goal{.limit = 1.5},
               .configure = [](benchmark::internal::Benchmark *b) { b->Unit(benchmark::kMillisecond); }});
    return bench.Run();
}
