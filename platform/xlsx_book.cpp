// .xlsx packages: the workbook part found through the package relationships, its
// worksheets in order, shared strings and the cell formats that make a number a
// date; each sheet read as a stream, so that only its values are kept.
#include "platform/db/ole_date.h"
#include "platform/workbook_books.h"

#include <QHash>
#include <QXmlStreamReader>

#include <cstring>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

namespace {

// Adds the program's corrupt-file prefix; the not-Excel and string-count failures below use their
// own wording instead.
QString brokenText(const QString &detail)
{
    return QStringLiteral("Excel文件已损坏:") + detail;
}

// What the XML reader found wrong in a part, in the program's words first.
QString xmlProblem(const QXmlStreamReader &xml)
{
    // Position and reason come from the reader, so this only makes sense once hasError() is true.
    return QStringLiteral("XML格式错误,在第%1行第%2列(%3)").arg(xml.lineNumber()).arg(xml.columnNumber()).arg(xml.errorString());
}

// A stream over a part that refuses document type declarations: packages have
// none, and entities are a way to make a small part expand without bound.
class PartStream : public QXmlStreamReader {
public:
    // Parses a whole part held in memory; scanPart() is used instead where only counts are needed.
    explicit PartStream(const QByteArray &bytes) : QXmlStreamReader(bytes) {}

    // The next start or end element; false at the end or on an error.
    bool nextElement()
    {
        // Skips text, comments and other tokens. A DTD sets an error and stops the loop, so
        // callers that loop on this and then test hasError() report the part as broken.
        while (!atEnd()) {
            const TokenType token = readNext();
            if (token == DTD) {
                raiseError(QStringLiteral("不允许文档类型声明"));
                return false;
            }
            if (token == StartElement || token == EndElement)
                return true;
        }
        return false;
    }
    // Names are compared without namespace or prefix, so "x:sheet" matches as well as "sheet".
    bool isStart(QLatin1String local) const { return isStartElement() && name() == local; }
    bool isEnd(QLatin1String local) const { return isEndElement() && name() == local; }
    // Matches on the local name and takes the first such attribute. An absent attribute gives an
    // empty string, which toInt() later reads as 0.
    QString attribute(QLatin1String local) const
    {
        for (const QXmlStreamAttribute &a : attributes()) {
            if (a.name() == local)
                return a.value().toString();
        }
        return QString();
    }
    // The relationship id attribute of an element ("r:id", whatever the prefix).
    QString relationshipId() const
    {
        // An unprefixed "id" is not taken, so only a namespaced one names the relationship.
        for (const QXmlStreamAttribute &a : attributes()) {
            if (a.name() == QLatin1String("id") && !a.prefix().isEmpty())
                return a.value().toString();
        }
        return QString();
    }
};

// The tags of XML that arrives in pieces, found without parsing it, so that what
// a part holds can be counted before anything of it is built. A tag cut by the
// end of a piece is taken whole with the next one; comments and the like are
// passed over at their first ">".
class TagScanner {
public:
    struct Tag {
        // Points into the piece or the joined carry buffer, so it is valid only during the visit
        // call.
        QByteArrayView name; // without its prefix
        bool end = false;
        bool selfClosing = false;
        // Decided by the byte after ">": in "<v>12</v>" the v tag has text after it, while in
        // "<v></v>" it does not.
        bool textFollows = false; // something other than a tag right after it
    };
    explicit TagScanner(std::function<void(const Tag &)> visit) : visit_(std::move(visit)) {}

    // Text after the last "<" of a piece is dropped. A tag with no ">" yet is carried and joined
    // to the next piece, so a tag split as "<s" and "i>" is seen once as "si".
    void feed(QByteArrayView piece)
    {
        QByteArray joined;
        if (!carry_.isEmpty()) {
            joined = std::exchange(carry_, QByteArray());
            joined.append(piece);
            piece = joined;
        }
        const char *const begin = piece.data();
        const char *const end = begin + piece.size();
        const char *at = begin;
        while (at < end) {
            const char *open = static_cast<const char *>(std::memchr(at, '<', size_t(end - at)));
            if (!open)
                return;
            const char *close = static_cast<const char *>(std::memchr(open, '>', size_t(end - open)));
            // A ">" that is the last byte also carries its tag, because textFollows needs the byte
            // after it; the part's very last tag is therefore held back and never visited.
            if (!close || close + 1 == end) {
                // A tag longer than any the counts need is passed over: a count
                // can only come out smaller for it.
                if (end - open <= kLongestTag)
                    carry_ = QByteArray(open, end - open);
                return;
            }
            visitTag(QByteArrayView(open + 1, close - open - 1), close[1] != '<');
            at = close + 1;
        }
    }

private:
    // Bounds the carry buffer, so a run of pieces without ">" never makes it grow past this.
    static constexpr qsizetype kLongestTag = 4096;

    void visitTag(QByteArrayView inside, bool textFollows)
    {
        // An empty "<>" is skipped along with comments, declarations and processing instructions.
        if (inside.isEmpty() || inside[0] == '!' || inside[0] == '?')
            return;
        Tag tag;
        tag.end = inside[0] == '/';
        // The last byte inside decides self-closing, so "<c r="A1"/>" is self-closing.
        tag.selfClosing = inside.back() == '/';
        tag.textFollows = textFollows;
        // The name starts after a leading "/" and after the last ":", and ends at whitespace or
        // "/". So "</x:si>" gives "si" and "<c r="B2">" gives "c".
        qsizetype from = tag.end ? 1 : 0, to = from;
        while (to < inside.size() && inside[to] != ' ' && inside[to] != '/' && inside[to] != '\t' && inside[to] != '\r'
               && inside[to] != '\n') {
            if (inside[to] == ':')
                from = to + 1;
            ++to;
        }
        tag.name = inside.sliced(from, to - from);
        visit_(tag);
    }

    std::function<void(const Tag &)> visit_;
    QByteArray carry_;
};

// One entry of a relationships part; callers key it by its Id.
struct Relationship {
    QString type;
    QString target; // a part name
    // An external target keeps its Target text as written, and the code here never reads it as a
    // part.
    bool external = false;
};

// "_x000D_" and the like stand for characters XML cannot hold; "_x005F_" for "_".
QString unescapeText(const QString &text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // i + 6 < size keeps the closing "_" inside the text; a seven-character "_x000D_" at index
        // 0 passes because 6 < 7.
        if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && text[i + 6] == u'_') {
            bool ok = false;
            const uint code = QStringView(text).mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                out.append(QChar(char16_t(code)));
                i += 6;
                continue;
            }
        }
        out.append(text[i]);
    }
    return out;
}

// Whether a number format shows a date or a time: the built-in date formats, or a
// format code with date or time letters outside quoted texts and brackets.
bool isDateFormatCode(const QString &code)
{
    // Only the first of the ";"-separated sections is looked at.
    const QString first = code.section(u';', 0, 0);
    bool inQuote = false;
    for (qsizetype i = 0; i < first.size(); ++i) {
        const QChar c = first[i];
        if (inQuote) {
            inQuote = c != u'"';
            continue;
        }
        if (c == u'"') {
            inQuote = true;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i; // the next character is shown or repeated as it is
        } else if (c == u'[') {
            const qsizetype close = first.indexOf(u']', i);
            // An unclosed bracket makes the code not a date.
            if (close < 0)
                return false;
            // Elapsed time ("[h]:mm") is a time; colours and conditions are not.
            const QString inner = first.mid(i + 1, close - i - 1).toLower();
            // A bracket holding one repeated h, m or s, such as "[hh]", is elapsed time. "[Red]"
            // fails this test and is passed over whole.
            if (!inner.isEmpty() && inner.count(inner[0]) == inner.size()
                && (inner[0] == u'h' || inner[0] == u'm' || inner[0] == u's'))
                return true;
            i = close;
        } else {
            // Any d, m, y, h or s in either case, outside quotes and brackets, makes it a date. So
            // "yyyy-mm-dd" and "h:mm" are dates, while "0.00", "General" and "0 \"days\"" (whose d
            // is quoted) are not.
            const QChar lower = c.toLower();
            if (lower == u'd' || lower == u'm' || lower == u'y' || lower == u'h' || lower == u's')
                return true;
        }
    }
    return false;
}

bool isBuiltInDateFormat(int id)
{
    // Format ids in these ranges count as dates unless the styles part defines that id, in which
    // case readStyles() lets the definition decide.
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

// The column and row of a reference ("B12"); false for anything else.
bool parseReference(QStringView ref, qint64 *row, qint64 *column)
{
    // Accepts one to three upper-case letters, then one to eight digits. "B12" gives column 2 and
    // row 12, and "AA1" gives column 27; "b12", "$A$1", "A0" and "ABCD1" are refused.
    qsizetype i = 0;
    qint64 col = 0;
    while (i < ref.size() && ref[i] >= u'A' && ref[i] <= u'Z' && i < 3) {
        col = col * 26 + (ref[i].unicode() - u'A' + 1);
        ++i;
    }
    // No letters, or letters with no digits after them, fail.
    if (i == 0 || i == ref.size())
        return false;
    qint64 r = 0;
    for (qsizetype j = i; j < ref.size(); ++j) {
        if (ref[j] < u'0' || ref[j] > u'9' || j - i >= 8)
            return false;
        r = r * 10 + (ref[j].unicode() - u'0');
    }
    if (r < 1)
        return false;
    *row = r;
    *column = col;
    return true;
}

class XlsxBook : public WorkbookReader::Book {
public:
    // The ZIP reader gets the package limits from the start; load() must succeed before
    // readSheet() is used.
    XlsxBook(const SheetLimits &limits) : zip_(limits.zip) {}

    bool load(const QByteArray &bytes, const SheetLimits &limits, QString *error);
    bool readSheet(int index, const SheetLimits &limits, SheetCells *cells, QString *error) override;

private:
    std::optional<QByteArray> part(const QString &name, QString *error);
    bool scanPart(const QString &name, const std::function<void(const TagScanner::Tag &)> &visit, QString *error);
    bool readRelationships(const QString &source, QHash<QString, Relationship> *rels, QString *error);
    bool readSharedStrings(const QString &name, const SheetLimits &limits, QString *error);
    bool readStyles(const QString &name, QString *error);

    ZipReader zip_;
    // Worksheet part names in workbook order; the index given to readSheet() picks one.
    QStringList sheetParts_;
    QString sharedStringsPart_;
    // Set as the read starts, so shared strings are read at most once, at the first readSheet(),
    // whether or not that read succeeds.
    bool sharedStringsRead_ = false;
    QStringList sharedStrings_;
    // One flag per cellXfs entry, in order, saying whether its format is a date; a cell's "s"
    // attribute indexes it.
    std::vector<bool> dateStyles_; // by cell format index
    // Read from the workbook's date1904 flag and passed to sheetDateText() for date-styled
    // numbers.
    bool date1904_ = false;
};

// *error is written only when the read fails; a found part leaves it unchanged.
std::optional<QByteArray> XlsxBook::part(const QString &name, QString *error)
{
    std::optional<QByteArray> bytes = zip_.read(name);
    if (!bytes)
        *error = brokenText(zip_.errorString());
    return bytes;
}

// Hands the part to the scanner piece by piece, so counting never needs the whole part as one
// array.
bool XlsxBook::scanPart(const QString &name, const std::function<void(const TagScanner::Tag &)> &visit, QString *error)
{
    TagScanner scanner(visit);
    if (zip_.readPieces(name, [&](QByteArrayView piece) { scanner.feed(piece); }))
        return true;
    *error = brokenText(zip_.errorString());
    return false;
}

// A source without a relationships part simply has none, which is not an error. An Id seen twice
// keeps the later entry, and internal targets are resolved against the source's folder.
bool XlsxBook::readRelationships(const QString &source, QHash<QString, Relationship> *rels, QString *error)
{
    const QString name = packageRelsOf(source);
    if (!zip_.contains(name))
        return true;
    const std::optional<QByteArray> bytes = part(name, error);
    if (!bytes)
        return false;
    PartStream xml(*bytes);
    while (xml.nextElement()) {
        if (!xml.isStart(QLatin1String("Relationship")))
            continue;
        Relationship rel;
        rel.type = xml.attribute(QLatin1String("Type"));
        rel.external = xml.attribute(QLatin1String("TargetMode")).compare(QLatin1String("External"), Qt::CaseInsensitive) == 0;
        rel.target = rel.external ? xml.attribute(QLatin1String("Target"))
                                  : packagePartPath(packageFolderOf(source), xml.attribute(QLatin1String("Target")));
        rels->insert(xml.attribute(QLatin1String("Id")), rel);
    }
    if (xml.hasError()) {
        *error = brokenText(name + QStringLiteral("的") + xmlProblem(xml));
        return false;
    }
    return true;
}

// Order matters here. Package relationships give the workbook part, its relationships give the
// sheets, shared strings and styles, and the workbook part lists its sheets through those ids.
// Styles are read now; shared strings wait until the first readSheet().
bool XlsxBook::load(const QByteArray &bytes, const SheetLimits &limits, QString *error)
{
    if (!zip_.openBytes(bytes)) {
        *error = QStringLiteral("不是Excel文件:") + zip_.errorString();
        return false;
    }
    QHash<QString, Relationship> packageRels;
    if (!readRelationships(QString(), &packageRels, error))
        return false;
    QString workbookPart;
    // Hash order is not fixed, so with several office-document relationships any one may be taken;
    // with none, the usual path is tried.
    for (const Relationship &rel : std::as_const(packageRels)) {
        if (rel.type.endsWith(QLatin1String("/officeDocument")) && !rel.external)
            workbookPart = rel.target;
    }
    if (workbookPart.isEmpty() && zip_.contains(QStringLiteral("xl/workbook.xml")))
        workbookPart = QStringLiteral("xl/workbook.xml");
    if (workbookPart.isEmpty() || !zip_.contains(workbookPart)) {
        *error = QStringLiteral("不是Excel文件:没有工作簿");
        return false;
    }
    QHash<QString, Relationship> rels;
    if (!readRelationships(workbookPart, &rels, error))
        return false;
    const std::optional<QByteArray> workbook = part(workbookPart, error);
    if (!workbook)
        return false;
    PartStream xml(*workbook);
    while (xml.nextElement()) {
        if (xml.isStart(QLatin1String("workbookPr"))) {
            const QString flag = xml.attribute(QLatin1String("date1904"));
            // Only "1", or "true" in any case, turns the 1904 date system on; a missing attribute
            // leaves it off.
            date1904_ = flag == QLatin1String("1") || flag.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        } else if (xml.isStart(QLatin1String("sheet"))) {
            const auto rel = rels.constFind(xml.relationshipId());
            // Chart sheets and dialog sheets are no worksheets.
            if (rel == rels.cend() || rel->external || !rel->type.endsWith(QLatin1String("/worksheet")))
                continue;
            // Sheets beyond the package entry limit fail the load instead of being dropped.
            if (names.size() >= limits.zip.maxEntries) {
                *error = brokenText(QStringLiteral("工作表过多"));
                return false;
            }
            names.append(xml.attribute(QLatin1String("name")));
            // The name and its part are appended together, so both lists keep the same indices.
            sheetParts_.append(rel->target);
        }
    }
    if (xml.hasError()) {
        *error = brokenText(workbookPart + QStringLiteral("的") + xmlProblem(xml));
        return false;
    }
    // For shared strings only the part name is kept, while a styles part is read at once and its
    // failure fails the load.
    for (const Relationship &rel : std::as_const(rels)) {
        if (rel.external)
            continue;
        if (rel.type.endsWith(QLatin1String("/sharedStrings")))
            sharedStringsPart_ = rel.target;
        else if (rel.type.endsWith(QLatin1String("/styles")) && !readStyles(rel.target, error))
            return false;
    }
    return true;
}

bool XlsxBook::readStyles(const QString &name, QString *error)
{
    if (!zip_.contains(name))
        return true;
    const std::optional<QByteArray> bytes = part(name, error);
    if (!bytes)
        return false;
    // Custom formats by id, looked up as each xf is met, so only numFmt entries earlier in the
    // part count.
    QHash<int, bool> customDates;
    PartStream xml(*bytes);
    // Only xf entries inside cellXfs are indexed; xf entries in other lists are ignored.
    bool inCellFormats = false;
    while (xml.nextElement()) {
        if (xml.isStart(QLatin1String("numFmt"))) {
            customDates.insert(xml.attribute(QLatin1String("numFmtId")).toInt(),
                               isDateFormatCode(xml.attribute(QLatin1String("formatCode"))));
        } else if (xml.isStart(QLatin1String("cellXfs"))) {
            inCellFormats = true;
        } else if (xml.isEnd(QLatin1String("cellXfs"))) {
            inCellFormats = false;
        } else if (inCellFormats && xml.isStart(QLatin1String("xf"))) {
            const int id = xml.attribute(QLatin1String("numFmtId")).toInt();
            const auto custom = customDates.constFind(id);
            // A defined format decides over the built-in list. Id 14 with no definition is a date,
            // while an id 164 defined with code "0.00" is not.
            dateStyles_.push_back(custom != customDates.cend() ? *custom : isBuiltInDateFormat(id));
        }
    }
    if (xml.hasError()) {
        *error = brokenText(name + QStringLiteral("的") + xmlProblem(xml));
        return false;
    }
    return true;
}

bool XlsxBook::readSharedStrings(const QString &name, const SheetLimits &limits, QString *error)
{
    // Works in two passes: the scanner counts items without building any, then the parser reads
    // them and checks the limit again as each one is appended.
    sharedStringsRead_ = true;
    if (name.isEmpty() || !zip_.contains(name))
        return true;
    // Counted first, so that too many are refused before any is built.
    qint64 items = 0;
    // Each "si" start tag counts, self-closing ones too, because the parser also appends an empty
    // string for "<si/>".
    if (!scanPart(name, [&](const TagScanner::Tag &tag) { items += !tag.end && tag.name == "si"; }, error))
        return false;
    if (items > limits.maxCells) {
        *error = QStringLiteral("Excel文件的字符串过多(%1个),超过了%2个").arg(items).arg(limits.maxCells);
        return false;
    }
    const std::optional<QByteArray> bytes = part(name, error);
    if (!bytes)
        return false;
    PartStream xml(*bytes);
    QString text;
    bool inItem = false;
    int phonetic = 0; // inside a reading guide, whose text is not the cell's
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::DTD) {
            xml.raiseError(QStringLiteral("不允许文档类型声明"));
            break;
        }
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("si")) {
                inItem = true;
                text.clear();
            } else if (xml.name() == QLatin1String("rPh")) {
                // Nesting is counted, so text is taken again only after every reading guide has
                // closed.
                ++phonetic;
            } else if (inItem && phonetic == 0 && xml.name() == QLatin1String("t")) {
                // Reads to the end of this t and leaves the reader on its end tag. The runs of a
                // rich-text item are therefore joined into one string.
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (xml.name() == QLatin1String("rPh")) {
                --phonetic;
            } else if (xml.name() == QLatin1String("si")) {
                inItem = false;
                // Checked again here, so the limit holds even when the scanner's count came out
                // smaller.
                if (sharedStrings_.size() >= limits.maxCells) {
                    *error = QStringLiteral("Excel文件的字符串过多,超过了%1个").arg(limits.maxCells);
                    return false;
                }
                // Escapes are undone after the runs are joined.
                sharedStrings_.append(unescapeText(text));
            }
        }
    }
    if (xml.hasError()) {
        *error = brokenText(name + QStringLiteral("的") + xmlProblem(xml));
        return false;
    }
    return true;
}

// Two passes over the part, as for shared strings. The scanner counts cells that hold a value,
// which together with the shared strings already held must fit maxCells; then the parser builds
// the cells.
bool XlsxBook::readSheet(int index, const SheetLimits &limits, SheetCells *cells, QString *error)
{
    const QString sheet = names[index];
    if (!sharedStringsRead_ && !readSharedStrings(sharedStringsPart_, limits, error))
        return false;
    // The cells holding a value are counted before any is built: a cell counts
    // once, for the first value or text in it that is not empty.
    qint64 values = 0;
    bool inCell = false, counted = false;
    // A "c" tag opens or closes a cell and resets the mark. In "<c r="A1"><v>3</v></c>" the v
    // counts once, while "<c r="A2"/>" and "<c><v></v></c>" count nothing.
    const auto countValue = [&](const TagScanner::Tag &tag) {
        if (tag.name == "c") {
            inCell = !tag.end && !tag.selfClosing;
            counted = false;
        } else if (inCell && !counted && !tag.end && !tag.selfClosing && tag.textFollows
                   && (tag.name == "v" || tag.name == "t")) {
            ++values;
            counted = true;
        }
    };
    if (!scanPart(sheetParts_[index], countValue, error))
        return false;
    // With 10 shared strings and 5 counted cells, a maxCells of 12 refuses the sheet, since 15 >
    // 12.
    if (values + sharedStrings_.size() > limits.maxCells) {
        *error = QStringLiteral("工作表\"%1\"的数据过多(%2个),超过了%3个单元格")
                     .arg(sheet)
                     .arg(values + sharedStrings_.size())
                     .arg(limits.maxCells);
        return false;
    }
    const std::optional<QByteArray> bytes = part(sheetParts_[index], error);
    if (!bytes)
        return false;
    PartStream xml(*bytes);
    // Position of the current cell: a row without r follows the previous row, and a cell without r
    // takes the next column of its row.
    qint64 row = 0, column = 0;
    qint64 usedRows = 0, usedColumns = 0;
    bool inData = false;
    // The cell being read.
    QString type, value;
    bool dateStyle = false, hasValue = false;
    // Puts the sheet name in the message and always returns false, so callers can return its
    // result.
    const auto fail = [&](const QString &detail) {
        *error = brokenText(QStringLiteral("工作表\"%1\":%2").arg(sheet, detail));
        return false;
    };
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::DTD)
            return fail(QStringLiteral("不允许文档类型声明"));
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = xml.name();
            if (name == QLatin1String("sheetData")) {
                inData = true;
            } else if (!inData) {
                // Cells are read only between the sheetData tags; anything else in the part is
                // passed over.
                continue;
            } else if (name == QLatin1String("row")) {
                const QString r = xml.attribute(QLatin1String("r"));
                bool ok = true;
                // Row r="3" followed by a row without r gives rows 3 and 4, while "x" or "0"
                // fails.
                row = r.isEmpty() ? row + 1 : r.toLongLong(&ok);
                if (!ok || row < 1)
                    return fail(QStringLiteral("行号\"%1\"无效").arg(r));
                // Each row restarts the column count, so cells without a reference number from
                // column 1.
                column = 0;
            } else if (name == QLatin1String("c")) {
                const QString ref = xml.attribute(QLatin1String("r"));
                if (ref.isEmpty()) {
                    ++column;
                } else {
                    qint64 refRow = 0;
                    // A reference sets both row and column, overriding the number from the row
                    // element.
                    if (!parseReference(ref, &refRow, &column))
                        return fail(QStringLiteral("单元格\"%1\"无效").arg(ref));
                    row = refRow;
                }
                // A cell that comes before any row element and has no reference lands in row 1.
                if (row == 0)
                    row = 1;
                type = xml.attribute(QLatin1String("t"));
                const QString style = xml.attribute(QLatin1String("s"));
                // An unparsable s gives 0, the first format; an index that is negative or past the
                // end of dateStyles_ means no date style.
                const qsizetype styleIndex = style.isEmpty() ? 0 : style.toLongLong();
                dateStyle = styleIndex >= 0 && styleIndex < qsizetype(dateStyles_.size()) && dateStyles_[size_t(styleIndex)];
                // Value state is reset for each cell, so a cell without v or is writes nothing at
                // its end.
                value.clear();
                hasValue = false;
            } else if (name == QLatin1String("v")) {
                value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                hasValue = true;
            } else if (name == QLatin1String("is")) {
                // An inline string: its texts, without reading guides.
                int depth = 1, phonetic = 0;
                while (depth > 0 && !xml.atEnd()) {
                    const QXmlStreamReader::TokenType inner = xml.readNext();
                    if (inner == QXmlStreamReader::StartElement) {
                        if (xml.name() == QLatin1String("rPh"))
                            ++phonetic;
                        if (xml.name() == QLatin1String("t") && phonetic == 0)
                            value += xml.readElementText(QXmlStreamReader::IncludeChildElements);
                        else
                            ++depth;
                    } else if (inner == QXmlStreamReader::EndElement) {
                        if (xml.name() == QLatin1String("rPh"))
                            --phonetic;
                        --depth;
                    }
                }
                hasValue = true;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            const QStringView name = xml.name();
            if (name == QLatin1String("sheetData")) {
                inData = false;
            } else if (inData && name == QLatin1String("c") && hasValue) {
                QString text;
                // Type s is an index into the shared strings and must be a whole number inside the
                // list; a bad one fails the sheet.
                if (type == QLatin1String("s")) {
                    bool ok = false;
                    const qint64 at = value.trimmed().toLongLong(&ok);
                    if (!ok || at < 0 || at >= sharedStrings_.size())
                        return fail(QStringLiteral("字符串序号\"%1\"无效").arg(value));
                    text = sharedStrings_[at];
                } else if (type == QLatin1String("inlineStr") || type == QLatin1String("str")) {
                    text = unescapeText(value);
                } else if (type == QLatin1String("b")) {
                    // Only "1" reads as True; any other value reads False.
                    text = value.trimmed() == QLatin1String("1") ? QStringLiteral("True") : QStringLiteral("False");
                } else if (type == QLatin1String("e")) {
                    text = value;
                } else if (type == QLatin1String("d")) {
                    double ole = 0;
                    // A d value that parseDateText() does not accept keeps its own text.
                    text = db::parseDateText(QStringView(value).trimmed(), &ole) ? oleDateCellText(ole) : value;
                } else {
                    // Untyped and other cells are read as numbers. Blank text gives no value and
                    // other unparsable text fails the sheet; a date-styled number falls back to
                    // number text when sheetDateText() gives none.
                    bool ok = false;
                    const double number = QStringView(value).trimmed().toDouble(&ok);
                    if (!ok && !value.trimmed().isEmpty())
                        return fail(QStringLiteral("数值\"%1\"无效").arg(value));
                    if (ok) {
                        text = dateStyle ? sheetDateText(number, date1904_) : QString();
                        if (text.isEmpty())
                            text = sheetNumberText(number);
                    }
                }
                // A cell whose text comes out empty, such as an empty shared string, leaves the
                // used range and the value count unchanged.
                if (text.isEmpty())
                    continue;
                usedRows = std::max(usedRows, row);
                usedColumns = std::max(usedColumns, column);
                // Limits are checked before the cell is stored, counting this cell and the shared
                // strings, so a sheet that is too large stops at its first excess cell.
                if (!usedRangeFits(sheet, usedRows, usedColumns, limits, error)
                    || !valueCountFits(sheet, cells->valueCount() + 1 + sharedStrings_.size(), limits, error))
                    return false;
                cells->set(int(row), int(column), text);
            }
        }
    }
    if (xml.hasError())
        return fail(xmlProblem(xml));
    return true;
}

} // namespace

// Returns no book, with *error set by load(), when the package or its workbook part cannot be
// read.
std::unique_ptr<WorkbookReader::Book> openXlsxBook(const QByteArray &bytes, const SheetLimits &limits, QString *error)
{
    auto book = std::make_unique<XlsxBook>(limits);
    if (!book->load(bytes, limits, error))
        return nullptr;
    return book;
}

} // namespace platform
