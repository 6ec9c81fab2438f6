#include "reports/model/report_design.h"

#include "core/dlg_file.h"
#include "reports/model/report_page.h"

namespace {

using D = CDlgFile;

// Which design-record slot holds which model field; writer and reader walk the
// same tables. The comments name the slots as the design record counts them.
template <class Model, class Value>
struct Slot {
    Value Model::*field;
    Value D::*slot;
};
template <class Model>
using IntSlot = Slot<Model, qint32>;
template <class Model>
using TextSlot = Slot<Model, QString>;

using C = CReportCell;
constexpr IntSlot<C> cellInts[] = {
    {&C::BackColor, &D::Page},      // integer 5
    {&C::BorderColor, &D::Int6},    // integer 6
    {&C::CellKind, &D::Int7},       // integer 7
    {&C::RefRow, &D::Int8},         // integer 8
    {&C::RefColumn, &D::Int9},      // integer 9
    {&C::HAlign, &D::Int10},        // integer 10
    {&C::VAlign, &D::Int11},        // integer 11
    {&C::Format, &D::Int12},        // integer 12
    {&C::Decimals, &D::Int13},      // integer 13
    {&C::LeftBorder, &D::Ext1},     // T1
    {&C::TopBorder, &D::Ext2},      // T2
    {&C::RightBorder, &D::Ext3},    // T3
    {&C::BottomBorder, &D::Ext4},   // T4
};
constexpr TextSlot<C> cellTexts[] = {
    {&C::CellSource, &D::Name},     // string 1
    {&C::FieldName, &D::Caption},   // string 2
    {&C::ValueText, &D::Str3},      // string 3
    {&C::DisplayRule, &D::Str4},    // string 4
    {&C::Query, &D::Str5},          // string 5
    {&C::CellText, &D::Str6},       // string 6
};

using B = CReportBand;
constexpr IntSlot<B> bandInts[] = {
    {&B::BandKind, &D::Page},       // integer 5
    {&B::BandHeight, &D::Int6},     // integer 6
    {&B::KeySwitch, &D::Ext1},      // T1
    {&B::BandOption, &D::Ext2},     // T2
};
constexpr TextSlot<B> bandTexts[] = {
    {&B::BandSource, &D::Name},     // string 1
    {&B::DetailSwitch, &D::Caption},// string 2
};

using P = CReportPage;
constexpr IntSlot<P> pageInts[] = {
    {&P::ReportType, &D::Page},     // integer 5
    {&P::PageWidth, &D::Int6},      // integer 6
    {&P::PageHeight, &D::Int7},     // integer 7
    {&P::LeftMargin, &D::Int8},     // integer 8
    {&P::RightMargin, &D::Int9},    // integer 9
    {&P::TopMargin, &D::Int10},     // integer 10
    {&P::BottomMargin, &D::Int11},  // integer 11
};
constexpr TextSlot<P> pageTexts[] = {
    {&P::MasterSource, &D::Name},   // string 1
    {&P::DetailSources, &D::Caption},// string 2
};

template <class Model, class Ints, class Texts>
void store(const Model &model, const Ints &ints, const Texts &texts, D &record)
{
    for (const auto &s : ints)
        record.*s.slot = model.*s.field;
    for (const auto &s : texts)
        record.*s.slot = model.*s.field;
}

template <class Model, class Ints, class Texts>
void read(const D &record, const Ints &ints, const Texts &texts, Model &model)
{
    for (const auto &s : ints)
        model.*s.field = record.*s.slot;
    for (const auto &s : texts)
        model.*s.field = record.*s.slot;
}

// Integers 1 to 4 hold a rectangle as left, top, width and height.
void storeRect(const ReportRect &rect, D &record)
{
    record.Left = rect.left;
    record.Top = rect.top;
    // Taken in 64 bits: a side beyond the lengths a report can have wraps, and
    // its design is refused on reading.
    record.Width = qint32(qint64(rect.right) - rect.left);
    record.Height = qint32(qint64(rect.bottom) - rect.top);
}

// The rectangle of integers 1 to 4, summed in 64 bits; false when a side lies
// beyond the lengths a report can have.
bool readRect(const D &record, ReportRect *rect)
{
    const qint64 right = qint64(record.Left) + record.Width;
    const qint64 bottom = qint64(record.Top) + record.Height;
    for (const qint64 side : {qint64(record.Left), qint64(record.Top), right, bottom}) {
        if (!IsReportUnits(side))
            return false;
    }
    *rect = {record.Left, record.Top, qint32(right), qint32(bottom)};
    return true;
}

// The records below a band or the root, in order.
template <class Visit>
void forEachChild(const D &record, Visit visit)
{
    for (qsizetype i = 0; i < record.Children.GetSize(); ++i) {
        if (const D *child = record.Child(i))
            visit(*child);
    }
}

} // namespace

bool IsReportLength(qint64 mm)
{
    return mm >= -kMaxReportLengthMm && mm <= kMaxReportLengthMm;
}

bool IsReportUnits(qint64 units)
{
    return units >= -kMaxReportUnits && units <= kMaxReportUnits;
}

bool ReportPageReadsBack(const CReportPage &page)
{
    return ReportPageFromDesign(*ReportPageToDesign(page)) != nullptr;
}

std::unique_ptr<CDlgFile> ReportPageToDesign(const CReportPage &page)
{
    auto root = std::make_unique<D>();
    store(page, pageInts, pageTexts, *root);
    for (qsizetype b = 0; b < page.BandCount(); ++b) {
        const CReportBand &band = *page.Band(b);
        auto bandRecord = std::make_unique<D>();
        storeRect(band.Rect, *bandRecord);
        store(band, bandInts, bandTexts, *bandRecord);
        for (qsizetype c = 0; c < band.CellCount(); ++c) {
            const CReportCell &cell = *band.Cell(c);
            auto cellRecord = std::make_unique<D>();
            storeRect(cell.Rect, *cellRecord);
            store(cell, cellInts, cellTexts, *cellRecord);
            CopyFontAndColor(cell.Font, cellRecord->Font);
            bandRecord->AddChild(std::move(cellRecord));
        }
        root->AddChild(std::move(bandRecord));
    }
    return root;
}

std::unique_ptr<CReportPage> ReportPageFromDesign(const CDlgFile &root)
{
    auto page = std::make_unique<CReportPage>();
    read(root, pageInts, pageTexts, *page);
    bool readable = true;
    for (const qint32 mm : {page->PageWidth, page->PageHeight, page->LeftMargin, page->RightMargin, page->TopMargin,
                            page->BottomMargin})
        readable = readable && IsReportLength(mm);
    forEachChild(root, [&](const D &bandRecord) {
        auto band = std::make_unique<CReportBand>();
        readable = readable && readRect(bandRecord, &band->Rect);
        read(bandRecord, bandInts, bandTexts, *band);
        readable = readable && IsReportLength(band->BandHeight);
        forEachChild(bandRecord, [&](const D &cellRecord) {
            auto cell = std::make_unique<CReportCell>();
            readable = readable && readRect(cellRecord, &cell->Rect);
            read(cellRecord, cellInts, cellTexts, *cell);
            CopyFontAndColor(cellRecord.Font, cell->Font);
            band->AddCell(std::move(cell));
        });
        page->AddBand(std::move(band));
    });
    if (!readable)
        return nullptr;
    return page;
}
