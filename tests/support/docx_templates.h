/*
 * Builds Word packages in memory for tests and reads their text back. DocxPackage zips the content
 * types, both relationship parts, document.xml and styles.xml, splicing each DocxParts string into
 * a fixed part, and then adds any extra files. Para, BookmarkPara, Cell, TextRun, BookmarkRun and
 * Table return body XML fragments to join into DocxParts::body, and ParagraphStyle returns an
 * entry for DocxParts::styles. None of these helpers escape their text, so callers must pass text
 * that is already valid XML. ParagraphTexts and PackageEntry read a package back so a test can
 * check what was written.
 */
#pragma once

// Word templates for tests, written part by part as a word processor saves them:
// the content types, the package and document relationships, a style sheet and
// the document XML around a body given as text.
#include "platform/zip_archive.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <QXmlStreamReader>

namespace vesk::test {

// These declare the w and r prefixes on the root elements of document.xml and styles.xml. The text
// is ASCII, so the fromLatin1 calls below read it unchanged.
inline const char *kWordNamespaces = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                                     "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// A style of the style sheet: "<w:style .../>" text.
inline QString ParagraphStyle(const QString &id, const QString &name, const QString &runProps)
{
    // The style is based on Normal, which styles.xml always defines. runProps is inserted as
    // given, so it must already be valid w:rPr children.
    return QStringLiteral("<w:style w:type=\"paragraph\" w:styleId=\"%1\"><w:name w:val=\"%2\"/>"
                          "<w:basedOn w:val=\"Normal\"/><w:rPr>%3</w:rPr></w:style>")
        .arg(id, name, runProps);
}

// Each field is inserted raw into a fixed part. An empty field leaves that part with only its
// fixed content.
struct DocxParts {
    QString body;                                      // the children of w:body before its w:sectPr
    QString styles;                                    // further w:style elements
    QString relationships;                             // further Relationship elements
    QList<QPair<QString, QByteArray>> files;           // further parts by name
    QString contentTypes;                              // further Default/Override elements
    // This becomes the middle of the document.xml override's content type, e.g.
    // "...wordprocessingml.template.main+xml".
    QString mainType = QStringLiteral("document.main"); // "template.main" for a .dotx
};

inline QByteArray DocxPackage(const DocxParts &parts)
{
    platform::ZipWriter zip;
    // Extra Default and Override elements go between the two fixed Defaults and the fixed
    // Overrides.
    zip.add(QStringLiteral("[Content_Types].xml"),
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                           "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                           "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>%1"
                           "<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.%2+xml\"/>"
                           "<Override PartName=\"/word/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
                           "</Types>")
                .arg(parts.contentTypes, parts.mainType)
                .toUtf8());
    // The package relationship rId1 points at word/document.xml.
    zip.add(QStringLiteral("_rels/.rels"),
            QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                       "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"word/document.xml\"/>"
                       "</Relationships>"));
    // The body is placed before the fixed w:sectPr, so w:sectPr stays the last child of w:body
    // whatever the body holds.
    zip.add(QStringLiteral("word/document.xml"),
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                           "<w:document %1><w:body>%2<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
                           "<w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" "
                           "w:footer=\"720\" w:gutter=\"0\"/></w:sectPr></w:body></w:document>")
                .arg(QString::fromLatin1(kWordNamespaces), parts.body)
                .toUtf8());
    // rId1 is already taken by the styles relationship, so extra relationships in
    // parts.relationships need other Ids.
    zip.add(QStringLiteral("word/_rels/document.xml.rels"),
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                           "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>%1"
                           "</Relationships>")
                .arg(parts.relationships)
                .toUtf8());
    // parts.styles is appended after the default Normal and TableNormal styles and the document
    // defaults.
    zip.add(QStringLiteral("word/styles.xml"),
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                           "<w:styles %1><w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"DejaVu Sans\" "
                           "w:hAnsi=\"DejaVu Sans\" w:eastAsia=\"宋体\"/><w:sz w:val=\"22\"/></w:rPr></w:rPrDefault>"
                           "</w:docDefaults><w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\">"
                           "<w:name w:val=\"Normal\"/></w:style>"
                           "<w:style w:type=\"table\" w:default=\"1\" w:styleId=\"TableNormal\"><w:name w:val=\"Normal Table\"/>"
                           "</w:style>%2</w:styles>")
                .arg(QString::fromLatin1(kWordNamespaces), parts.styles)
                .toUtf8());
    // Extra parts are added after the fixed ones, with their names and bytes as given.
    for (const auto &[name, bytes] : parts.files)
        zip.add(name, bytes);
    return zip.toBytes();
}

inline bool WriteDocx(const QString &path, const DocxParts &parts)
{
    QFile file(path);
    const QByteArray bytes = DocxPackage(parts);
    // The checks short-circuit in order: an empty package returns false before the file is opened,
    // so nothing on disk is truncated. A write counts only when every byte is written.
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A paragraph of plain text.
inline QString Para(const QString &text)
{
    // xml:space="preserve" keeps leading and trailing spaces of the text. Any & or < in the text
    // must be escaped beforehand.
    return QStringLiteral("<w:p><w:r><w:t xml:space=\"preserve\">%1</w:t></w:r></w:p>").arg(text);
}

// A bookmark around a placeholder run inside a paragraph: "<label><bookmark>".
inline QString BookmarkPara(const QString &label, const QString &name, int id, const QString &placeholder = QString())
{
    // Without a placeholder the bookmark encloses nothing. With one, it encloses a single bold
    // run.
    const QString inner = placeholder.isEmpty()
                              ? QString()
                              : QStringLiteral("<w:r><w:rPr><w:b/></w:rPr><w:t>%1</w:t></w:r>").arg(placeholder);
    // Each arg fills the lowest remaining marker: label fills %1, id fills both %2, then name and
    // inner fill %3 and %4. E.g. ("Name: ", "n", 1, "X") gives a run "Name: ", then bookmarkStart
    // id 1 named n, a bold X run, and bookmarkEnd id 1.
    return QStringLiteral("<w:p><w:r><w:t xml:space=\"preserve\">%1</w:t></w:r>"
                          "<w:bookmarkStart w:id=\"%2\" w:name=\"%3\"/>%4<w:bookmarkEnd w:id=\"%2\"/></w:p>")
        .arg(label)
        .arg(id)
        .arg(name, inner);
}

// A table cell holding one paragraph; `inner` is the paragraph's content.
inline QString Cell(const QString &inner, int width = 3000)
{
    // The cell supplies its own w:p, so inner must be runs such as TextRun or BookmarkRun, not a
    // Para. The width is in dxa.
    return QStringLiteral("<w:tc><w:tcPr><w:tcW w:w=\"%1\" w:type=\"dxa\"/></w:tcPr><w:p>%2</w:p></w:tc>")
        .arg(width)
        .arg(inner);
}

inline QString TextRun(const QString &text)
{
    return QStringLiteral("<w:r><w:t xml:space=\"preserve\">%1</w:t></w:r>").arg(text);
}

inline QString BookmarkRun(const QString &name, int id)
{
    // Start and end share the id, giving an empty bookmark at one point.
    return QStringLiteral("<w:bookmarkStart w:id=\"%1\" w:name=\"%2\"/><w:bookmarkEnd w:id=\"%1\"/>").arg(id).arg(name);
}

// A bordered table of rows, each a list of cell texts made with Cell().
inline QString Table(const QList<QStringList> &rows)
{
    QString xml = QStringLiteral(
        "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/><w:tblBorders>"
        "<w:top w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/>"
        "<w:left w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/>"
        "<w:bottom w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/>"
        "<w:right w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/>"
        "<w:insideH w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/>"
        "<w:insideV w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/>"
        "</w:tblBorders></w:tblPr><w:tblGrid>");
    // The column count comes from the first row, and an empty list gives no w:gridCol. Each column
    // is 3000 wide, matching Cell's default width.
    for (qsizetype i = 0; i < (rows.isEmpty() ? 0 : rows[0].size()); ++i)
        xml += QStringLiteral("<w:gridCol w:w=\"3000\"/>");
    xml += QStringLiteral("</w:tblGrid>");
    for (const QStringList &row : rows)
        xml += QStringLiteral("<w:tr>") + row.join(QString()) + QStringLiteral("</w:tr>");
    return xml + QStringLiteral("</w:tbl>");
}

// The texts of the body's paragraphs in order, each the w:t texts of one w:p with
// breaks as "\n" and tabs as "\t"; a table's paragraphs come cell by cell.
inline QStringList ParagraphTexts(const QByteArray &documentXml)
{
    QStringList texts;
    QXmlStreamReader xml(documentXml);
    QString current;
    int depth = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            // depth counts nested w:p elements, and the postfix test only runs for a w:p. Only the
            // outermost paragraph clears the text, so a nested paragraph's text joins its outer
            // one. readElementText consumes a w:t up to its end element.
            if (xml.qualifiedName() == QLatin1String("w:p") && depth++ == 0)
                current.clear();
            else if (xml.qualifiedName() == QLatin1String("w:t"))
                current += xml.readElementText();
            else if (xml.qualifiedName() == QLatin1String("w:br"))
                current += u'\n';
            else if (xml.qualifiedName() == QLatin1String("w:tab"))
                current += u'\t';
        } else if (xml.isEndElement() && xml.qualifiedName() == QLatin1String("w:p")) {
            // Only the outermost paragraph's end appends its text. A table cell's paragraph is not
            // inside another w:p, so each cell paragraph becomes its own entry.
            if (--depth == 0)
                texts.append(current);
        }
    }
    return texts;
}

// The entry of a package, read back; empty when it is not there.
inline QByteArray PackageEntry(const QByteArray &package, const QString &name)
{
    // Bytes that cannot be opened and an entry that is missing both give an empty array.
    platform::ZipReader reader;
    if (!reader.openBytes(package))
        return QByteArray();
    return reader.read(name).value_or(QByteArray());
}

} // namespace vesk::test
