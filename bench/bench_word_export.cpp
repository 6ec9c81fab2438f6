// The Word export of a 1,000-row table: command 54's answer filled into a .docx
// template (the template read, its bookmarked row split into 1,000 rows, every
// cell written, the package written to disk) beside writing the same
// document.xml directly as text into a package with the template's other parts.
// Both sides start from the template file and end with the .docx on disk; the
// heap is warm (each side runs many iterations in one process).
#include "runtime/word_export.h"

#include "core/xml_doc.h"
#include "platform/docx_document.h"
#include "platform/zip_archive.h"
#include "tests/support/docx_templates.h"

#include "peer_ratios.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace vesk::test;

constexpr int kRows = 1000;

struct Fixture {
    QTemporaryDir dir;
    QString templatePath;
    QString reply; // command 54's answer
    QStringList products;
};

QString Product(int i)
{
    static const QStringList names{QStringLiteral("螺丝"), QStringLiteral("螺母 & 垫圈"), QStringLiteral("扳手<大>"),
                                   QStringLiteral("Bolt M8"), QStringLiteral("轴承")};
    return names[i % names.size()] + QString::number(i);
}

const Fixture &TheFixture()
{
    static Fixture *f = [] {
        auto *fixture = new Fixture;
        fixture->templatePath = fixture->dir.filePath(QStringLiteral("订单.docx"));
        DocxParts parts;
        parts.body = Para(QStringLiteral("订单明细"))
                     + Table({{Cell(TextRun(QStringLiteral("产品"))), Cell(TextRun(QStringLiteral("数量"))),
                               Cell(TextRun(QStringLiteral("单价")))},
                              {Cell(BookmarkRun(QStringLiteral("产品"), 1)), Cell(BookmarkRun(QStringLiteral("数量"), 2)),
                               Cell(BookmarkRun(QStringLiteral("单价"), 3))}})
                     + Para(QStringLiteral("合计"));
        if (!WriteDocx(fixture->templatePath, parts))
            std::abort();
        QString reply = QStringLiteral("<WORD><GRID FIELD=\"产品;数量;单价\" DOT=\"订单.docx\" SPLIT=\"1\" RCNT=\"%1\">").arg(kRows);
        for (int i = 0; i < kRows; ++i)
            reply += QStringLiteral("<ROW><COL><产品>%1</产品><数量>%2</数量><单价>%3</单价></COL><CTRL/></ROW>")
                         .arg(CXmlDoc::EscapeText(Product(i), false))
                         .arg(i % 97 + 1)
                         .arg(QString::number(i * 1.25, 'f', 2));
        fixture->reply = reply + QStringLiteral("</GRID></WORD>");
        return fixture;
    }();
    return *f;
}

// Ours: the filler as the panel's reply handler runs it, less opening the file.
QString FillTemplate(const Fixture &f)
{
    CXmlDoc data;
    data.SetDocText(f.reply);
    data.FindChildElement(QStringLiteral("GRID"));
    platform::DocxDocument document = platform::DocxDocument::load(f.templatePath);
    ExportToWord(data.GetChildAttribute(QStringLiteral("FIELD")), QString(), data, true, &document);
    const QString out = f.dir.filePath(QStringLiteral("filled.docx"));
    document.save(out);
    return out;
}

std::string Escaped(const QString &text)
{
    return CXmlDoc::EscapeText(text, false).toStdString();
}

std::string CellXml(const std::string &text)
{
    return "<w:tc><w:tcPr><w:tcW w:w=\"3000\" w:type=\"dxa\"/></w:tcPr><w:p><w:r><w:t>" + text + "</w:t></w:r></w:p></w:tc>";
}

// The peer: the same document.xml written directly, the other parts copied.
QString WriteDirectly(const Fixture &f)
{
    platform::ZipReader reader;
    if (!reader.open(f.templatePath))
        std::abort();
    platform::ZipWriter writer;
    for (const QString &name : reader.entryNames())
        writer.add(name, reader.read(name).value_or(QByteArray()));
    CXmlDoc data;
    data.SetDocText(f.reply);
    data.FindChildElement(QStringLiteral("GRID"));
    data.EnterElement();
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document ";
    xml += kWordNamespaces;
    xml += "><w:body><w:p><w:r><w:t xml:space=\"preserve\">订单明细</w:t></w:r></w:p><w:tbl><w:tblPr><w:tblW w:w=\"0\" "
           "w:type=\"auto\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"3000\"/><w:gridCol w:w=\"3000\"/><w:gridCol "
           "w:w=\"3000\"/></w:tblGrid><w:tr>"
           + CellXml("产品") + CellXml("数量") + CellXml("单价") + "</w:tr>";
    while (data.FindChildElement(QStringLiteral("ROW"))) {
        data.EnterElement();
        data.FindChildElement(QStringLiteral("COL"));
        data.EnterElement();
        xml += "<w:tr>";
        for (const char *column : {"产品", "数量", "单价"}) {
            data.ResetChildPos();
            data.FindChildElement(QString::fromUtf8(column));
            xml += CellXml(Escaped(data.GetChildText()));
        }
        xml += "</w:tr>";
        data.LeaveElement();
        data.LeaveElement();
    }
    xml += "</w:tbl><w:p><w:r><w:t xml:space=\"preserve\">合计</w:t></w:r></w:p><w:sectPr><w:pgSz w:w=\"11906\" "
           "w:h=\"16838\"/></w:sectPr></w:body></w:document>";
    writer.add(QStringLiteral("word/document.xml"), QByteArray::fromStdString(xml));
    const QString out = f.dir.filePath(QStringLiteral("direct.docx"));
    if (!writer.writeFile(out))
        std::abort();
    return out;
}

// Both sides must produce the same text, or the comparison means nothing.
void CheckSameText(const Fixture &f)
{
    static const bool checked = [&] {
        const QStringList ours = ParagraphTexts(platform::DocxDocument::load(FillTemplate(f)).documentXml());
        const QStringList peer = ParagraphTexts(platform::DocxDocument::load(WriteDirectly(f)).documentXml());
        if (ours != peer || ours.size() != 2 + 3 * (kRows + 1)) {
            std::fprintf(stderr, "the two documents differ (%lld and %lld paragraphs)\n", (long long)ours.size(),
                         (long long)peer.size());
            std::abort();
        }
        return true;
    }();
    (void)checked;
}

void BM_FillTemplate1000Rows(benchmark::State &state)
{
    const Fixture &f = TheFixture();
    CheckSameText(f);
    for (auto _ : state)
        benchmark::DoNotOptimize(FillTemplate(f));
}
BENCHMARK(BM_FillTemplate1000Rows)->Unit(benchmark::kMillisecond);

void BM_WriteDocumentXmlDirectly1000Rows(benchmark::State &state)
{
    const Fixture &f = TheFixture();
    CheckSameText(f);
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteDirectly(f));
}
BENCHMARK(BM_WriteDocumentXmlDirectly1000Rows)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return vesk::bench::runWithRatios(
        argc, argv, {{"fill 1000-row table vs direct document.xml", "BM_FillTemplate1000Rows", "BM_WriteDocumentXmlDirectly1000Rows"}});
}
