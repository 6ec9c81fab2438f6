#include "reports/fill/report_contents.h"

#include "core/chinese_numbers.h"
#include "core/number_text.h"
#include "core/xml_doc.h"
#include "core/xml_stream_writer.h"
#include "reports/model/report_page.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <limits>
#include <map>

namespace {

// The decimal text of an int32 in a buffer of its own, without allocating:
// a page of cells writes seventeen of them per cell.
class IntText {
public:
    explicit IntText(qint32 value)
    {
        char16_t *end = buffer_.data() + buffer_.size();
        char16_t *at = end;
        quint32 magnitude = value < 0 ? 0u - quint32(value) : quint32(value);
        do {
            *--at = char16_t(u'0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude);
        if (value < 0)
            *--at = u'-';
        view_ = QStringView(at, end - at);
    }
    QStringView view() const { return view_; }

private:
    std::array<char16_t, 12> buffer_;
    QStringView view_;
};

bool entersPageTotals(qint32 kind)
{
    return kind == ReportCellKind::Field || kind == ReportCellKind::FieldByIndex || kind == ReportCellKind::RowColumn;
}

// Page numbers, counts, page totals and averages, and the Chinese forms of
// every total.
void finishValues(CReportBand &page, qint32 number, qsizetype pageCount)
{
    struct Sum {
        double total = 0;
        int cells = 0;
    };
    QHash<QString, Sum> sums;
    for (qsizetype i = 0; i < page.CellCount(); ++i) {
        const CReportCell &cell = *page.Cell(i);
        if (entersPageTotals(cell.CellKind)) {
            Sum &sum = sums[cell.FieldName];
            sum.total += LeadingReal(cell.ValueText);
            ++sum.cells;
        }
    }
    for (qsizetype i = 0; i < page.CellCount(); ++i) {
        CReportCell &cell = *page.Cell(i);
        switch (cell.CellKind) {
        case ReportCellKind::PageNumber:
            cell.ValueText = QStringLiteral("第%1页").arg(number);
            continue;
        case ReportCellKind::PageCount:
            cell.ValueText = QStringLiteral("共%1页").arg(pageCount);
            continue;
        case ReportCellKind::PageTotal:
            cell.ValueText = FormatNumber(cell.Decimals, sums.value(cell.FieldName).total);
            break;
        case ReportCellKind::PageAverage: {
            const Sum sum = sums.value(cell.FieldName);
            if (sum.cells > 0)
                cell.ValueText = FormatNumber(cell.Decimals, sum.total / sum.cells);
            break;
        }
        case ReportCellKind::GrandTotal:
        case ReportCellKind::GrandAverage:
            break;
        default:
            continue;
        }
        if (cell.Format == 1)
            cell.ValueText = AmountToChinese(cell.ValueText);
        else if (cell.Format == 2)
            cell.ValueText = DigitsToChineseCapital(cell.ValueText);
    }
}

void writeCell(XmlStreamWriter &writer, const CReportCell &cell)
{
    const LOGFONTW &font = cell.Font.LogFont;
    const IntText ints[] = {
        IntText(cell.CellKind),      IntText(cell.Format),       IntText(cell.Rect.left),
        IntText(cell.Rect.top),      IntText(cell.Rect.right),   IntText(cell.Rect.bottom),
        IntText(cell.BackColor),     IntText(cell.BorderColor),  IntText(cell.HAlign),
        IntText(cell.VAlign),        IntText(cell.LeftBorder),   IntText(cell.RightBorder),
        IntText(cell.TopBorder),     IntText(cell.BottomBorder), IntText(font.lfHeight),
        IntText(qint32(cell.Font.TextColor)), IntText(font.lfWeight),
    };
    qsizetype faceLength = 0;
    while (faceLength < LOGFONTW::faceNameUnits && font.lfFaceName[faceLength])
        ++faceLength;
    const XmlAttribute attributes[] = {
        {u"F", cell.FieldName},
        {u"T", ints[0].view()},
        {u"D", ints[1].view()},
        {u"X", ints[2].view()},
        {u"Y", ints[3].view()},
        {u"W", ints[4].view()},
        {u"H", ints[5].view()},
        {u"B", ints[6].view()},
        {u"L", ints[7].view()},
        {u"HS", ints[8].view()},
        {u"VS", ints[9].view()},
        {u"LL", ints[10].view()},
        {u"RL", ints[11].view()},
        {u"TL", ints[12].view()},
        {u"BL", ints[13].view()},
        {u"FH", ints[14].view()},
        {u"FN", QStringView(font.lfFaceName, faceLength)},
        {u"FC", ints[15].view()},
        {u"FW", ints[16].view()},
    };
    writer.AddElement(u"I", cell.ValueText, attributes);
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

QString WriteReportContents(qint32 pageWidth, qint32 pageHeight, qint32 reportType,
                            std::vector<std::unique_ptr<CReportBand>> pages)
{
    qsizetype cells = 0;
    for (const auto &page : pages)
        cells += page->CellCount();
    XmlStreamWriter writer(QStringLiteral("Contents"));
    writer.Reserve(256 + cells * 220);
    writer.AddElement(u"PAGEWIDTH", IntText(pageWidth).view());
    writer.AddElement(u"PAGEHEIGHT", IntText(pageHeight).view());
    writer.AddElement(u"REPORTTYPE", IntText(reportType).view());
    const qsizetype count = qsizetype(pages.size());
    for (qsizetype n = 1; n <= count; ++n) {
        std::unique_ptr<CReportBand> page = std::move(pages[size_t(n - 1)]);
        finishValues(*page, qint32(n), count);
        writer.BeginElement(QStringLiteral("PAGE%1").arg(n));
        for (qsizetype i = 0; i < page->CellCount(); ++i)
            writeCell(writer, *page->Cell(i));
        writer.EndElement();
    }
    return writer.Finish();
}

bool ReadReportContents(const QString &text, ReportContents *contents)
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
    std::map<qint32, std::unique_ptr<CReportBand>> found;
    doc.ResetChildPos();
    while (doc.FindChildElement()) {
        const qint32 n = pageNumberOf(doc.GetTagNameAt(doc.ChildPos()));
        if (n <= 0 || found.count(n))
            continue;
        doc.EnterElement();
        found.emplace(n, readPage(doc, n));
        doc.LeaveElement();
    }
    contents->Pages = std::make_unique<CReportPage>();
    for (qint32 n = 1;; ++n) {
        const auto page = found.find(n);
        if (page == found.end())
            break;
        contents->Pages->AddBand(std::move(page->second));
    }
    return true;
}
