// CXmlDoc against pugixml on a rows document of the size a 100,000-row result
// set reaches (about 20 MB): parse it and read every value as text. Each side
// builds a fresh document per pass from its natural input (CXmlDoc the UTF-16
// text a reply carries, pugixml the UTF-8 bytes). The headline is measured with
// a warm heap (freed memory stays with the process) against pugixml reading the
// raw text; goal: at most 1.3 times. Also shown: pugixml making a QString of each
// value, the headline pair on fresh memory, and parsing and appending rows at
// growing sizes, whose times must grow linearly.
#include "interleaved.h"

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

int g_megabytes = 20;

// About 20 MB of UTF-8 (2 MB in a short pass).
const Document &bigDocument()
{
    static const Document doc = [] {
        Document d;
        const int perRow = int(rowsDocument(1000).toUtf8().size() / 1000);
        d.rows = g_megabytes * 1000 * 1000 / perRow;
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
void pugixmlParseAndReadAll(benchmark::State &state, Value value, bool fresh = false)
{
    const Document &big = bigDocument();
    for (auto _ : state) {
        if (fresh)
            vesk::bench::GiveHeapBack(state);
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

// The growth series run one untimed pass at each size first: the largest sizes take
// a single timed pass, which would otherwise be the one that grows the heap.
void BM_CXmlDoc_Parse(benchmark::State &state)
{
    const QString text = rowsDocument(int(state.range(0)));
    const auto pass = [&text] {
        CXmlDoc doc;
        benchmark::DoNotOptimize(doc.SetDocText(text));
    };
    pass();
    for (auto _ : state)
        pass();
    state.SetComplexityN(state.range(0));
}

void BM_CXmlDoc_AppendRows(benchmark::State &state)
{
    const int rows = int(state.range(0));
    QList<QStringList> values;
    for (int i = 0; i < rows; ++i)
        values << rowValues(i);
    const auto pass = [&values] {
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
    };
    pass();
    for (auto _ : state)
        pass();
    state.SetComplexityN(rows);
}

BENCHMARK(BM_CXmlDoc_Parse)->RangeMultiplier(2)->Range(12500, 100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_CXmlDoc_AppendRows)->RangeMultiplier(2)->Range(12500, 100000)->Unit(benchmark::kMillisecond)->Complexity();

void FreshCXmlDoc(benchmark::State &state)
{
    const Document &big = bigDocument();
    for (auto _ : state) {
        vesk::bench::GiveHeapBack(state);
        CXmlDoc doc;
        doc.SetDocText(big.text);
        benchmark::DoNotOptimize(readAll(doc));
    }
}

void FreshPugixml(benchmark::State &state)
{
    pugixmlParseAndReadAll(state, [](const char *v) { return qsizetype(std::strlen(v)); }, true);
}

} // namespace

int main(int argc, char **argv)
{
    vesk::bench::Interleaved bench(argc, argv);
    if (bench.shortPass())
        g_megabytes = 2;
    using vesk::bench::Goal;
    const auto ms = [](benchmark::internal::Benchmark *b) { b->Unit(benchmark::kMillisecond); };
    bench.Add({.label = "rows document: CXmlDoc parse + every value read as text / pugixml reading the raw text, warm heap",
               .ours = {"BM_CXmlDoc_ParseAndReadAll", "CXmlDoc", BM_CXmlDoc_ParseAndReadAll},
               .peer = {"BM_Pugixml_ParseAndReadAll", "pugixml, raw text", BM_Pugixml_ParseAndReadAll},
               .goal = Goal{.limit = 1.3},
               .configure = ms});
    bench.Add({.label = "the same, pugixml turning each value into a QString, warm heap",
               .ours = {"BM_CXmlDoc_ParseAndReadAll2", "CXmlDoc", BM_CXmlDoc_ParseAndReadAll},
               .peer = {"BM_PugixmlQString_ParseAndReadAll", "pugixml, QString values", BM_PugixmlQString_ParseAndReadAll},
               .configure = ms});
    bench.Add({.label = "the first comparison on fresh memory (the heap given back before every pass)",
               .ours = {"BM_CXmlDoc_Fresh", "CXmlDoc", FreshCXmlDoc},
               .peer = {"BM_Pugixml_Fresh", "pugixml, raw text", FreshPugixml},
               .configure = ms});
    // Warm heap: large blocks come from the heap, which keeps what is freed.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    const int result = bench.Run();
    std::printf("rows document: %d rows, %.1f MB UTF-8\n", bigDocument().rows, double(bigDocument().utf8.size()) / 1e6);
    return result;
}
