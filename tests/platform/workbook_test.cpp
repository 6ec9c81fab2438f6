// Workbooks written with the xlsx writer and read back with the workbook reader,
// .xlsx and .xls alike; LibreOffice as the outside reader and writer of the same
// files; crafted packages for cell kinds, date formats and the reader's limits.
#include "support/libre_office.h"
#include "support/xls_file.h"

#include "platform/helper_process.h"
#include "platform/workbook_books.h"
#include "platform/workbook_reader.h"
#include "platform/xls_records.h"
#include "platform/xlsx_writer.h"
#include "platform/zip_archive.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

// A package with one worksheet "数据" (and a chart sheet that is no worksheet).
QByteArray CraftedBook(const QByteArray &sheetData, const QByteArray &sharedStrings = QByteArray(),
                       const QByteArray &styles = QByteArray(), const QByteArray &workbookPr = QByteArray())
{
    // The package holds only the parts listed here: content types, root relationships, workbook,
    // its relationships, one worksheet, styles and shared strings. The chart sheet's relationship
    // points at chartsheets/sheet1.xml, which is never added, so the reader must list the chart
    // sheet neither as a sheet nor as a part to open. The tests rely on that when they expect
    // sheetNames() to be just the data sheet, at index 0.
    platform::ZipWriter zip;
    zip.add(QStringLiteral("[Content_Types].xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
            "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
            "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
            "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
            "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
            "</Types>");
    zip.add(QStringLiteral("_rels/.rels"),
            "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
            "</Relationships>");
    // workbookPr is spliced in ahead of <sheets>, so a caller can switch on the 1904 date system.
    // The chart sheet is listed first, so the reader cannot rely on list order to find the
    // worksheet.
    zip.add(QStringLiteral("xl/workbook.xml"),
            "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
            + workbookPr
            + "<sheets><sheet name=\"图表\" sheetId=\"2\" r:id=\"rId9\"/><sheet name=\"数据\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    // The shared-strings target is absolute (/xl/sharedStrings.xml) while the others are relative
    // to xl/, so the reader has to resolve both forms to the same part names.
    zip.add(QStringLiteral("xl/_rels/workbook.xml.rels"),
            "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
            "<Relationship Id=\"rId9\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/chartsheet\" Target=\"chartsheets/sheet1.xml\"/>"
            "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
            "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" Target=\"/xl/sharedStrings.xml\"/>"
            "</Relationships>");
    // sheetData goes in unchecked, which lets callers pass rows with broken tags or references to
    // test refusals.
    zip.add(QStringLiteral("xl/worksheets/sheet1.xml"),
            "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
            + sheetData + "</sheetData></worksheet>");
    // Default cell styles: index 0 is general, 1 is built-in format 14 (a date), 2 is hh:mm:ss,
    // and 3 is a format whose only letter is a quoted literal "d". A cell with s="3" must
    // therefore read as a plain number, not as a date.
    zip.add(QStringLiteral("xl/styles.xml"),
            styles.isEmpty()
                ? QByteArray("<?xml version=\"1.0\"?><styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                             "<numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"hh:mm:ss\"/>"
                             "<numFmt numFmtId=\"165\" formatCode=\"&quot;d&quot;0.00\"/></numFmts>"
                             "<cellXfs count=\"4\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/>"
                             "<xf numFmtId=\"165\"/></cellXfs></styleSheet>")
                : styles);
    // Default shared strings: 0 is plain; 1 has two runs plus a phonetic rPh run that must not
    // appear in the text (read as "富文本"); 2 holds the _x000D_ escape, which reads back as a
    // carriage return.
    zip.add(QStringLiteral("xl/sharedStrings.xml"),
            sharedStrings.isEmpty()
                ? QByteArray("<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                             "<si><t>品名</t></si>"
                             "<si><r><t>富</t></r><r><rPr><b/></rPr><t>文本</t></r><rPh><t>ふ</t></rPh></si>"
                             "<si><t>a_x000D_b</t></si></sst>")
                : sharedStrings);
    return zip.toBytes();
}

// Returns the path inside dir, so a test can hand it straight to open(). WriteOnly truncates an
// existing file, so the refusal loop below can reuse one name for every case.
QString Write(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// The texts written, in rows of up to four cells; an empty text leaves its cell empty.
const QList<QStringList> kTexts = {
    {QStringLiteral("名称"), QStringLiteral("金额"), QStringLiteral("编号"), QStringLiteral("备注")},
    {QStringLiteral("螺丝"), QStringLiteral("3.50"), QStringLiteral("007"), QStringLiteral("a&b<c>\"d\"")},
    {QStringLiteral(" 前后空格 "), QStringLiteral("-0"), QStringLiteral("1E+5"), QString()},
    {QString(), QStringLiteral("2024-01-02"), QStringLiteral("08:30:00"), QStringLiteral("二行\n文字")},
};

// Writes texts that look like numbers, dates, signed zero and exponents, and expects each one back
// unchanged from both readers.
TEST(WorkbookTest, TextCellsReadBackAsWrittenByUsAndByLibreOffice)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("texts.xlsx"));
    platform::XlsxWriter writer;
    ASSERT_TRUE(writer.begin(path, {platform::XlsxSheet{QStringLiteral("新工作表"), true}}, 0)) << qPrintable(writer.errorString());
    // The writer's rows and columns count from zero. An empty text is skipped, so its cell holds
    // nothing at all.
    for (int row = 0; row < kTexts.size(); ++row) {
        for (int col = 0; col < kTexts[row].size(); ++col) {
            if (!kTexts[row][col].isEmpty()) {
                ASSERT_TRUE(writer.writeText(0, row, col, kTexts[row][col])) << qPrintable(writer.errorString());
            }
        }
    }
    // The longest allowed text, MaxCellText copies of one character, goes in the fifth row (index
    // 4).
    const QString longest(platform::XlsxWriter::MaxCellText, u'长');
    ASSERT_TRUE(writer.writeText(0, 4, 0, longest));
    // Rows go in order: a row once left is not written again, and no text is cut.
    EXPECT_FALSE(writer.writeText(0, 3, 0, QStringLiteral("晚了")));
    // One character past MaxCellText is refused as a whole, never cut.
    EXPECT_FALSE(writer.writeText(0, 5, 0, longest + u'多'));
    // Column MaxColumns is already out of range, so valid columns run from 0 to MaxColumns - 1.
    EXPECT_FALSE(writer.writeText(0, 5, platform::XlsxWriter::MaxColumns, QStringLiteral("x")));
    ASSERT_TRUE(writer.close()) << qPrintable(writer.errorString());
    // After close() no ".part" file is left beside the finished book.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".part")));

    platform::WorkbookReader reader;
    ASSERT_TRUE(reader.open(path)) << qPrintable(reader.errorString());
    EXPECT_EQ(reader.sheetNames(), QStringList{QStringLiteral("新工作表")});
    platform::SheetCells cells;
    ASSERT_TRUE(reader.readSheet(0, &cells)) << qPrintable(reader.errorString());
    // The reader counts from one: four text rows plus the row with the longest text give 5 rows,
    // and the widest row gives 4 columns.
    EXPECT_EQ(cells.rowCount(), 5);
    EXPECT_EQ(cells.columnCount(), 4);
    // Each written cell (row, col) is read back at (row + 1, col + 1). Unwritten cells compare
    // equal to an empty text.
    for (int row = 0; row < kTexts.size(); ++row) {
        for (int col = 0; col < kTexts[row].size(); ++col)
            EXPECT_EQ(cells.text(row + 1, col + 1), kTexts[row][col]) << row << "," << col;
    }
    EXPECT_EQ(cells.text(5, 1), longest);

    // LibreOffice reads the same texts, none of them turned into a number or a date.
    QString problem;
    // LibreOffice converts the book to CSV in the temporary directory. An empty result means the
    // conversion did not happen, and problem says why.
    const QString csv = ConvertWithLibreOffice(path, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"),
                                               dir.path(), &problem);
    if (csv.isEmpty())
        SKIP_OR_FAIL_WITHOUT_OFFICE(problem);
    const QList<QStringList> rows = ReadCsv(csv);
    // Row five, which holds the longest text, is also present in the CSV, though only the first
    // four rows are compared.
    ASSERT_EQ(rows.size(), 5);
    // QStringList::value() gives an empty string past the end of a row, so a trailing empty cell
    // matches an empty text.
    for (int row = 0; row < kTexts.size(); ++row) {
        for (int col = 0; col < kTexts[row].size(); ++col)
            EXPECT_EQ(rows[row].value(col), kTexts[row][col]) << row << "," << col;
    }
}

// A writer destroyed without close() leaves neither the book nor its ".part" file behind.
TEST(WorkbookTest, AnAbandonedOrRefusedBookLeavesNoFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("none.xlsx"));
    {
        platform::XlsxWriter writer;
        ASSERT_TRUE(writer.begin(path, {platform::XlsxSheet{QStringLiteral("A"), false}}, 0));
        ASSERT_TRUE(writer.writeText(0, 0, 0, QStringLiteral("x")));
    }
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".part")));

    // Each case gives the sheet names passed to begin() and the exact reason the writer must
    // report.
    const struct {
        QList<QString> names;
        const char *problem;
    } refused[] = {
        {{QString()}, "工作表名称不能为空"},
        {{QString(32, u'名')}, "工作表名称不能超过31个字符"},
        {{QStringLiteral("a/b")}, "工作表名称不能包含 [ ] : * ? / \\ 这些字符"},
        {{QStringLiteral("'a")}, "工作表名称不能以单引号开始或结束"},
        {{QStringLiteral("Sheet"), QStringLiteral("SHEET")}, "工作簿中已有名为\"Sheet\"的工作表"},
    };
    // Every refused begin() aims at the same path, which the earlier check proved does not exist,
    // so no refusal may create it.
    for (const auto &c : refused) {
        QList<platform::XlsxSheet> sheets;
        for (const QString &name : c.names)
            sheets << platform::XlsxSheet{name, false};
        platform::XlsxWriter writer;
        EXPECT_FALSE(writer.begin(path, sheets, 0));
        // The last case shows that names differing only in letter case count as duplicates, and
        // the reason names the first spelling.
        EXPECT_EQ(writer.errorString(), QString::fromUtf8(c.problem));
    }
    // Exactly 31 characters is accepted, while the 32-character name above is refused, so 31 is
    // the upper bound.
    EXPECT_TRUE(platform::XlsxWriter::sheetNameProblem(QString(31, u'名'), {}).isEmpty());
}

TEST(WorkbookTest, CellKindsAndDateFormatsReadAsTheSheetShowsThem)
{
    // Row 4 is absent and C5 has no value, yet both read as empty texts. AB5 puts a value in
    // column 28 (A..Z are 1..26, AA is 27, AB is 28).
    const QByteArray sheet =
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" t=\"s\"><v>2</v></c></row>"
        "<row r=\"2\"><c r=\"A2\"><v>12.5</v></c><c r=\"B2\"><v>1E+16</v></c><c r=\"C2\"><v>0.1</v></c>"
        "<c r=\"D2\" t=\"b\"><v>1</v></c><c r=\"E2\" t=\"e\"><v>#N/A</v></c></row>"
        "<row r=\"3\"><c r=\"A3\" s=\"1\"><v>45000</v></c><c r=\"B3\" s=\"1\"><v>45000.25</v></c>"
        "<c r=\"C3\" s=\"2\"><v>0.5</v></c><c r=\"D3\" s=\"3\"><v>7</v></c><c r=\"E3\" s=\"1\"><v>59</v></c></row>"
        "<row r=\"5\"><c r=\"B5\" t=\"inlineStr\"><is><t>内</t><r><t>联</t></r></is></c><c r=\"AB5\" t=\"str\"><v>公式</v></c>"
        "<c r=\"C5\"/></row>";
    platform::WorkbookReader reader;
    ASSERT_TRUE(reader.openXlsx(CraftedBook(sheet))) << qPrintable(reader.errorString());
    EXPECT_EQ(reader.sheetNames(), QStringList{QStringLiteral("数据")});
    platform::SheetCells cells;
    ASSERT_TRUE(reader.readSheet(0, &cells)) << qPrintable(reader.errorString());
    // Worked cases: 45000 in format 14 is 2023-03-15. 45000.25 adds 0.25 × 24 = 6 hours. 0.5 in
    // hh:mm:ss is 12:00:00. 7 under the quoted "d" format stays 7. 1E+16 and 0.1 keep their
    // written text. Boolean 1 reads "True".
    const struct {
        int row, col;
        const char *text;
    } expected[] = {
        {1, 1, "品名"},       {1, 2, "富文本"},         {1, 3, "a\rb"},        {2, 1, "12.5"},
        {2, 2, "1E+16"},      {2, 3, "0.1"},            {2, 4, "True"},        {2, 5, "#N/A"},
        {3, 1, "2023-03-15"}, {3, 2, "2023-03-15 06:00:00"}, {3, 3, "12:00:00"}, {3, 4, "7"},
        {3, 5, "1900-02-28"}, {5, 2, "内联"},           {5, 28, "公式"},       {5, 3, ""},
        {4, 1, ""},
    };
    for (const auto &e : expected)
        EXPECT_EQ(cells.text(e.row, e.col), QString::fromUtf8(e.text)) << e.row << "," << e.col;
    // Rows and columns run to the furthest value in the sheet, not to the number of rows actually
    // present.
    EXPECT_EQ(cells.rowCount(), 5);
    EXPECT_EQ(cells.columnCount(), 28);

    // The 1904 date system counts from 1904-01-01.
    ASSERT_TRUE(reader.openXlsx(CraftedBook("<row r=\"1\"><c r=\"A1\" s=\"1\"><v>0</v></c><c r=\"B1\" s=\"1\"><v>1</v></c></row>",
                                            {}, {}, "<workbookPr date1904=\"1\"/>")));
    ASSERT_TRUE(reader.readSheet(0, &cells));
    EXPECT_EQ(cells.text(1, 2), QStringLiteral("1904-01-02"));
}

TEST(WorkbookTest, BrokenAndOversizedWorkbooksAreRefusedWithAReason)
{
    QTemporaryDir dir;
    platform::WorkbookReader reader;
    // An empty file is refused at open().
    EXPECT_FALSE(reader.open(Write(dir, QStringLiteral("empty.xlsx"), QByteArray())));
    // Text named .xls is refused, and its reason ends with the not-an-Excel-file wording.
    EXPECT_FALSE(reader.open(Write(dir, QStringLiteral("text.xls"), "name,value\n")));
    EXPECT_TRUE(reader.errorString().endsWith(QStringLiteral("不是Excel文件"))) << qPrintable(reader.errorString());
    EXPECT_FALSE(reader.open(dir.filePath(QStringLiteral("missing.xlsx"))));

    platform::SheetCells cells;
    // A used range past the limits: one value in the last cell of a sheet.
    ASSERT_TRUE(reader.openXlsx(CraftedBook("<row r=\"1048576\"><c r=\"XFD1048576\"><v>1</v></c></row>")));
    EXPECT_FALSE(reader.readSheet(0, &cells));
    EXPECT_TRUE(reader.errorString().contains(QStringLiteral("已用区域过大"))) << qPrintable(reader.errorString());

    // Broken references and shared strings that are not there.
    for (const QByteArray &broken : {QByteArray("<row><c r=\"1A\"><v>1</v></c></row>"),
                                     QByteArray("<row><c r=\"A1\" t=\"s\"><v>99</v></c></row>"),
                                     QByteArray("<row><c r=\"A1\"><v>abc</v></c></row>"),
                                     QByteArray("<row><c r=\"A1\"><v>1</v></row>")}) {
        ASSERT_TRUE(reader.openXlsx(CraftedBook(broken)));
        EXPECT_FALSE(reader.readSheet(0, &cells)) << broken.constData();
        EXPECT_TRUE(reader.errorString().startsWith(QStringLiteral("Excel文件已损坏"))) << qPrintable(reader.errorString());
    }

    // Entities that expand a small part without bound are not read at all.
    const QByteArray laughs = "<?xml version=\"1.0\"?><!DOCTYPE sst [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>"
                              "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>&b;</t></si></sst>";
    // Entity b expands to only 6 × 10 = 60 characters, so the refusal rests on the entity
    // declarations themselves, not on how far they grow.
    ASSERT_TRUE(reader.openXlsx(CraftedBook("<row><c r=\"A1\" t=\"s\"><v>0</v></c></row>", laughs)));
    EXPECT_FALSE(reader.readSheet(0, &cells));

    // A sheet part that inflates far past its packed size, and more values than allowed.
    platform::SheetLimits small;
    // Entries may inflate to at most 4 MiB. The 8 MiB of spaces packs small, but inflates past
    // that limit.
    small.zip.maxEntrySize = 4 << 20;
    // 40 rows of 26 values each give 1040 values, 40 more than maxCells allows.
    small.maxCells = 1000;
    platform::WorkbookReader bounded(small);
    const QByteArray padding(8 << 20, ' ');
    ASSERT_TRUE(bounded.openXlsx(CraftedBook("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" + padding)));
    EXPECT_FALSE(bounded.readSheet(0, &cells));
    EXPECT_FALSE(bounded.errorString().isEmpty());
    QByteArray many;
    for (int row = 1; row <= 40; ++row) {
        many += "<row r=\"" + QByteArray::number(row) + "\">";
        for (int col = 0; col < 26; ++col)
            many += "<c r=\"" + QByteArray(1, char('A' + col)) + QByteArray::number(row) + "\"><v>1</v></c>";
        many += "</row>";
    }
    ASSERT_TRUE(bounded.openXlsx(CraftedBook(many)));
    EXPECT_FALSE(bounded.readSheet(0, &cells));
    EXPECT_TRUE(bounded.errorString().contains(QStringLiteral("数据过多"))) << qPrintable(bounded.errorString());
}

// The values of a sheet and its shared strings are counted before any cell is
// built, so that a sheet over the limit is refused with how much it holds. Cells
// without a value do not count, a cell of several texts counts once, and a sheet
// far larger than one piece of what is inflated counts exactly.
TEST(WorkbookTest, ValuesAreCountedBeforeAnyCellIsBuilt)
{
    platform::SheetLimits limits;
    limits.maxCells = 1000;
    // Raising the ratio limit as high as the entry size limit keeps the very repetitive sheets
    // below from being refused for their packing, so only the value count decides.
    limits.zip.maxRatio = limits.zip.maxEntrySize; // the repeated cells pack far
    // Rows of up to 100 cells.
    const auto repeat = [](const QByteArray &cell, int times) {
        QByteArray rows;
        for (int i = 0; i < times; ++i)
            rows += (i % 100 == 0 ? "<row>" : "") + cell + (i % 100 == 99 || i + 1 == times ? "</row>" : "");
        return rows;
    };
    const QByteArray number = "<c><v>1</v></c>";
    // Four cells that count as no value: a style only, an empty <v>, a self-closed <v>, and a
    // formula without a cached value.
    const QByteArray nothing = "<c s=\"2\"/><c><v></v></c><c><v/></c><c s=\"1\"><f>A1</f></c>";
    const QByteArray prefixed = "<x:row xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                "<x:c><x:v>2</x:v></x:c></x:row>";
    const QByteArray runs = "<c t=\"inlineStr\"><is><r><t>甲</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\"> 乙</t></r></is></c>";
    QByteArray strings = "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    for (int i = 0; i < 1001; ++i)
        strings += "<si><t>" + QByteArray::number(i) + "</t></si>";
    strings += "</sst>";
    // Counts include the book's three default shared strings. "one over": 998 + 3 = 1001. "at the
    // limit": 995 + 1 prefixed + 1 runs = 997, plus 3 = 1000, read. "one prefixed over": 996 + 1 +
    // 1 + 3 = 1001. The last two cases check 199998 + 3 = 200001 against 199997 + 3 = 200000.
    const struct {
        const char *what;
        QByteArray sheetData, sharedStrings;
        qint64 maxCells;
        qint64 values; // read, or -1 when refused; the book's own three shared strings count as well
        const char *says;
    } cases[] = {
        {"one over", repeat(number, 998), {}, 1000, -1, "工作表\"数据\"的数据过多(1001个),超过了1000个单元格"},
        {"at the limit, with cells that hold nothing", repeat(number, 995) + repeat(nothing, 50) + prefixed + repeat(runs, 1), {}, 1000, 997, ""},
        {"one prefixed over", repeat(number, 996) + repeat(nothing, 50) + prefixed + repeat(runs, 1), {}, 1000, -1, "(1001个)"},
        {"texts of several runs", repeat(runs, 997), {}, 1000, 997, ""},
        {"shared strings", repeat("<c t=\"s\"><v>0</v></c>", 1), strings, 1000, -1, "Excel文件的字符串过多(1001个),超过了1000个"},
        {"tags cut between pieces", repeat(number, 199998), {}, 200000, -1, "(200001个)"},
        {"a large sheet at the limit", repeat(number, 199997), {}, 200000, 199997, ""},
    };
    // Each case builds a fresh reader from limits with that case's maxCells.
    for (const auto &c : cases) {
        limits.maxCells = c.maxCells;
        platform::WorkbookReader reader(limits);
        ASSERT_TRUE(reader.openXlsx(CraftedBook(c.sheetData, c.sharedStrings))) << c.what;
        platform::SheetCells cells;
        const bool read = reader.readSheet(0, &cells);
        EXPECT_EQ(read, c.values >= 0) << c.what << ": " << qPrintable(reader.errorString());
        if (read)
            EXPECT_EQ(cells.valueCount(), c.values) << c.what;
        else
            EXPECT_TRUE(reader.errorString().contains(QString::fromUtf8(c.says))) << c.what << ": " << qPrintable(reader.errorString());
    }
}

// What is wrong with a refused file is said in the program's words; what the
// library said may only follow.
TEST(WorkbookTest, RefusalsSayWhatIsWrongInChinese)
{
    QTemporaryDir dir;
    platform::SheetLimits small;
    // Entries may inflate to at most 1 MiB, so the third case's 2 MiB of padding makes the sheet
    // part too large.
    small.zip.maxEntrySize = 1 << 20;
    const struct {
        const char *what;
        QByteArray bytes;
        bool readSheet;
        const char *says;
    } cases[] = {
        {"no zip", "PK but nothing more", false, "不是Excel文件:文件不是zip压缩包或已损坏"},
        {"tags that do not match", CraftedBook("<row><c r=\"A1\"><v>1</v></row>"), true, "Excel文件已损坏:工作表\"数据\":XML格式错误"},
        {"a part that states too much", CraftedBook("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" + QByteArray(2 << 20, ' ')), true,
         "Excel文件已损坏:压缩包中的xl/worksheets/sheet1.xml过大"},
        {"a broken compound file", QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(600, '\x01'), false, "Excel文件已损坏:"},
    };
    // Each case overwrites refused.xlsx, opens it, and reads sheet 0 only when the case says the
    // refusal comes at that stage.
    for (const auto &c : cases) {
        platform::WorkbookReader reader(small);
        const QString path = Write(dir, QStringLiteral("refused.xlsx"), c.bytes);
        bool read = reader.open(path);
        if (read && c.readSheet) {
            platform::SheetCells cells;
            read = reader.readSheet(0, &cells);
        }
        EXPECT_FALSE(read) << c.what;
        const QString error = reader.errorString();
        // The message must start with the program's own text. Whatever the library reported may
        // follow after the colon.
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.says))) << c.what << ": " << qPrintable(error);
    }
}

// Twenty sheets of a few kilobytes each declaring the largest sheet there is:
// refused from the records, before any reader sizes a sheet by them.
TEST(WorkbookTest, AnXlsThatDeclaresMoreThanTheLimitsIsRefusedBeforeItIsRead)
{
    QTemporaryDir dir;
    QList<QByteArray> huge;
    // Twenty sheets, each declaring 65536 rows by 256 columns.
    for (int i = 0; i < 20; ++i)
        huge << XlsSheet(65536, 256);
    const QByteArray bomb = XlsCompoundFile(XlsWorkbookStream(huge));
    EXPECT_LT(bomb.size(), 8192);
    platform::XlsDeclaredSize declared;
    QString error;
    platform::SheetLimits unlimited;
    // The area limit is raised to 2^40 only so the record check passes and reports what is
    // declared: 65536 × 256 = 16,777,216 cells a sheet, 335,544,320 in all.
    unlimited.maxArea = qint64(1) << 40;
    ASSERT_TRUE(platform::checkXlsRecords(bomb, unlimited, &error, &declared)) << qPrintable(error);
    EXPECT_EQ(declared.sheets, 20);
    EXPECT_EQ(declared.cells, qint64(20) * 65536 * 256);

    platform::WorkbookReader reader;
    // With the default limits the same file is refused at open(), from its declared sizes alone.
    EXPECT_FALSE(reader.open(Write(dir, QStringLiteral("bomb.xls"), bomb)));
    EXPECT_TRUE(reader.errorString().startsWith(QStringLiteral("工作簿过大,无法读取:"))) << qPrintable(reader.errorString());
    // One sheet wider than a sheet can be is refused as well.
    EXPECT_FALSE(reader.open(Write(dir, QStringLiteral("wide.xls"), XlsCompoundFile(XlsWorkbookStream({XlsSheet(1u << 30, 300)})))));
    EXPECT_TRUE(reader.errorString().contains(QStringLiteral("1073741824行"))) << qPrintable(reader.errorString());

    // The same records within the limits are read by the helper, every sheet once.
    ASSERT_TRUE(reader.open(Write(dir, QStringLiteral("three.xls"),
                                  XlsCompoundFile(XlsWorkbookStream({XlsSheet(3, 2, 1.5), XlsSheet(1, 1, 2), XlsSheet(9, 9, -7)})))))
        << qPrintable(reader.errorString());
    EXPECT_EQ(reader.sheetNames(), (QStringList{"S1", "S2", "S3"}));
    platform::SheetCells cells;
    // Sheet index 2 is read before sheet 0, so sheets need not be read in order.
    ASSERT_TRUE(reader.readSheet(2, &cells)) << qPrintable(reader.errorString());
    EXPECT_EQ(cells.text(1, 1), QStringLiteral("-7"));
    ASSERT_TRUE(reader.readSheet(0, &cells));
    EXPECT_EQ(cells.text(1, 1), QStringLiteral("1.5"));
}

// The helper reads what the checks let through in a bounded address space: a
// file that needs more than it may take (here eight of the largest sheets in
// 600 MB; the checks are left out) is refused by the helper alone, with a
// reason, while this process goes on.
TEST(WorkbookTest, AnXlsTheHelperCannotHoldIsRefusedByTheHelperAlone)
{
    QTemporaryDir dir;
    QList<QByteArray> huge;
    for (int i = 0; i < 8; ++i)
        huge << XlsSheet(65536, 256);
    const QString path = Write(dir, QStringLiteral("big.xls"), XlsCompoundFile(XlsWorkbookStream(huge)));
    // The second argument is 600 << 20 bytes, the 600 MB address space the comment above names.
    // The limit arguments given are high enough that the helper's own memory bound is what refuses
    // the file.
    const platform::HelperAnswer answer =
        platform::runHelper(platform::xlsHelperPath(),
                            {path, QString::number(qint64(600) << 20), QStringLiteral("1048576"), QStringLiteral("16384"),
                             QString::number(qint64(1) << 40), QStringLiteral("4000000")},
                            60000, qint64(1) << 30);
    QString error;
    // A read counts only when the helper finished and its answer parses. Either way there must be
    // a reason: error when it finished, answer.failure when it did not.
    const bool read = answer.finished && platform::readXlsAnswer(answer.output, platform::SheetLimits(), &error);
    EXPECT_FALSE(read);
    EXPECT_FALSE((answer.finished ? error : answer.failure).isEmpty());
}

TEST(WorkbookTest, AnXlsFileLibreOfficeWroteReadsAsItsXlsxDid)
{
    QTemporaryDir dir;
    // Row 1 holds a shared string, a number and two dated serials. Row 3 holds the inline text
    // "3.50" and -2. Row 2 stays empty.
    const QString xlsx = Write(dir, QStringLiteral("kinds.xlsx"),
                               CraftedBook("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>12.5</v></c>"
                                           "<c r=\"C1\" s=\"1\"><v>45000</v></c><c r=\"D1\" s=\"1\"><v>45000.25</v></c></row>"
                                           "<row r=\"3\"><c r=\"B3\" t=\"inlineStr\"><is><t>3.50</t></is></c>"
                                           "<c r=\"C3\"><v>-2</v></c></row>"));
    QString problem;
    const QString xls = ConvertWithLibreOffice(xlsx, QStringLiteral("xls"), dir.path(), &problem);
    if (xls.isEmpty())
        SKIP_OR_FAIL_WITHOUT_OFFICE(problem);
    platform::WorkbookReader reader;
    ASSERT_TRUE(reader.open(xls)) << qPrintable(reader.errorString());
    ASSERT_TRUE(reader.sheetNames().contains(QStringLiteral("数据"))) << qPrintable(reader.sheetNames().join(u','));
    platform::SheetCells cells;
    // The sheet is looked up by name, so the test does not depend on where it sits among the
    // sheets LibreOffice wrote.
    ASSERT_TRUE(reader.readSheet(int(reader.sheetNames().indexOf(QStringLiteral("数据"))), &cells))
        << qPrintable(reader.errorString());
    EXPECT_EQ(cells.text(1, 1), QStringLiteral("品名"));
    EXPECT_EQ(cells.text(1, 2), QStringLiteral("12.5"));
    EXPECT_EQ(cells.text(1, 3), QStringLiteral("2023-03-15"));
    // libfreexl hands a cell in a format without a time over as its day alone.
    EXPECT_EQ(cells.text(1, 4), QStringLiteral("2023-03-15"));
    // An inline text that looks like a number keeps its trailing zero.
    EXPECT_EQ(cells.text(3, 2), QStringLiteral("3.50"));
    EXPECT_EQ(cells.text(3, 3), QStringLiteral("-2"));
    EXPECT_EQ(cells.text(2, 1), QString());
    // Three rows: the empty row 2 counts because row 3 follows it.
    EXPECT_EQ(cells.rowCount(), 3);
}

TEST(WorkbookTest, SerialDatesAndNumbersAsCellsShowThem)
{
    // 59 is 1900-02-28 and 61 is 1900-03-01, and the table has no case for 60. A fraction adds the
    // time of day, and a serial below 1 gives the time alone. Serials of -1 and 3e6 give an empty
    // text.
    const struct {
        double serial;
        bool date1904;
        const char *text;
    } dates[] = {
        {1, false, "1900-01-01"},   {59, false, "1900-02-28"}, {61, false, "1900-03-01"},
        {45000.5, false, "2023-03-15 12:00:00"}, {0.25, false, "06:00:00"}, {0, true, "1904-01-01"},
        {-1, false, ""},            {3e6, false, ""},
    };
    for (const auto &d : dates)
        EXPECT_EQ(platform::sheetDateText(d.serial, d.date1904), QString::fromUtf8(d.text)) << d.serial;
    // 0.1 + 0.2 is not exactly 0.3 as a double, but at 15 significant digits it shows as 0.3.
    EXPECT_EQ(platform::sheetNumberText(0.1 + 0.2), QStringLiteral("0.3"));
    // Large values switch to E notation with 15 significant digits: 123456789012345678 becomes
    // 1.23456789012346E+17.
    EXPECT_EQ(platform::sheetNumberText(123456789012345678.0), QStringLiteral("1.23456789012346E+17"));
    // Negative zero shows without its sign.
    EXPECT_EQ(platform::sheetNumberText(-0.0), QStringLiteral("0"));
}

} // namespace
} // namespace vesk::test
