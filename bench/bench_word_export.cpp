// The Word export of a 1,000-row table: command 54's answer filled into a .docx
// template (the template read, its bookmarked row split into 1,000 rows, every
// cell written, the package written to disk) beside what a user would write
// without the filler: the same document written with QXmlStreamWriter and the
// package with libzip. Also beside writing the same document.xml directly as
// text with this project's own XML and zip classes. Every side starts from the
// template file and ends with the .docx on disk; the sides run in turns on a
// warm heap. Goal: at most 2 times the peer, and under 2 s.
//
// Also a form's every bookmark filled from one row, 1,000, 4,000 and 20,000 of
// them, beside the same filled document.xml written directly: the ratio stays
// at most 3 at every count (the fill grows as writing does), under 50 ms per
// 1,000 bookmarks.
#include "runtime/word_export.h"

#include "core/xml_doc.h"
#include "platform/docx_document.h"
#include "platform/zip_archive.h"
#include "tests/support/docx_templates.h"

#include "interleaved.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QTemporaryDir>

#include <cstdio>
#include <malloc.h>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include <zip.h>

namespace {

using namespace vesk::test;

// Sets the reply's row count and, through CheckSameText, the expected paragraph count. 2 + 3 *
// (1000 + 1) = 3005: the title and the closing paragraph, plus three cells each for the header row
// and every data row.
constexpr int kRows = 1000;

// Holds the template, the reply and the temporary folder that every 1,000-row side writes into.
// TheFixture builds it once, and the benchmarks only read it.
struct Fixture {
    QTemporaryDir dir;
    QString templatePath;
    QString reply; // command 54's answer
    QStringList products;
};

// Cycles through five names and appends i, so i = 7 gives the third name followed by "7". Two of
// the names contain & or <, which every side must escape to produce the same text.
QString Product(int i)
{
    static const QStringList names{QStringLiteral("螺丝"), QStringLiteral("螺母 & 垫圈"), QStringLiteral("扳手<大>"),
                                   QStringLiteral("Bolt M8"), QStringLiteral("轴承")};
    return names[i % names.size()] + QString::number(i);
}

// Built on the first call and kept in a static, so writing the template and building the reply
// stay outside every timed loop. A template that cannot be written aborts the run.
const Fixture &TheFixture()
{
    // Destroyed at exit, which removes its folder.
    static const std::unique_ptr<Fixture> f = [] {
        auto fixture = std::make_unique<Fixture>();
        fixture->templatePath = fixture->dir.filePath(QStringLiteral("订单.docx"));
        DocxParts parts;
        // The template is a title paragraph, then a table whose first row is plain header text and
        // whose second row holds one bookmark per column (ids 1 to 3), then a closing paragraph.
        parts.body = Para(QStringLiteral("订单明细"))
                     + Table({{Cell(TextRun(QStringLiteral("产品"))), Cell(TextRun(QStringLiteral("数量"))),
                               Cell(TextRun(QStringLiteral("单价")))},
                              {Cell(BookmarkRun(QStringLiteral("产品"), 1)), Cell(BookmarkRun(QStringLiteral("数量"), 2)),
                               Cell(BookmarkRun(QStringLiteral("单价"), 3))}})
                     + Para(QStringLiteral("合计"));
        if (!WriteDocx(fixture->templatePath, parts))
            std::abort();
        // FIELD lists the three fields separated by ';' and RCNT equals kRows. Each ROW's COL
        // holds one element per field, with values escaped before insertion. Quantity i % 97 + 1
        // runs from 1 to 97, and the price is i * 1.25 with two decimals, so i = 3 gives "3.75".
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
QString FillReply(const QString &reply, const QString &templatePath, const QTemporaryDir &dir)
{
    // Parses the reply, positions on GRID, and loads the template into a DocxDocument. It then
    // hands the FIELD list to ExportToWord and saves the result in the fixture's folder. Every
    // call writes the same filled.docx, so each call overwrites the previous output.
    CXmlDoc data;
    data.SetDocText(reply);
    data.FindChildElement(QStringLiteral("GRID"));
    platform::DocxDocument document = platform::DocxDocument::load(templatePath);
    ExportToWord(data.GetChildAttribute(QStringLiteral("FIELD")), QString(), data, true, &document);
    const QString out = dir.filePath(QStringLiteral("filled.docx"));
    document.save(out);
    return out;
}

QString FillTemplate(const Fixture &f)
{
    return FillReply(f.reply, f.templatePath, f.dir);
}

// The template's parts copied as they are, its document.xml replaced by `xml`.
QString WriteWithDocumentXml(const QString &templatePath, const std::string &xml, const QTemporaryDir &dir)
{
    // Every entry of the template is copied as read, and an entry that cannot be read is added as
    // an empty array. A template that won't open, or an output that can't be written, aborts the
    // run rather than being timed.
    platform::ZipReader reader;
    if (!reader.open(templatePath))
        std::abort();
    platform::ZipWriter writer;
    for (const QString &name : reader.entryNames())
        writer.add(name, reader.read(name).value_or(QByteArray()));
    writer.add(QStringLiteral("word/document.xml"), QByteArray::fromStdString(xml));
    const QString out = dir.filePath(QStringLiteral("direct.docx"));
    if (!writer.writeFile(out))
        std::abort();
    return out;
}

std::string Escaped(const QString &text)
{
    // The same escaping the fixtures used for their reply values, returned as UTF-8 for the
    // std::string builders.
    return CXmlDoc::EscapeText(text, false).toStdString();
}

// One table cell holding one paragraph with one run. The text must already be escaped.
std::string CellXml(const std::string &text)
{
    return "<w:tc><w:tcPr><w:tcW w:w=\"3000\" w:type=\"dxa\"/></w:tcPr><w:p><w:r><w:t>" + text + "</w:t></w:r></w:p></w:tc>";
}

// The peer: the same document.xml written directly, the other parts copied.
QString WriteDirectly(const Fixture &f)
{
    // Walks the reply with CXmlDoc: it enters GRID, then each ROW and its COL, and appends one
    // w:tr per row to a string that begins with the template's title and literal header row.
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
            // The child position is reset before each of the three lookups, and the found
            // element's text is escaped into a cell.
            data.ResetChildPos();
            data.FindChildElement(QString::fromUtf8(column));
            xml += CellXml(Escaped(data.GetChildText()));
        }
        xml += "</w:tr>";
        // The two LeaveElement calls climb back out of COL and then ROW, so the next search for
        // ROW runs among GRID's children.
        data.LeaveElement();
        data.LeaveElement();
    }
    xml += "</w:tbl><w:p><w:r><w:t xml:space=\"preserve\">合计</w:t></w:r></w:p><w:sectPr><w:pgSz w:w=\"11906\" "
           "w:h=\"16838\"/></w:sectPr></w:body></w:document>";
    return WriteWithDocumentXml(f.templatePath, xml, f.dir);
}

// What a user would write without the filler: the reply read with
// QXmlStreamReader, document.xml written with QXmlStreamWriter, and the package
// written with libzip, the template's other parts copied as they are.
QString WriteWithQtAndLibzip(const Fixture &f)
{
    // Builds document.xml in memory with QXmlStreamWriter, then copies the template's other
    // entries into a new archive with libzip.
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    w.writeStartElement(QStringLiteral("w:document"));
    w.writeAttribute(QStringLiteral("xmlns:w"), QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main"));
    w.writeAttribute(QStringLiteral("xmlns:r"),
                     QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships"));
    w.writeStartElement(QStringLiteral("w:body"));
    const auto paragraph = [&w](const QString &text) {
        w.writeStartElement(QStringLiteral("w:p"));
        w.writeStartElement(QStringLiteral("w:r"));
        w.writeStartElement(QStringLiteral("w:t"));
        w.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
        w.writeCharacters(text);
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndElement();
    };
    const auto cell = [&w](const QString &text) {
        w.writeStartElement(QStringLiteral("w:tc"));
        w.writeStartElement(QStringLiteral("w:tcPr"));
        w.writeEmptyElement(QStringLiteral("w:tcW"));
        w.writeAttribute(QStringLiteral("w:w"), QStringLiteral("3000"));
        w.writeAttribute(QStringLiteral("w:type"), QStringLiteral("dxa"));
        w.writeEndElement();
        w.writeStartElement(QStringLiteral("w:p"));
        w.writeStartElement(QStringLiteral("w:r"));
        w.writeTextElement(QStringLiteral("w:t"), text);
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndElement();
    };
    paragraph(QStringLiteral("订单明细"));
    w.writeStartElement(QStringLiteral("w:tbl"));
    w.writeStartElement(QStringLiteral("w:tblPr"));
    w.writeEmptyElement(QStringLiteral("w:tblW"));
    w.writeAttribute(QStringLiteral("w:w"), QStringLiteral("0"));
    w.writeAttribute(QStringLiteral("w:type"), QStringLiteral("auto"));
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("w:tblGrid"));
    for (int c = 0; c < 3; ++c) {
        w.writeEmptyElement(QStringLiteral("w:gridCol"));
        w.writeAttribute(QStringLiteral("w:w"), QStringLiteral("3000"));
    }
    w.writeEndElement();
    const QStringList columns{QStringLiteral("产品"), QStringLiteral("数量"), QStringLiteral("单价")};
    w.writeStartElement(QStringLiteral("w:tr"));
    for (const QString &column : columns)
        cell(column);
    w.writeEndElement();
    // A start element named after one of the three columns stores its text at that column's index.
    // Names such as WORD, GRID, ROW and CTRL match no column and are passed over. readElementText
    // reads up to the field's own end tag, so only COL's end tag reaches the else branch, which
    // writes a row from the three stored values.
    QXmlStreamReader reply(f.reply);
    QStringList values(3);
    while (!reply.atEnd()) {
        reply.readNext();
        if (reply.isStartElement()) {
            const qsizetype column = columns.indexOf(reply.name());
            if (column >= 0)
                values[column] = reply.readElementText();
        } else if (reply.isEndElement() && reply.name() == QLatin1String("COL")) {
            w.writeStartElement(QStringLiteral("w:tr"));
            for (const QString &value : std::as_const(values))
                cell(value);
            w.writeEndElement();
        }
    }
    w.writeEndElement(); // w:tbl
    paragraph(QStringLiteral("合计"));
    w.writeStartElement(QStringLiteral("w:sectPr"));
    w.writeEmptyElement(QStringLiteral("w:pgSz"));
    w.writeAttribute(QStringLiteral("w:w"), QStringLiteral("11906"));
    w.writeAttribute(QStringLiteral("w:h"), QStringLiteral("16838"));
    // writeEndDocument closes every element still open: w:sectPr, w:body and w:document.
    w.writeEndDocument();

    int error = 0;
    // The source is opened read-only, and the target is created or truncated. If either open
    // fails, the run aborts.
    zip_t *source = zip_open(QFile::encodeName(f.templatePath).constData(), ZIP_RDONLY, &error);
    const QString out = f.dir.filePath(QStringLiteral("qt.docx"));
    zip_t *target = zip_open(QFile::encodeName(out).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!source || !target)
        std::abort();
    const zip_int64_t entries = zip_get_num_entries(source, 0);
    for (zip_int64_t i = 0; i < entries; ++i) {
        const char *name = zip_get_name(source, zip_uint64_t(i), 0);
        // The template's own document.xml is skipped because the new one is added after the loop.
        if (std::strcmp(name, "word/document.xml") == 0)
            continue;
        // zip_source_zip reads from the source archive when the target is closed. That is why
        // zip_discard(source) comes only after zip_close(target).
        zip_source_t *part = zip_source_zip(target, source, zip_uint64_t(i), 0, 0, -1);
        if (!part || zip_file_add(target, name, part, ZIP_FL_ENC_UTF_8) < 0)
            std::abort();
    }
    // With freep set to 0, libzip does not free the buffer. xml must therefore stay alive until
    // zip_close, which happens within this function.
    zip_source_t *document = zip_source_buffer(target, xml.constData(), zip_uint64_t(xml.size()), 0);
    if (!document || zip_file_add(target, "word/document.xml", document, ZIP_FL_ENC_UTF_8) < 0 || zip_close(target) != 0)
        std::abort();
    zip_discard(source);
    return out;
}

// Every side must produce the same text, or the comparison means nothing.
void CheckSameText(const Fixture &f)
{
    // The static initializer runs all three sides once per process and compares their paragraph
    // texts. It aborts if any text differs or if the count is not 2 + 3 * (kRows + 1). The message
    // reports only the first two sides' counts.
    static const bool checked = [&] {
        const QStringList ours = ParagraphTexts(platform::DocxDocument::load(FillTemplate(f)).documentXml());
        const QStringList peer = ParagraphTexts(platform::DocxDocument::load(WriteDirectly(f)).documentXml());
        const QStringList qt = ParagraphTexts(platform::DocxDocument::load(WriteWithQtAndLibzip(f)).documentXml());
        if (ours != peer || ours != qt || ours.size() != 2 + 3 * (kRows + 1)) {
            std::fprintf(stderr, "the two documents differ (%lld and %lld paragraphs)\n", (long long)ours.size(),
                         (long long)peer.size());
            std::abort();
        }
        return true;
    }();
    (void)checked;
}

// Every iteration writes filled.docx into the same folder. DoNotOptimize keeps the returned path
// alive.
void BM_FillTemplate1000Rows(benchmark::State &state)
{
    const Fixture &f = TheFixture();
    CheckSameText(f);
    for (auto _ : state)
        benchmark::DoNotOptimize(FillTemplate(f));
}

void BM_WriteDocumentXmlDirectly1000Rows(benchmark::State &state)
{
    const Fixture &f = TheFixture();
    CheckSameText(f);
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteDirectly(f));
}

void BM_QXmlStreamWriterLibzip1000Rows(benchmark::State &state)
{
    const Fixture &f = TheFixture();
    CheckSameText(f);
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteWithQtAndLibzip(f));
}

// A document of `count` paragraphs, each a label and a bookmark around a
// placeholder, and a reply of one row naming every bookmark through a column of
// its own ("列i:书签i"), as a form's Word export fills all its bookmarks.
struct BookmarkFixture {
    QTemporaryDir dir;
    QString templatePath;
    QString fields;
    QString reply;
    QStringList values;
};

// Every seventh value (i = 0, 7, 14, ...) contains & and <, so escaping is part of the timed work.
// The other values are plain.
QString BookmarkValue(int i)
{
    return i % 7 == 0 ? QStringLiteral("值%1 & <更多>").arg(i) : QStringLiteral("值%1").arg(i);
}

// Keeps one fixture per count in a static map, building it on the first request for that count.
// Later calls return the same object, so both sides for a count share one template and one reply.
const BookmarkFixture &Bookmarks(int count)
{
    static std::map<int, std::unique_ptr<BookmarkFixture>> fixtures;
    std::unique_ptr<BookmarkFixture> &slot = fixtures[count];
    if (!slot) {
        slot = std::make_unique<BookmarkFixture>();
        BookmarkFixture &f = *slot;
        f.templatePath = f.dir.filePath(QStringLiteral("表单.docx"));
        DocxParts parts;
        QStringList fields;
        QString row;
        // Bookmark i is given id i and a name built from i. The field list pairs column i with
        // bookmark i, so with count 2 it becomes "列0:书签0;列1:书签1". The row element named after
        // column i holds the escaped value.
        for (int i = 0; i < count; ++i) {
            parts.body += BookmarkPara(QStringLiteral("项%1：").arg(i), QStringLiteral("书签%1").arg(i), i,
                                       QStringLiteral("占位"));
            fields.append(QStringLiteral("列%1:书签%1").arg(i));
            f.values.append(BookmarkValue(i));
            row += QStringLiteral("<列%1>%2</列%1>").arg(i).arg(CXmlDoc::EscapeText(f.values.last(), false));
        }
        if (!WriteDocx(f.templatePath, parts))
            std::abort();
        f.fields = fields.join(u';');
        // Unlike the table reply, SPLIT is 0 and RCNT is 1, with every column inside the one COL.
        f.reply = QStringLiteral("<WORD><GRID FIELD=\"%1\" DOT=\"表单.docx\" SPLIT=\"0\" RCNT=\"1\">"
                                 "<ROW><COL>%2</COL></ROW></GRID></WORD>")
                      .arg(f.fields, row);
    }
    return *slot;
}

// Ours: every bookmark filled from the row, as the panel's reply handler does.
QString FillBookmarks(const BookmarkFixture &f)
{
    return FillReply(f.reply, f.templatePath, f.dir);
}

// The peer: the same filled document.xml written directly as text.
QString WriteBookmarksDirectly(const BookmarkFixture &f)
{
    // Each paragraph gets the label, then a bookmarkStart and bookmarkEnd using i as both id and
    // name, with the value in a bold run between them. Only the paragraph texts are compared with
    // the filled document.
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document ";
    xml += kWordNamespaces;
    xml += "><w:body>";
    for (int i = 0; i < f.values.size(); ++i) {
        const std::string id = std::to_string(i);
        xml += "<w:p><w:r><w:t xml:space=\"preserve\">项" + id + "：</w:t></w:r><w:bookmarkStart w:id=\"" + id
               + "\" w:name=\"书签" + id + "\"/><w:r><w:rPr><w:b/></w:rPr><w:t>" + Escaped(f.values[i])
               + "</w:t></w:r><w:bookmarkEnd w:id=\"" + id + "\"/></w:p>";
    }
    xml += "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:body></w:document>";
    return WriteWithDocumentXml(f.templatePath, xml, f.dir);
}

void CheckSameBookmarkText(const BookmarkFixture &f)
{
    // The set is keyed by fixture address. Fixtures stay in their map until exit, so each count is
    // checked once, and each is expected to have exactly one paragraph per bookmark.
    static std::set<const BookmarkFixture *> checked;
    if (!checked.insert(&f).second)
        return;
    const QStringList ours = ParagraphTexts(platform::DocxDocument::load(FillBookmarks(f)).documentXml());
    const QStringList peer = ParagraphTexts(platform::DocxDocument::load(WriteBookmarksDirectly(f)).documentXml());
    if (ours != peer || ours.size() != f.values.size()) {
        std::fprintf(stderr, "the two documents differ (%lld and %lld paragraphs)\n", (long long)ours.size(),
                     (long long)peer.size());
        std::abort();
    }
}

void BM_FillBookmarks(benchmark::State &state, int count)
{
    const BookmarkFixture &f = Bookmarks(count);
    CheckSameBookmarkText(f);
    for (auto _ : state)
        benchmark::DoNotOptimize(FillBookmarks(f));
}

void BM_WriteBookmarksDirectly(benchmark::State &state, int count)
{
    const BookmarkFixture &f = Bookmarks(count);
    CheckSameBookmarkText(f);
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteBookmarksDirectly(f));
}

} // namespace

int main(int argc, char **argv)
{
    vesk::bench::Interleaved bench(argc, argv);
    // A trim threshold of 1 GiB keeps freed memory in the heap, and an mmap threshold of 32 MiB
    // serves smaller blocks from it. Together they let the sides run on a warm heap instead of
    // fetching pages anew each iteration.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    const auto ms = [](benchmark::internal::Benchmark *b) { b->Unit(benchmark::kMillisecond); };
    // The filler must take at most twice the Qt and libzip side's time and under 2 s.
    bench.Add({.label = "1,000-row table: template filled / the same document written with QXmlStreamWriter and libzip",
               .ours = {"BM_FillTemplate1000Rows", "ExportToWord into the template", BM_FillTemplate1000Rows},
               .peer = {"BM_QXmlStreamWriterLibzip1000Rows", "QXmlStreamWriter + libzip",
                        BM_QXmlStreamWriterLibzip1000Rows},
               .goal = vesk::bench::Goal{.limit = 2, .oursAtMostSeconds = 2},
               .configure = ms});
    // The same fill function runs under a second id, this time paired with the direct text writer,
    // with a limit of 2.
    bench.Add({.label = "1,000-row table: template filled / document.xml written directly as text into the package",
               .ours = {"BM_FillTemplate1000Rows_2", "ExportToWord into the template", BM_FillTemplate1000Rows},
               .peer = {"BM_WriteDocumentXmlDirectly1000Rows", "direct text, CXmlDoc and ZipWriter",
                        BM_WriteDocumentXmlDirectly1000Rows},
               .goal = vesk::bench::Goal{.limit = 2},
               .peerIsOurs = true,
               .configure = ms});
    // Filling bookmarks grows with their number as writing them does: the ratio
    // stays the same from the smallest count to the largest.
    const std::vector<int> counts = vesk::bench::IsShortPass(argc, argv) ? std::vector<int>{1000, 4000}
                                                                           : std::vector<int>{1000, 4000, 20000};
    // The time bound grows with the count: 0.05 s for 1,000 bookmarks, 0.2 s for 4,000 and 1 s for
    // 20,000. A short pass leaves out 20,000.
    for (const int count : counts) {
        const std::string n = std::to_string(count);
        bench.Add({.label = n + " bookmarks: every one filled / the filled document.xml written directly",
                   .ours = {"BM_FillBookmarks" + n, "ExportToWord into the bookmarks",
                            [count](benchmark::State &state) { BM_FillBookmarks(state, count); }},
                   .peer = {"BM_WriteBookmarksDirectly" + n, "direct text, ZipWriter",
                            [count](benchmark::State &state) { BM_WriteBookmarksDirectly(state, count); }},
                   .goal = vesk::bench::Goal{.limit = 3, .oursAtMostSeconds = 0.05 * count / 1000},
                   .peerIsOurs = true,
                   .configure = ms});
    }
    // The code returned by Run is the program's exit code.
    return bench.Run();
}
