// CXmlDoc against pugixml on a rows document of the size a 100,000-row result
// set reaches (about 20 MB): parse it and read every value. Each side builds a
// fresh document per iteration from its natural input (CXmlDoc the UTF-16 text
// a reply carries, pugixml the UTF-8 bytes). Measured with a warm heap: freed
// memory stays with the process, because memory touched for the first time is
// slow enough on these machines to drown the work itself. Also measured:
// parsing at growing sizes and appending rows, whose times must grow linearly.
#include "core/xml_doc.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <malloc.h>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace {

const QStringList kColumns{"ID", "CODE", "NAME", "AMOUNT", "CREATED", "NOTE", "FLAG"};

// One row's values; the note carries an escaped character now and then.
QStringList rowValues(int i)
{
    static const QStringList names{"张三", "李四丰", "王五有限公司", "赵六", "Acme Ltd."};
    return {QString::number(i),
            QStringLiteral("C%1").arg(i, 7, 10, QLatin1Char('0')),
            names[i % names.size()],
            QString::number(i * 12.345678, 'f', 6),
            QStringLiteral("2024-%1-%2 10:%3:00").arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                .arg(1 + i % 28, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0')),
            i % 7 == 0 ? QStringLiteral("R&D <%1> 客户备注").arg(i) : QStringLiteral("备注 %1 正常").arg(i),
            i % 2 ? QStringLiteral("-1") : QStringLiteral("0")};
}

// The document as the executor writes it: header, then one line per element.
QString rowsDocument(int rows)
{
    QString text = QStringLiteral("<DATA>\r\n<FIELD>\r\n");
    const int types[] = {3, 202, 202, 131, 135, 203, 11};
    for (int c = 0; c < kColumns.size(); ++c)
        text += QStringLiteral("<COL TYPE=\"%1\">%2</COL>\r\n").arg(types[c]).arg(kColumns[c]);
    text += QStringLiteral("</FIELD>\r\n");
    for (int i = 0; i < rows; ++i) {
        text += QStringLiteral("<ROW>\r\n");
        const QStringList values = rowValues(i);
        for (int c = 0; c < kColumns.size(); ++c) {
            text += QStringLiteral("<%1>%2</%1>\r\n").arg(kColumns[c], CXmlDoc::EscapeText(values[c], false));
        }
        text += QStringLiteral("</ROW>\r\n");
    }
    text += QStringLiteral("</DATA>\r\n");
    return text;
}

struct Document {
    QString text;
    QByteArray utf8;
    int rows = 0;
};

// About 20 MB of UTF-8.
const Document &bigDocument()
{
    static const Document doc = [] {
        Document d;
        const int perRow = int(rowsDocument(1000).toUtf8().size() / 1000);
        d.rows = 20 * 1000 * 1000 / perRow;
        d.text = rowsDocument(d.rows);
        d.utf8 = d.text.toUtf8();
        return d;
    }();
    return doc;
}

// Reads every column name and every value as a receiver of a reply does.
qsizetype readAll(CXmlDoc &doc)
{
    qsizetype total = 0;
    QStringList columns;
    doc.FindChildElement(QStringLiteral("FIELD"));
    doc.EnterElement();
    const QString col = QStringLiteral("COL");
    while (doc.FindChildElement(col))
        columns << doc.GetChildText();
    doc.LeaveElement();
    const QString row = QStringLiteral("ROW");
    while (doc.FindChildElement(row)) {
        doc.EnterElement();
        for (const QString &column : columns) {
            doc.FindChildElement(column);
            total += doc.GetChildText().size();
        }
        doc.LeaveElement();
    }
    return total;
}

void BM_CXmlDoc_ParseAndReadAll(benchmark::State &state)
{
    const Document &big = bigDocument();
    for (auto _ : state) {
        CXmlDoc doc;
        doc.SetDocText(big.text);
        benchmark::DoNotOptimize(readAll(doc));
    }
    state.SetBytesProcessed(state.iterations() * big.utf8.size());
    state.counters["rows"] = big.rows;
}

// pugixml reads the same document; value turns each value into what is counted.
template <typename Value>
void pugixmlParseAndReadAll(benchmark::State &state, Value value)
{
    const Document &big = bigDocument();
    for (auto _ : state) {
        pugi::xml_document doc;
        doc.load_buffer(big.utf8.constData(), size_t(big.utf8.size()));
        qsizetype total = 0;
        const pugi::xml_node data = doc.child("DATA");
        std::vector<std::string> columns;
        for (pugi::xml_node c = data.child("FIELD").child("COL"); c; c = c.next_sibling("COL"))
            columns.emplace_back(c.child_value());
        for (pugi::xml_node r = data.child("ROW"); r; r = r.next_sibling("ROW")) {
            for (const std::string &column : columns)
                total += value(r.child_value(column.c_str()));
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * big.utf8.size());
}

void BM_Pugixml_ParseAndReadAll(benchmark::State &state)
{
    pugixmlParseAndReadAll(state, [](const char *v) { return qsizetype(std::strlen(v)); });
}

// The same, with each value turned into the QString a receiver works with.
void BM_PugixmlQString_ParseAndReadAll(benchmark::State &state)
{
    pugixmlParseAndReadAll(state, [](const char *v) { return QString::fromUtf8(v).size(); });
}

void BM_CXmlDoc_Parse(benchmark::State &state)
{
    const QString text = rowsDocument(int(state.range(0)));
    for (auto _ : state) {
        CXmlDoc doc;
        benchmark::DoNotOptimize(doc.SetDocText(text));
    }
    state.SetComplexityN(state.range(0));
}

void BM_CXmlDoc_AppendRows(benchmark::State &state)
{
    const int rows = int(state.range(0));
    QList<QStringList> values;
    for (int i = 0; i < rows; ++i)
        values << rowValues(i);
    for (auto _ : state) {
        CXmlDoc doc;
        doc.AddElement(QStringLiteral("DATA"), QString(), 0);
        doc.AddChildElement(QStringLiteral("FIELD"));
        const QString rowName = QStringLiteral("ROW");
        for (const QStringList &row : values) {
            doc.AddChildElement(rowName);
            doc.EnterElement();
            for (int c = 0; c < kColumns.size(); ++c)
                doc.AddChildElement(kColumns[c], row[c]);
            doc.LeaveElement();
        }
        benchmark::DoNotOptimize(doc.GetDocText().size());
    }
    state.SetComplexityN(rows);
}

// Five repetitions each; the ratios compare the best of them.
BENCHMARK(BM_CXmlDoc_ParseAndReadAll)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_Pugixml_ParseAndReadAll)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_PugixmlQString_ParseAndReadAll)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_CXmlDoc_Parse)->RangeMultiplier(2)->Range(12500, 100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_CXmlDoc_AppendRows)->RangeMultiplier(2)->Range(12500, 100000)->Unit(benchmark::kMillisecond)->Complexity();

// Keeps the real time of every run so that the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            const auto [it, added] = seconds.try_emplace(run.run_name.function_name, run.GetAdjustedRealTime());
            if (!added)
                it->second = std::min(it->second, run.GetAdjustedRealTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
};

void printRatio(const RatioReporter &reporter, const char *ours, const char *peer, const char *label)
{
    const auto a = reporter.seconds.find(ours);
    const auto b = reporter.seconds.find(peer);
    if (a != reporter.seconds.end() && b != reporter.seconds.end() && b->second > 0)
        std::printf("ratio %s: %.2f (best of 5 each, goal <= 2.00)\n", label, a->second / b->second);
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Warm heap: large blocks come from the heap, which keeps what is freed, and
    // the heap is touched once up front.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    constexpr size_t warm = size_t(1) << 30;
    if (void *block = std::malloc(warm)) {
        std::memset(block, 1, warm);
        std::free(block);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("rows document: %d rows, %.1f MB UTF-8\n", bigDocument().rows,
                double(bigDocument().utf8.size()) / 1e6);
    printRatio(reporter, "BM_CXmlDoc_ParseAndReadAll", "BM_Pugixml_ParseAndReadAll",
               "CXmlDoc / pugixml, parse and read every value");
    printRatio(reporter, "BM_CXmlDoc_ParseAndReadAll", "BM_PugixmlQString_ParseAndReadAll",
               "CXmlDoc / pugixml with QString values");
    benchmark::Shutdown();
    return 0;
}
