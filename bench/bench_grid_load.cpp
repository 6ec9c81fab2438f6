// Filling a grid from a query reply beside parsing the same rows document alone:
// 10,000 and 100,000 rows of eight columns (an integer key, six texts and a
// decimal column), one page (the grid's PageRecordCount 0). The grid builds its
// columns, takes every row into its cells (the key into the operation column, the
// decimals written with the column's precision) and sets its page controls; the
// peer parses the document and reads every value of every row. Goal: at most 2
// times the parse, and linear in the rows.
#include "peer_ratios.h"

#include "grid/grid_ctrl.h"

#include "core/get_data.h"
#include "core/xml_doc.h"

#include <QApplication>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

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

void BM_ParseRows(benchmark::State &state)
{
    const CGetData &reply = Reply(int(state.range(0)));
    for (auto _ : state) {
        CXmlDoc doc;
        doc.SetDocText(reply.ResultXml);
        doc.FindElement();
        qsizetype characters = 0;
        while (doc.FindChildElement(QStringLiteral("ROW"))) {
            doc.EnterElement();
            while (doc.FindChildElement())
                characters += doc.GetChildText().size();
            doc.LeaveElement();
        }
        benchmark::DoNotOptimize(characters);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_GridLoad(benchmark::State &state)
{
    const CGetData &reply = Reply(int(state.range(0)));
    QWidget window;
    window.resize(780, 520);
    for (auto _ : state) {
        state.PauseTiming();
        auto grid = std::make_unique<CGridCtrl>(0, 0, 0, 0, &window);
        grid->DataKeyField = QStringLiteral("ID");
        grid->PageRecordCount = 0;
        grid->ShowFormat = QStringLiteral("<Contents><ITEM PRECISION=\"2\">金额</ITEM></Contents>");
        grid->CreateFromDefinition(&window, QRect(10, 10, 760, 500));
        state.ResumeTiming();
        grid->OnLoadReply(reply);
        benchmark::DoNotOptimize(grid->GetRowCount());
        state.PauseTiming();
        grid.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_ParseRows)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridLoad)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return vesk::bench::runWithRatios(argc, argv,
                                      {{"grid load / parse, 10,000 rows", "BM_GridLoad/10000", "BM_ParseRows/10000"},
                                       {"grid load / parse, 100,000 rows", "BM_GridLoad/100000", "BM_ParseRows/100000"}});
}
