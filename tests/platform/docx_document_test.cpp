// Word documents filled as templates are: bookmark texts in the formatting of the
// text they replace, a bookmarked table cell split into rows, cells written, and
// whole documents appended with the styles and pictures they need.
#include "platform/docx_document.h"

#include "support/docx_templates.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using platform::DocxDocument;
using platform::DocxError;
using vesk::test::BookmarkPara;
using vesk::test::BookmarkRun;
using vesk::test::Cell;
using vesk::test::DocxPackage;
using vesk::test::DocxParts;
using vesk::test::PackageEntry;
using vesk::test::Para;
using vesk::test::ParagraphTexts;
using vesk::test::Table;
using vesk::test::TextRun;

// Wraps body XML, and styles XML if given, in a package through DocxPackage and parses it as
// bytes, so each test works from markup alone.
DocxDocument Document(const QString &body, const QString &styles = QString())
{
    DocxParts parts;
    parts.body = body;
    parts.styles = styles;
    return DocxDocument::fromBytes(DocxPackage(parts));
}

TEST(DocxDocumentTest, BookmarkTextsReplaceWhatTheBookmarksEnclose)
{
    // Five bookmarks: two in single paragraphs, the first with a placeholder text; one running
    // over three paragraphs; one that starts inside that span and ends after it; and one at body
    // level around a whole paragraph.
    DocxDocument doc = Document(
        BookmarkPara(QStringLiteral("客户:"), QStringLiteral("客户名称"), 1, QStringLiteral("[名称]"))
        + BookmarkPara(QStringLiteral("电话:"), QStringLiteral("电话"), 2)
        // Over three paragraphs, the middle one holding the start of another
        // bookmark, which goes with it.
        + QStringLiteral("<w:p><w:r><w:t>前</w:t></w:r><w:bookmarkStart w:id=\"3\" w:name=\"备注\"/>"
                         "<w:r><w:t>一</w:t></w:r></w:p><w:p><w:bookmarkStart w:id=\"9\" w:name=\"内\"/>"
                         "<w:r><w:t>中</w:t></w:r></w:p><w:p><w:r><w:t>二</w:t></w:r><w:bookmarkEnd w:id=\"3\"/>"
                         "<w:r><w:t>后</w:t></w:r><w:bookmarkEnd w:id=\"9\"/></w:p>")
        // At body level around a paragraph.
        + QStringLiteral("<w:bookmarkStart w:id=\"4\" w:name=\"地址\"/>") + Para(QStringLiteral("旧地址"))
        + QStringLiteral("<w:bookmarkEnd w:id=\"4\"/>"));
    // Names come in the order of their starts in the document.
    EXPECT_EQ(doc.bookmarkNames(), QStringList({QStringLiteral("客户名称"), QStringLiteral("电话"), QStringLiteral("备注"),
                                                QStringLiteral("内"), QStringLiteral("地址")}));

    // Markup characters are set as plain text; the bookmark is filled again below, so the final
    // paragraph shows only that second text.
    doc.setBookmarkText(QStringLiteral("客户名称"), QStringLiteral("<华北&贸易>"));
    // The expected text keeps the tab and the outer blanks and turns the CR LF pair into a single
    // line break.
    doc.setBookmarkText(QStringLiteral("电话"), QStringLiteral(" 010\t6543\r\n2100 "));
    // Per the expected paragraph, the control character, U+FFFF and the lone surrogate are dropped
    // while DEL is kept. The three spanned paragraphs become one: the start paragraph's text
    // before the bookmark, the new text, then the end paragraph's text after it.
    doc.setBookmarkText(QStringLiteral("备注"), QStringLiteral("合\x01并\x7f") + QChar(0xFFFF) + QChar(0xD800));
    // The body-level bookmark's paragraph becomes a paragraph of the new text.
    doc.setBookmarkText(QStringLiteral("地址"), QStringLiteral("北京"));
    // A bookmark stays around its new text and can be filled again.
    doc.setBookmarkText(QStringLiteral("客户名称"), QStringLiteral("华北贸易"));

    const QByteArray xml = doc.documentXml();
    // Four paragraphs, not six: the three-paragraph span is now one.
    EXPECT_EQ(ParagraphTexts(xml), QStringList({QStringLiteral("客户:华北贸易"), QStringLiteral("电话: 010\t6543\n2100 "),
                                                QStringLiteral("前合并\x7f后"), QStringLiteral("北京")}));
    // The placeholder's bold formatting is kept; leading and trailing blanks are kept.
    EXPECT_TRUE(xml.contains("<w:r><w:rPr><w:b/></w:rPr><w:t>华北贸易</w:t></w:r>")) << xml.constData();
    EXPECT_TRUE(xml.contains("<w:t xml:space=\"preserve\"> 010</w:t>")) << xml.constData();
    // The second bookmark's start lay in the removed middle paragraph, so its end is gone too.
    EXPECT_FALSE(xml.contains("w:id=\"9\"")) << xml.constData();
    // A save and reload keeps the four remaining bookmarks in order.
    EXPECT_EQ(DocxDocument::fromBytes(doc.toBytes()).bookmarkNames(),
              QStringList({QStringLiteral("客户名称"), QStringLiteral("电话"), QStringLiteral("备注"), QStringLiteral("地址")}));

    // An unknown name throws, and so does asking for the cell of a bookmark outside any table.
    EXPECT_THROW(doc.setBookmarkText(QStringLiteral("没有"), QStringLiteral("x")), DocxError);
    EXPECT_THROW(doc.bookmarkCell(QStringLiteral("电话")), DocxError);
}

// A name that two bookmarks share stands for the first in the document, in the
// first look-ups after a change and in the many after them alike.
TEST(DocxDocumentTest, ASharedBookmarkNameFillsTheFirstBookmark)
{
    // 甲 appears twice, with ids 1 and 3; the third paragraph's placeholder must survive every
    // round.
    DocxDocument doc = Document(BookmarkPara(QStringLiteral("一:"), QStringLiteral("甲"), 1, QStringLiteral("旧"))
                                + BookmarkPara(QStringLiteral("二:"), QStringLiteral("乙"), 2, QStringLiteral("旧"))
                                + BookmarkPara(QStringLiteral("三:"), QStringLiteral("甲"), 3, QStringLiteral("留")));
    // Eight rounds of alternating fills, so look-ups repeat many times after each change.
    for (int round = 1; round <= 8; ++round) {
        doc.setBookmarkText(QStringLiteral("甲"), QStringLiteral("甲%1").arg(round));
        doc.setBookmarkText(QStringLiteral("乙"), QStringLiteral("乙%1").arg(round));
        EXPECT_EQ(ParagraphTexts(doc.documentXml()),
                  QStringList({QStringLiteral("一:甲%1").arg(round), QStringLiteral("二:乙%1").arg(round),
                               QStringLiteral("三:留")}));
    }
}

// The vertical merge of each cell of a table, row by row: "" none, "r" restart,
// "c" continue.
QStringList Merges(const QByteArray &xml)
{
    // One string per row and one character per cell. A cell with no w:vMerge stays "-", and a
    // w:vMerge without the restart value counts as continue.
    QStringList rows;
    QXmlStreamReader reader(xml);
    QString row;
    QString cell;
    while (!reader.atEnd()) {
        reader.readNext();
        const QStringView name = reader.qualifiedName();
        // Start tags set state and end tags commit it, so a cell's character is added only when
        // its w:tc closes.
        if (reader.isStartElement() && name == QLatin1String("w:tr"))
            row.clear();
        else if (reader.isStartElement() && name == QLatin1String("w:tc"))
            cell = QStringLiteral("-");
        else if (reader.isStartElement() && name == QLatin1String("w:vMerge"))
            cell = reader.attributes().value(QStringLiteral("w:val")) == QLatin1String("restart") ? QStringLiteral("r")
                                                                                                  : QStringLiteral("c");
        else if (reader.isEndElement() && name == QLatin1String("w:tc"))
            row += cell;
        else if (reader.isEndElement() && name == QLatin1String("w:tr"))
            rows.append(row);
    }
    return rows;
}

TEST(DocxDocumentTest, BookmarkedCellsSplitIntoRowsThatTakeAColumnOfValues)
{
    // A 3 x 3 table: a header row; a row with bookmarks 产品 (after an italic run) and 数量 in its
    // first two cells; and a total row.
    DocxDocument doc = Document(Table({{Cell(TextRun(QStringLiteral("产品"))), Cell(TextRun(QStringLiteral("数量"))),
                                        Cell(TextRun(QStringLiteral("备注")))},
                                       {Cell(QStringLiteral("<w:r><w:rPr><w:i/></w:rPr><w:t>p</w:t></w:r>")
                                             + BookmarkRun(QStringLiteral("产品"), 1)),
                                        Cell(BookmarkRun(QStringLiteral("数量"), 2)), Cell(TextRun(QStringLiteral("同")))},
                                       {Cell(TextRun(QStringLiteral("合计"))), Cell(QString()), Cell(QString())}}));
    const platform::DocxCell product = doc.bookmarkCell(QStringLiteral("产品"));
    // Rows and columns count from 1.
    EXPECT_EQ(product.row, 2);
    EXPECT_EQ(product.column, 1);
    // Splitting row 2 into three gives 3 + 2 = 5 rows. The split cell gets a cell of its own in
    // each new row, while the row's other cells are merged down across the three.
    doc.splitCell(product, 3);
    EXPECT_EQ(doc.rowCount(product.table), 5);
    EXPECT_EQ(Merges(doc.documentXml()), QStringList({"---", "-rr", "-cc", "-cc", "---"}));

    // The second column spans the three rows now: splitting it divides it.
    const platform::DocxCell quantity = doc.bookmarkCell(QStringLiteral("数量"));
    // The quantity cell is in row 2 again, now the first of three merged rows. Splitting it to
    // three adds no rows and only unmerges its column, leaving column 3 merged.
    EXPECT_EQ(quantity.row, 2);
    doc.splitCell(quantity, 3);
    EXPECT_EQ(doc.rowCount(quantity.table), 5);
    EXPECT_EQ(Merges(doc.documentXml()), QStringList({"---", "--r", "--c", "--c", "---"}));

    for (int i = 0; i < 3; ++i) {
        // Rows 2 to 4 are the three pieces made by the splits.
        doc.setCellText(product.table, 2 + i, 1, QStringLiteral("产品%1").arg(i + 1));
        doc.setCellText(quantity.table, 2 + i, 2, QString::number(10 * (i + 1)));
    }
    EXPECT_EQ(doc.cellText(product.table, 4, 1), QStringLiteral("产品3"));
    // The old total row has moved from row 3 to row 5.
    EXPECT_EQ(doc.cellText(product.table, 5, 1), QStringLiteral("合计"));
    const QByteArray xml = doc.documentXml();
    // The written text takes the formatting of the cell's first run, the italic one before the
    // bookmark.
    EXPECT_TRUE(xml.contains("<w:r><w:rPr><w:i/></w:rPr><w:t>产品1</w:t></w:r>")) << xml.constData();
    // The bookmarks went with the text of their cells.
    EXPECT_TRUE(doc.bookmarkNames().isEmpty());
    // Row 6 and column 4 lie outside the 5 x 3 table, and each throws.
    EXPECT_THROW(doc.setCellText(product.table, 6, 1, QString()), DocxError);
    EXPECT_THROW(doc.setCellText(product.table, 2, 4, QString()), DocxError);

    // A cell spanning more rows than wanted keeps the rest in its last piece.
    const QString restart = QStringLiteral("<w:tc><w:tcPr><w:vMerge w:val=\"restart\"/></w:tcPr><w:p>")
                            + TextRun(QStringLiteral("a")) + BookmarkRun(QStringLiteral("m"), 7) + QStringLiteral("</w:p></w:tc>");
    const QString continued = QStringLiteral("<w:tc><w:tcPr><w:vMerge/></w:tcPr><w:p/></w:tc>");
    const QString plain = QStringLiteral("<w:tc><w:p/></w:tc>");
    // Two columns, three rows: column 1 merges all three rows and holds bookmark m in its first
    // cell; column 2 is plain.
    DocxDocument merged = Document(QStringLiteral("<w:tbl><w:tblGrid><w:gridCol w:w=\"3000\"/><w:gridCol w:w=\"3000\"/>"
                                                  "</w:tblGrid><w:tr>%1%3</w:tr><w:tr>%2%3</w:tr><w:tr>%2%3</w:tr></w:tbl>")
                                       .arg(restart, continued, plain));
    EXPECT_EQ(Merges(merged.documentXml()), QStringList({"r-", "c-", "c-"}));
    merged.splitCell(merged.bookmarkCell(QStringLiteral("m")), 2);
    // Asked for 2 pieces from 3 rows, the first row's cell stands alone and rows 2 and 3 stay
    // merged as the last piece; no rows are added.
    EXPECT_EQ(Merges(merged.documentXml()), QStringList({"--", "r-", "c-"}));
    // Bookmark m is still found after the split.
    EXPECT_EQ(merged.rowCount(merged.bookmarkCell(QStringLiteral("m")).table), 3);
}

TEST(DocxDocumentTest, AppendedDocumentsBringTheirStylesAndPicturesAndLeaveDuplicateBookmarks)
{
    const QByteArray png = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");
    DocxParts subParts;
    // The sub-document holds a paragraph in style 条款, with bookmarks 编号 (id 0) and 独有 (id 1) and
    // an inline picture related by rId7, then an empty paragraph.
    subParts.body = QStringLiteral("<w:p><w:pPr><w:pStyle w:val=\"条款\"/></w:pPr>") + TextRun(QStringLiteral("条款"))
                    + BookmarkRun(QStringLiteral("编号"), 0) + BookmarkRun(QStringLiteral("独有"), 1)
                    + QStringLiteral("<w:r><w:drawing><wp:inline xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\">"
                                     "<wp:docPr id=\"1\" name=\"图\"/><a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
                                     "<a:blip r:embed=\"rId7\"/></a:graphic></wp:inline></w:drawing></w:r></w:p><w:p/>");
    subParts.styles = vesk::test::ParagraphStyle(QStringLiteral("条款"), QStringLiteral("条款"), QStringLiteral("<w:b/>"));
    // The picture's relationship, its bytes in the package and its content type are all things the
    // merge has to carry over.
    subParts.relationships = QStringLiteral("<Relationship Id=\"rId7\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" Target=\"media/image1.png\"/>");
    subParts.files = {{QStringLiteral("word/media/image1.png"), png}};
    subParts.contentTypes = QStringLiteral("<Default Extension=\"png\" ContentType=\"image/png\"/>");
    const DocxDocument sub = DocxDocument::fromBytes(DocxPackage(subParts));

    // The main document already has a bookmark 编号, with id 5.
    DocxDocument doc = Document(Para(QStringLiteral("正文")) + BookmarkPara(QString(), QStringLiteral("编号"), 5)
                                + QStringLiteral("<w:p/>"));
    doc.appendDocument(sub);
    // Appending the same sub-document twice exercises renaming of pictures and dropping of
    // repeated bookmarks and styles.
    doc.appendDocument(sub);
    EXPECT_EQ(ParagraphTexts(doc.documentXml()),
              QStringList({QStringLiteral("正文"), QString(), QStringLiteral("条款"), QStringLiteral("条款"), QString()}));
    // One "编号" (this document's), the first "独有", and every bookmark id once.
    EXPECT_EQ(doc.bookmarkNames(), QStringList({QStringLiteral("编号"), QStringLiteral("独有")}));

    const QByteArray package = doc.toBytes();
    const QByteArray xml = PackageEntry(package, QStringLiteral("word/document.xml"));
    // Two starts and two ends remain: the main 编号 and one 独有. The sub-document's 编号 and the second
    // 独有 are dropped.
    EXPECT_EQ(xml.count("w:bookmarkStart"), 2);
    EXPECT_EQ(xml.count("w:bookmarkEnd"), 2);
    // The kept 独有 has moved from id 1 to 6, clear of the main document's id 5.
    EXPECT_TRUE(xml.contains("<w:bookmarkStart w:id=\"6\" w:name=\"独有\"/>")) << xml.constData();
    // Each copy's picture gets its own drawing id, 1 and 2.
    EXPECT_TRUE(xml.contains("<wp:docPr id=\"1\"") && xml.contains("<wp:docPr id=\"2\"")) << xml.constData();
    // Each picture is a part of its own, related and typed.
    const QByteArray rels = PackageEntry(package, QStringLiteral("word/_rels/document.xml.rels"));
    // Each appended copy's picture is renamed with its own prefix, v1_ and v2_, so the two do not
    // overwrite each other.
    EXPECT_TRUE(rels.contains("Target=\"media/v1_image1.png\"")) << rels.constData();
    EXPECT_TRUE(rels.contains("Target=\"media/v2_image1.png\"")) << rels.constData();
    EXPECT_EQ(PackageEntry(package, QStringLiteral("word/media/v2_image1.png")), png);
    // The png extension's content type comes over from the sub-document.
    EXPECT_TRUE(PackageEntry(package, QStringLiteral("[Content_Types].xml")).contains("Extension=\"png\""));
    // The style the two copies share is added once.
    EXPECT_EQ(PackageEntry(package, QStringLiteral("word/styles.xml")).count("w:styleId=\"条款\""), 1);
}

TEST(DocxDocumentTest, TemplatesBecomeDocumentsAndOtherFilesAreRefused)
{
    DocxParts parts;
    parts.body = Para(QStringLiteral("模板"));
    // The main part's content type is given as a template's.
    parts.mainType = QStringLiteral("template.main");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.dotx"));
    ASSERT_TRUE(vesk::test::WriteDocx(path, parts));
    const DocxDocument doc = DocxDocument::load(path);
    const QString saved = dir.filePath(QStringLiteral("b.docx"));
    doc.save(saved);
    // After load, save and reload, the package declares a document, not a template.
    const QByteArray types = PackageEntry(DocxDocument::load(saved).toBytes(), QStringLiteral("[Content_Types].xml"));
    EXPECT_TRUE(types.contains("wordprocessingml.document.main+xml")) << types.constData();
    EXPECT_FALSE(types.contains("template.main"));

    platform::ZipWriter notWord;
    notWord.add(QStringLiteral("[Content_Types].xml"), "<Types/>");
    notWord.add(QStringLiteral("word/document.xml"), "<html/>");
    platform::ZipWriter bomb;
    bomb.add(QStringLiteral("[Content_Types].xml"), "<Types/>");
    // 3 << 20 is 3 MiB of spaces, against the 1 MiB entry limit set below.
    bomb.add(QStringLiteral("word/document.xml"), QByteArray(3 << 20, ' '));
    platform::ZipLimits limits;
    limits.maxEntrySize = 1 << 20;
    // Three inputs are each refused: bytes that start like a zip but are not one, a zip whose main
    // part is not Word XML, and an entry over the limit.
    for (const QByteArray &bytes : {QByteArray("PK no zip"), notWord.toBytes(), bomb.toBytes()})
        EXPECT_THROW(DocxDocument::fromBytes(bytes, limits), DocxError);
    // A missing file on load and a missing folder on save both throw DocxError.
    EXPECT_THROW(DocxDocument::load(dir.filePath(QStringLiteral("missing.docx"))), DocxError);
    EXPECT_THROW(doc.save(dir.filePath(QStringLiteral("no/folder/c.docx"))), DocxError);
}

} // namespace
