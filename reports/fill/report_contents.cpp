#include "reports/fill/report_contents.h"

#include "core/chinese_numbers.h"
#include "core/number_text.h"
#include "core/xml_doc.h"
#include "core/xml_escape.h"
#include "platform/huge_pages.h"
#include "platform/request_memory.h"
#include "reports/model/report_page.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <map>
#include <new>
#include <unordered_map>

// Named, not anonymous: the writer's own text type derives from it.
namespace report_contents_detail {

// The document of a large report is mostly small numbers: they are written
// straight into one growing text, without a string of their own each.
// Thrown when the text would not fit into the calling thread's request's
// memory: the request is refused, and its writer writes no more.
struct ContentsRefused {};

class ContentsText {
public:
    explicit ContentsText(qsizetype expected)
    {
        const qsizetype room = std::max<qsizetype>(expected, 256);
        Count(room, 0);
        text_.resize(room);
        // The text of a large report is written once, front to back, on memory
        // nobody has touched yet.
        platform::AdviseHugePages(text_.data(), size_t(text_.capacity()) * sizeof(char16_t));
        rebase(0);
    }

    // Room for `units` more. The room counts in the request's memory before
    // it is made, the old text beside the new while it moves over
    // (ContentsRefused when it would not fit).
    void Ensure(qsizetype units, bool ahead = false)
    {
        if (end_ - at_ >= units)
            return;
        const qsizetype used = at_ - base_;
        const qsizetype wanted = std::max(text_.size() * 2, used + units);
        // Room made ahead (a hint of what comes) is made only where it fits.
        if (ahead && !measure_.tryGrow(platform::textBytes(wanted) + platform::textBytes(text_.size())))
            return;
        Count(wanted, text_.size());
        if (wanted <= kSmallText) {
            // A small text grows where the heap has room.
            text_.resize(wanted);
        } else {
            // A large one moves into room of its own, in huge pages where the
            // system has them: touching fresh memory costs a fault per small
            // page, far more than copying what was written so far. (Grown in
            // place instead, pages advised huge are split and faulted again.)
            // A request's text is given the room it counts, no more.
            const qsizetype room = platform::requestMemoryMeasured() ? wanted : std::max(wanted, kFirstGrowth);
            QString larger(room, Qt::Uninitialized);
            platform::AdviseHugePages(larger.data(), size_t(larger.size()) * sizeof(char16_t));
            std::memcpy(static_cast<void *>(larger.data()), base_, size_t(used) * sizeof(char16_t));
            text_ = std::move(larger);
        }
        rebase(used);
        Count(wanted, 0);
    }
    // The writers below assume the room was ensured.
    // Short pieces are copied unit by unit: a library copy costs more than
    // the few units most of them hold; long ones (a design's attributes) at once.
    void Raw(QStringView text)
    {
        const char16_t *from = text.utf16();
        const qsizetype n = text.size();
        if (n > 16) {
            std::memcpy(at_, from, size_t(n) * sizeof(char16_t));
        } else {
            for (qsizetype i = 0; i < n; ++i)
                at_[i] = from[i];
        }
        at_ += n;
    }
    void Raw(char16_t unit) { *at_++ = unit; }
    void Escaped(QStringView text, bool attribute) { at_ = XmlWriteEscaped(at_, text, attribute); }
    void Number(qint32 value)
    {
        quint32 magnitude = value < 0 ? 0u - quint32(value) : quint32(value);
        if (value < 0)
            *at_++ = u'-';
        int digits = 1;
        for (quint32 rest = magnitude / 10; rest; rest /= 10)
            ++digits;
        at_ += digits;
        char16_t *digit = at_;
        do {
            *--digit = char16_t(u'0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude);
    }
    // An element with a number as its text, on its own line.
    void NumberElement(QStringView name, qint32 value)
    {
        Ensure(2 * name.size() + 20);
        Raw(u'<');
        Raw(name);
        Raw(u'>');
        Number(value);
        Raw(u"</");
        Raw(name);
        Raw(u">\r\n");
    }

    // Puts `value` at each of the offsets (ascending, in units from the start),
    // moving what follows them: one pass from the end.
    void InsertAt(const std::vector<qsizetype> &offsets, QStringView value)
    {
        if (offsets.empty() || value.isEmpty())
            return;
        const qsizetype step = value.size();
        Ensure(qsizetype(offsets.size()) * step);
        char16_t *end = at_;
        for (size_t i = offsets.size(); i-- > 0;) {
            char16_t *from = base_ + offsets[i];
            char16_t *to = from + qsizetype(i + 1) * step;
            std::memmove(to, from, size_t(end - from) * sizeof(char16_t));
            std::copy(value.utf16(), value.utf16() + step, to - step);
            end = from;
        }
        at_ += qsizetype(offsets.size()) * step;
    }
    qsizetype Used() const { return at_ - base_; }

    QString Finish()
    {
        text_.resize(at_ - base_);
        // A small text does not keep the room a large one was given.
        if (text_.size() < kSmallText) {
            text_.squeeze();
            Count(text_.size(), 0);
        }
        // The text goes on into the request's reply, counted until it ends.
        measure_.keep();
        return std::move(text_);
    }

private:
    // Counts a text of `units` (room a large text is given beyond what it
    // asked for is never written, and takes no memory), and `moving` units
    // of the old one beside it.
    void Count(qsizetype units, qsizetype moving)
    {
        if (!measure_.grow(platform::textBytes(units) + platform::textBytes(moving)))
            throw ContentsRefused{};
    }

    // Past the size of a small text the text is given room that the system
    // maps apart from the heap, at least kFirstGrowth units: room not written
    // to costs no memory.
    static constexpr qsizetype kFirstGrowth = qsizetype(1) << 25;
    static constexpr qsizetype kSmallText = qsizetype(1) << 20;

    void rebase(qsizetype used)
    {
        base_ = reinterpret_cast<char16_t *>(text_.data());
        at_ = base_ + used;
        end_ = base_ + text_.size();
    }

    QString text_;
    char16_t *base_ = nullptr;
    char16_t *at_ = nullptr;
    char16_t *end_ = nullptr;
    platform::ResultMeasure measure_;
};

// What an "I" element says of its design cell, written once per design cell
// rather than once per filled cell: the text up to the kind ("<I F=..." T="),
// from the kind to the place (" D=..." X="), and from after the height to the
// weight's closing quote (" B=..." ... FW="...").
struct DesignText {
    QString head;
    QString format;
    QString tail;
};

} // namespace report_contents_detail

namespace {

using report_contents_detail::ContentsRefused;
using report_contents_detail::ContentsText;
using report_contents_detail::DesignText;

bool entersPageTotals(qint32 kind)
{
    return kind == ReportCellKind::Field || kind == ReportCellKind::FieldByIndex || kind == ReportCellKind::RowColumn;
}

// Page numbers, counts, page totals and averages, and the Chinese forms of
// every total. A page count below 0 is not known yet: those cells are left.
void finishValues(FilledPage &page, qint32 number, qsizetype pageCount)
{
    std::vector<FilledCell *> finished;
    for (FilledCell &cell : page.Cells) {
        if (cell.Kind >= ReportCellKind::PageNumber && cell.Kind <= ReportCellKind::PageAverage
            && cell.Kind != ReportCellKind::Image && cell.Kind != ReportCellKind::Query)
            finished.push_back(&cell);
    }
    if (finished.empty())
        return;
    // The field cells are summed by field name, only for the names a page
    // total or average asks for.
    struct Sum {
        const CReportCell *design; // the first of the totals with the name
        double total = 0;
        int cells = 0;
    };
    std::vector<Sum> sums;
    const auto sumOf = [&sums](const CReportCell *design) -> Sum * {
        for (Sum &sum : sums) {
            if (sum.design == design || sum.design->FieldName == design->FieldName)
                return &sum;
        }
        return nullptr;
    };
    for (const FilledCell *cell : finished) {
        if ((cell->Kind == ReportCellKind::PageTotal || cell->Kind == ReportCellKind::PageAverage) && !sumOf(cell->Design))
            sums.push_back(Sum{cell->Design});
    }
    if (!sums.empty()) {
        for (const FilledCell &cell : page.Cells) {
            if (!entersPageTotals(cell.Kind))
                continue;
            if (Sum *sum = sumOf(cell.Design)) {
                sum->total += LeadingReal(cell.Value);
                ++sum->cells;
            }
        }
    }
    for (FilledCell *cell : finished) {
        const CReportCell &design = *cell->Design;
        switch (cell->Kind) {
        case ReportCellKind::PageNumber:
            cell->Value = QStringLiteral("第%1页").arg(number);
            continue;
        case ReportCellKind::PageCount:
            if (pageCount >= 0)
                cell->Value = QStringLiteral("共%1页").arg(pageCount);
            continue;
        case ReportCellKind::PageTotal:
            cell->Value = FormatNumber(design.Decimals, sumOf(&design)->total);
            break;
        case ReportCellKind::PageAverage: {
            const Sum &sum = *sumOf(&design);
            if (sum.cells > 0)
                cell->Value = FormatNumber(design.Decimals, sum.total / sum.cells);
            break;
        }
        default: // the grand total and average
            break;
        }
        if (design.Format == 1)
            cell->Value = AmountToChinese(cell->Value);
        else if (design.Format == 2)
            cell->Value = DigitsToChineseCapital(cell->Value);
    }
}

DesignText designText(const CReportCell &design)
{
    const LOGFONTW &font = design.Font.LogFont;
    qsizetype faceLength = 0;
    while (faceLength < LOGFONTW::faceNameUnits && font.lfFaceName[faceLength])
        ++faceLength;
    const QStringView face(font.lfFaceName, faceLength);
    // Each piece is written into room made for it at once.
    const auto piece = [](qsizetype room, const auto &write) {
        ContentsText text(room);
        text.Ensure(room);
        write(text);
        return text.Finish();
    };
    DesignText made;
    made.head = piece(16 + XmlEscapedSizeLimit(design.FieldName.size()), [&](ContentsText &out) {
        out.Raw(u"<I F=\"");
        out.Escaped(design.FieldName, true);
        out.Raw(u"\" T=\"");
    });
    made.format = piece(32, [&](ContentsText &out) {
        out.Raw(u"\" D=\"");
        out.Number(design.Format);
        out.Raw(u"\" X=\"");
    });
    // Eleven numbers of at most 11 units and their names, the face escaped.
    made.tail = piece(300 + XmlEscapedSizeLimit(face.size()), [&](ContentsText &out) {
        const std::pair<QStringView, qint32> numbers[] = {
            {u"\" B=\"", design.BackColor},  {u"\" L=\"", design.BorderColor}, {u"\" HS=\"", design.HAlign},
            {u"\" VS=\"", design.VAlign},    {u"\" LL=\"", design.LeftBorder}, {u"\" RL=\"", design.RightBorder},
            {u"\" TL=\"", design.TopBorder}, {u"\" BL=\"", design.BottomBorder}, {u"\" FH=\"", font.lfHeight},
        };
        for (const auto &[name, value] : numbers) {
            out.Raw(name);
            out.Number(value);
        }
        out.Raw(u"\" FN=\"");
        out.Escaped(face, true);
        out.Raw(u"\" FC=\"");
        out.Number(qint32(design.Font.TextColor));
        out.Raw(u"\" FW=\"");
        out.Number(font.lfWeight);
    });
    return made;
}

// One "I" element: the value as text, the attributes in their fixed order. A
// page count not known yet gets its place noted in `later` instead of a value.
void writeCell(ContentsText &out, const FilledCell &cell, const DesignText &design, std::vector<qsizetype> *later)
{
    // Five numbers of at most 11 units and their names, the value escaped.
    out.Ensure(100 + design.head.size() + design.format.size() + design.tail.size()
               + XmlEscapedSizeLimit(cell.Value.size()));
    out.Raw(design.head);
    out.Number(cell.Kind);
    out.Raw(design.format);
    out.Number(cell.X);
    out.Raw(u"\" Y=\"");
    out.Number(cell.Y);
    out.Raw(u"\" W=\"");
    out.Number(cell.Width);
    out.Raw(u"\" H=\"");
    out.Number(cell.Height);
    out.Raw(design.tail);
    if (later && cell.Kind == ReportCellKind::PageCount) {
        out.Raw(u"\">");
        later->push_back(out.Used());
        out.Raw(u"</I>\r\n");
        return;
    }
    if (cell.Value.isEmpty()) {
        out.Raw(u"\"/>\r\n");
        return;
    }
    out.Raw(u"\">");
    out.Escaped(cell.Value, false);
    out.Raw(u"</I>\r\n");
}

qint32 intValue(const QString &text)
{
    std::int64_t value = 0;
    if (!LeadingInteger(text, &value))
        return 0;
    return qint32(std::clamp<std::int64_t>(value, std::numeric_limits<qint32>::min(),
                                           std::numeric_limits<qint32>::max()));
}

// The number of a page element ("PAGE7" is 7); 0 for any other name.
qint32 pageNumberOf(const QString &tag)
{
    if (!tag.startsWith(QLatin1String("PAGE")) || tag.size() < 5 || tag.size() > 14 || tag[4] == u'0')
        return 0;
    qint64 number = 0;
    for (qsizetype i = 4; i < tag.size(); ++i) {
        if (!tag[i].isDigit() || tag[i].unicode() > u'9')
            return 0;
        number = number * 10 + (tag[i].unicode() - u'0');
    }
    return number <= std::numeric_limits<qint32>::max() ? qint32(number) : 0;
}

// The cells of the page element entered.
std::unique_ptr<CReportBand> readPage(CXmlDoc &doc, qint32 number)
{
    auto page = std::make_unique<CReportBand>();
    page->PageNumber = number;
    while (doc.FindChildElement(QStringLiteral("I"))) {
        const auto attribute = [&doc](const char *name) { return intValue(doc.GetChildAttribute(QLatin1String(name))); };
        auto cell = std::make_unique<CReportCell>();
        cell->FieldName = doc.GetChildAttribute(QStringLiteral("F"));
        cell->CellKind = attribute("T");
        if (cell->CellKind == ReportCellKind::Barcode)
            cell->Format = attribute("D");
        const qint32 x = attribute("X"), y = attribute("Y");
        cell->Rect = {x, y, qint32(qint64(x) + attribute("W")), qint32(qint64(y) + attribute("H"))};
        cell->BackColor = attribute("B");
        cell->BorderColor = attribute("L");
        cell->HAlign = attribute("HS");
        cell->VAlign = attribute("VS");
        cell->LeftBorder = attribute("LL");
        cell->RightBorder = attribute("RL");
        cell->TopBorder = attribute("TL");
        cell->BottomBorder = attribute("BL");
        cell->Font.SetHeight(attribute("FH"));
        cell->Font.SetFaceNameStr(doc.GetChildAttribute(QStringLiteral("FN")));
        cell->Font.TextColor = quint32(attribute("FC"));
        cell->Font.SetWeight(attribute("FW"));
        cell->ValueText = doc.GetChildText();
        page->AddCell(std::move(cell));
    }
    return page;
}

} // namespace

struct ReportContentsWriter::Text : ContentsText {
    using ContentsText::ContentsText;
    std::vector<qsizetype> pageCounts; // where the page count goes, once known
    // By design cell: the designs outlive the writer and do not change while it writes.
    std::unordered_map<const CReportCell *, DesignText> designs;

    const DesignText &DesignOf(const CReportCell *design)
    {
        auto found = designs.find(design);
        if (found == designs.end())
            found = designs.emplace(design, designText(*design)).first;
        return found->second;
    }
};

namespace {

// Room made for a cell yet to come: more than most cells take.
constexpr qsizetype kUnitsPerCell = 240;

} // namespace

ReportContentsWriter::ReportContentsWriter(qint32 pageWidth, qint32 pageHeight, qint32 reportType,
                                           qsizetype expectedCells)
{
    // The text CXmlDoc gives the same elements: each on its own line, an
    // element without content as "<name/>". One that would not fit into the
    // request's memory is not written on (the request is refused).
    try {
        text_ = std::make_unique<Text>(256 + expectedCells * kUnitsPerCell);
        Text &out = *text_;
        out.Ensure(16);
        out.Raw(u"<Contents>\r\n");
        out.NumberElement(u"PAGEWIDTH", pageWidth);
        out.NumberElement(u"PAGEHEIGHT", pageHeight);
        out.NumberElement(u"REPORTTYPE", reportType);
    } catch (const ContentsRefused &) {
        text_.reset();
    }
}

ReportContentsWriter::~ReportContentsWriter() = default;

void ReportContentsWriter::AddPage(FilledPage page)
{
    if (!text_)
        return;
    try {
        addPage(std::move(page));
    } catch (const ContentsRefused &) {
        text_.reset();
    }
}

void ReportContentsWriter::addPage(FilledPage page)
{
    Text &out = *text_;
    const qint32 n = ++pages_;
    finishValues(page, n, -1);
    out.Ensure(32);
    out.Raw(u"<PAGE");
    out.Number(n);
    if (page.Cells.empty()) {
        out.Raw(u"/>\r\n");
        return;
    }
    out.Raw(u">\r\n");
    for (const FilledCell &cell : page.Cells)
        writeCell(out, cell, out.DesignOf(cell.Design), &out.pageCounts);
    out.Ensure(32);
    out.Raw(u"</PAGE");
    out.Number(n);
    out.Raw(u">\r\n");
}

void ReportContentsWriter::Expect(qsizetype cells)
{
    if (cells <= 0 || !text_)
        return;
    // Only a hint: room the system or the request's memory will not give is
    // made as the text grows.
    try {
        text_->Ensure(cells * kUnitsPerCell, true);
    } catch (const std::bad_alloc &) {
    }
}

QString ReportContentsWriter::Finish()
{
    if (!text_)
        return QString();
    try {
        Text &out = *text_;
        out.InsertAt(out.pageCounts, QStringLiteral("共%1页").arg(pages_));
        out.Ensure(16);
        out.Raw(u"</Contents>\r\n");
        return out.Finish();
    } catch (const ContentsRefused &) {
        text_.reset();
        return QString();
    }
}

QString WriteReportContents(qint32 pageWidth, qint32 pageHeight, qint32 reportType, std::vector<FilledPage> pages)
{
    qsizetype cells = 0;
    for (const FilledPage &page : pages)
        cells += qsizetype(page.Cells.size());
    ReportContentsWriter writer(pageWidth, pageHeight, reportType, cells);
    for (FilledPage &page : pages)
        writer.AddPage(std::move(page));
    return writer.Finish();
}

bool ReadReportContents(const QString &text, ReportContents *contents,
                        const std::function<bool(std::unique_ptr<CReportBand>)> &take)
{
    CXmlDoc doc;
    if (!doc.SetDocText(text) || !doc.FindElement())
        return false;
    const auto number = [&doc](const char *name) {
        doc.ResetChildPos();
        return doc.FindChildElement(QLatin1String(name)) ? intValue(doc.GetChildText()) : 0;
    };
    contents->ReportType = number("REPORTTYPE");
    contents->PageWidth = number("PAGEWIDTH");
    contents->PageHeight = number("PAGEHEIGHT");
    // One pass over the root's children; the first element of each number counts.
    // Pages come in order as written: each is handed on as soon as it is read,
    // and only pages ahead of a missing number wait.
    std::map<qint32, std::unique_ptr<CReportBand>> ahead;
    qint32 next = 1;
    doc.ResetChildPos();
    while (doc.FindChildElement()) {
        const qint32 n = pageNumberOf(doc.GetTagNameAt(doc.ChildPos()));
        if (n < next || ahead.count(n))
            continue;
        doc.EnterElement();
        std::unique_ptr<CReportBand> page = readPage(doc, n);
        doc.LeaveElement();
        if (n > next) {
            ahead.emplace(n, std::move(page));
            continue;
        }
        if (!take(std::move(page)))
            return false;
        for (++next;; ++next) {
            const auto waiting = ahead.find(next);
            if (waiting == ahead.end())
                break;
            if (!take(std::move(waiting->second)))
                return false;
            ahead.erase(waiting);
        }
    }
    return true;
}

bool ReadReportContents(const QString &text, ReportContents *contents)
{
    auto pages = std::make_unique<CReportPage>();
    if (!ReadReportContents(text, contents, [&pages](std::unique_ptr<CReportBand> page) {
            pages->AddBand(std::move(page));
            return true;
        }))
        return false;
    contents->Pages = std::move(pages);
    return true;
}
