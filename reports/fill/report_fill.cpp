#include "reports/fill/report_fill.h"

#include "core/get_data.h"
#include "core/sql_literal.h"
#include "core/send_data.h"
#include "data/ado_recordset.h"
#include "data/request_query.h"
#include "data/request_time.h"
#include "platform/request_memory.h"
#include "reports/fill/cell_evaluation.h"
#include "reports/fill/named_data_sets.h"
#include "reports/fill/report_bands.h"
#include "reports/fill/report_contents.h"
#include "reports/fill/report_data_set.h"
#include "reports/fill/report_design_loader.h"
#include "reports/fill/report_pager.h"
#include "reports/model/report_page.h"

#include <functional>

namespace {

// Which data set a cell of a band reads; null for none.
using CellData = std::function<ReportDataSet *(const CReportCell &)>;

class ReportFill {
public:
    explicit ReportFill(CReportDesignLoader &loader)
        : service_(loader.Service())
        , request_(loader.Request())
        , page_(*loader.Page())
        , bands_(SortReportBands(page_))
        , context_{loader.Service(), QDateTime::currentDateTime()}
    {
    }

    QString Run()
    {
        FilledPage templatePage = buildTemplate();
        // Each page starts as a copy of the page header and footer: it holds
        // them until it is written, as it holds the cells filled into it.
        templateBytes_ = pageBytes_;
        // Each page goes into the document as soon as the next one starts.
        ReportContentsWriter contents(page_.PageWidth, page_.PageHeight, page_.ReportType);
        ReportPager pager(content_, std::move(templatePage), [&](FilledPage page) {
            contents.AddPage(std::move(page));
            pageBytes_ = templateBytes_;
        });
        pager_ = &pager;
        contents_ = &contents;
        if (page_.ReportType == ReportTypeCode::List || page_.ReportType == ReportTypeCode::PerMasterRecord) {
            pager.NewPage();
            if (page_.ReportType == ReportTypeCode::List)
                fillList();
            else
                fillPerMasterRecord();
        }
        pager_ = nullptr;
        contents_ = nullptr;
        // A data set the budget refused leaves nothing to write.
        if (timeIsUp())
            return QString();
        for (FilledPage &page : pager.TakePages())
            contents.AddPage(std::move(page));
        QString text = contents.Finish();
        return timeIsUp() ? QString() : text;
    }

    // Whether the fill stopped where it was: the request's time ran out, or
    // the document would not fit into the request's memory. Why, then.
    bool Stopped() const { return stopped_; }
    const QString &StopText() const { return stopText_; }

private:
    // A request's fill goes on record by record only until its time is up,
    // and while what it holds fits into its memory: the document (which
    // counts itself as it grows) and the page being filled. A data set the
    // request's memory refused (the report's master query, a detail data set,
    // a cell's query) stops the fill with that refusal: the report would show
    // less than it holds. A design's statement that fails is no refusal: its
    // cells read empty.
    bool timeIsUp()
    {
        if (stopped_)
            return true;
        if (RequestTimeIsUp()) {
            stopped_ = true;
            stopText_ = RequestTimeUpText();
        } else if (platform::requestMemoryRefusals() != refusalsAtStart_) {
            stopped_ = true;
            stopText_ = platform::requestRowsRefusal();
        } else if (pageBytes_ - pageHeld_.bytes() >= kHoldStep || pageBytes_ < pageHeld_.bytes()) {
            if (!pageHeld_.grow(pageBytes_)) {
                stopped_ = true;
                stopText_ = RequestTimeUpText();
            }
        }
        return stopped_;
    }

    bool readsMaster(const CReportBand &band) const
    {
        return !band.BandSource.isEmpty() && band.BandSource == page_.MasterSource;
    }

    // "select * from table where key=value": the names must be plain names,
    // and the value goes in as one quoted literal.
    bool openMasterRecord(ReportDataSet &set) const
    {
        if (!IsSqlName(request_.MasterTable) || !IsSqlName(request_.MasterKeyField))
            return false;
        return set.Open(QStringLiteral("select * from %1 where %2=%3")
                            .arg(request_.MasterTable, request_.MasterKeyField, SqlQuoted(request_.MasterKeyValue)));
    }

    // The master query with the master's values and the master filter, as a
    // query runner applies them beside a query; a filter that cannot be built
    // or applied leaves it closed rather than showing every record.
    bool openMasterQuery(ReportDataSet &set) const
    {
        if (request_.MasterQuery.isEmpty() || !set.OpenDesigned(request_.MasterQuery))
            return false;
        CSendData shown;
        shown.Text16 = request_.MasterFilter;
        shown.Text17 = request_.MasterValues;
        bool refused = false;
        const QString filter = BuildRequestFilter(shown, set.Rows(), &refused);
        if (refused || (!filter.isEmpty() && !set.Filter(filter))) {
            set.Close();
            return false;
        }
        return true;
    }

    void openNamed(NamedDataSets &named, const QString &names, ReportDataSet &record,
                   const QString &only = QString()) const
    {
        named.Open(names, request_.DataSetQueries, request_.LinkConditions, request_.DataSetFilters, record, only);
    }

    // Evaluates the band's cells at y into the target page. A band taller than
    // the content area keeps its cells whole: they run on over the page footer.
    void emitBand(const CReportBand &band, qint64 y, FilledPage &target, const CellData &data)
    {
        for (qsizetype i = 0; i < band.CellCount(); ++i) {
            const CReportCell &design = *band.Cell(i);
            std::optional<FilledCell> cell = EvaluateCell(context_, data(design), design, content_.left, y);
            if (cell) {
                pageBytes_ += int64_t(sizeof(FilledCell)) + platform::textBytes(cell->Value.size());
                target.Cells.push_back(std::move(*cell));
            }
        }
    }

    void emitBody(const CReportBand &band, qint64 y, const CellData &data)
    {
        emitBand(band, y, pager_->CurrentPage(), data);
    }

    // Cells on the band's own source read `set`, the others nothing.
    static CellData ownSourceOn(const CReportBand &band, ReportDataSet *set)
    {
        return [&band, set](const CReportCell &cell) {
            return !cell.CellSource.isEmpty() && cell.CellSource == band.BandSource ? set : nullptr;
        };
    }

    static CellData everyCellOn(ReportDataSet *set)
    {
        return [set](const CReportCell &) { return set; };
    }

    // A grand total or average of the report's own header or footer that reads
    // the master source: by its own source, or, where the band evaluates every
    // cell on the master record, by the band's (`implied`).
    bool totalsMaster(const CReportCell &cell, const QString &implied) const
    {
        if (cell.CellKind != ReportCellKind::GrandTotal && cell.CellKind != ReportCellKind::GrandAverage)
            return false;
        const QString &source = cell.CellSource.isEmpty() ? implied : cell.CellSource;
        return !source.isEmpty() && source == page_.MasterSource;
    }

    // Such totals cover the records the report lists from the master source (its
    // query with its filter), not the one record by key that the band's other
    // cells show: the sum of a grid's column is over the grid's rows. With the
    // band's key switch ("打印焦点行") they stay on that record. True when `listed`
    // was opened for them.
    bool openListedRows(const CReportBand &band, const QString &implied, ReportDataSet &listed) const
    {
        if (band.KeySwitch != 0)
            return false;
        for (qsizetype i = 0; i < band.CellCount(); ++i) {
            if (totalsMaster(*band.Cell(i), implied))
                return openMasterQuery(listed);
        }
        return false;
    }

    // The page header takes its height from the top of the margin area, the
    // page footer from the bottom; what lies between is every page's content
    // area. Both are evaluated once, into the page every page starts from.
    FilledPage buildTemplate()
    {
        const ReportArea margins = PageMarginArea(page_);
        content_ = margins;
        qint64 headerY = 0, footerY = 0;
        if (bands_.PageHeader) {
            headerY = content_.top;
            content_.top -= qint64(bands_.PageHeader->BandHeight) * 100;
        }
        if (bands_.PageFooter) {
            content_.bottom += qint64(bands_.PageFooter->BandHeight) * 100;
            footerY = content_.bottom;
        }
        FilledPage templatePage;
        const std::pair<CReportBand *, qint64> edges[] = {{bands_.PageHeader, headerY}, {bands_.PageFooter, footerY}};
        for (const auto &[band, y] : edges) {
            if (!band)
                continue;
            ReportDataSet master(service_);
            if (readsMaster(*band))
                openMasterRecord(master);
            emitBand(*band, y, templatePage, ownSourceOn(*band, &master));
        }
        return templatePage;
    }

    void fillList()
    {
        if (CReportBand *header = bands_.ReportHeader) {
            const qint64 y = pager_->PlaceAtTop(header->BandHeight);
            ReportDataSet master(service_), listed(service_);
            NamedDataSets named(service_);
            if (readsMaster(*header) && openMasterRecord(master) && !header->DetailSwitch.isEmpty())
                openNamed(named, page_.DetailSources, master);
            const bool totalsListed = openListedRows(*header, QString(), listed);
            emitBody(*header, y, [&](const CReportCell &cell) -> ReportDataSet * {
                if (cell.CellSource.isEmpty())
                    return nullptr;
                if (totalsListed && totalsMaster(cell, QString()))
                    return &listed;
                if (cell.CellSource == header->BandSource)
                    return &master;
                return named.Find(cell.CellSource);
            });
        }
        for (const ReportBandGroup &group : bands_.Groups) {
            if (timeIsUp())
                return;
            if (group.Detail)
                fillListGroup(group);
        }
        fillReportFooter();
    }

    void fillReportFooter()
    {
        CReportBand *footer = bands_.ReportFooter;
        if (!footer)
            return;
        const qint64 y = pager_->PlaceBand(footer->BandHeight);
        ReportDataSet master(service_), listed(service_);
        if (readsMaster(*footer))
            openMasterRecord(master);
        const bool totalsListed = openListedRows(*footer, footer->BandSource, listed);
        emitBody(*footer, y, [&](const CReportCell &cell) {
            return totalsListed && totalsMaster(cell, footer->BandSource) ? &listed : &master;
        });
    }

    // One detail group of a list report, on the data set its detail band reads.
    void fillListGroup(const ReportBandGroup &group)
    {
        const CReportBand &detail = *group.Detail;
        if (detail.BandSource.isEmpty() || page_.MasterSource.isEmpty())
            return;
        ReportDataSet master(service_);
        NamedDataSets named(service_);
        ReportDataSet *data = nullptr;
        const bool onMaster = detail.BandSource == page_.MasterSource;
        if (onMaster) {
            const bool opened = detail.KeySwitch != 0 ? openMasterRecord(master) : openMasterQuery(master);
            if (opened && !detail.DetailSwitch.isEmpty())
                openNamed(named, page_.DetailSources, master);
            data = &master;
        } else if (openMasterRecord(master)) {
            named.AddShared(page_.MasterSource, master);
            const QString names = page_.DetailSources.isEmpty()
                                      ? detail.BandSource
                                      : page_.DetailSources + QLatin1Char(';') + detail.BandSource;
            openNamed(named, names, master);
            data = named.Find(detail.BandSource);
        }
        if (!data)
            return;
        fillGroupRows(group, *data, everyCellOn(data), [&](const CReportCell &cell) -> ReportDataSet * {
            if (cell.CellSource.isEmpty())
                return nullptr;
            if (cell.CellSource == detail.BandSource)
                return data;
            // On the master's rows the other data sets follow the row shown.
            return onMaster ? named.FindForRow(cell.CellSource, *data) : named.Find(cell.CellSource);
        }, &named);
    }

    // Header, one detail band per record, footer; nothing at all for a data
    // set without records.
    void fillGroupRows(const ReportBandGroup &group, ReportDataSet &data, const CellData &edges, const CellData &rows,
                       NamedDataSets *named)
    {
        if (!data.HasRecords())
            return;
        if (group.Header)
            emitBody(*group.Header, pager_->PlaceBand(group.Header->BandHeight), edges);
        CADORecordset &records = data.Rows();
        contents_->Expect(qsizetype(records.GetRecordCount()) * group.Detail->CellCount());
        for (records.MoveFirst(); !records.IsEof(); records.MoveNext()) {
            if (timeIsUp())
                return;
            emitBody(*group.Detail, pager_->PlaceBand(group.Detail->BandHeight), rows);
            if (named)
                named->ForgetRow();
        }
        if (group.Footer)
            emitBody(*group.Footer, pager_->PlaceBand(group.Footer->BandHeight), edges);
    }

    void fillPerMasterRecord()
    {
        CReportBand *header = bands_.ReportHeader;
        if (!header || !readsMaster(*header))
            return;
        ReportDataSet master(service_);
        if (!openMasterQuery(master))
            return;
        CADORecordset &records = master.Rows();
        for (records.MoveFirst(); !records.IsEof(); records.MoveNext()) {
            if (timeIsUp())
                return;
            emitBody(*header, pager_->PlaceBand(header->BandHeight), ownSourceOn(*header, &master));
            for (const ReportBandGroup &group : bands_.Groups) {
                if (timeIsUp())
                    return;
                if (group.Detail)
                    fillMasterRecordGroup(group, master);
            }
        }
        fillReportFooter();
    }

    // A group of a type 1 report: its detail data set opened anew for the
    // master query's current record.
    void fillMasterRecordGroup(const ReportBandGroup &group, ReportDataSet &master)
    {
        const CReportBand &detail = *group.Detail;
        if (detail.BandSource.isEmpty())
            return;
        NamedDataSets named(service_);
        openNamed(named, page_.DetailSources, master, detail.BandSource);
        ReportDataSet *data = named.Find(detail.BandSource);
        if (!data)
            return;
        const CellData cells = ownSourceOn(detail, data);
        fillGroupRows(group, *data, cells, cells, nullptr);
    }

    CDataService &service_;
    const ReportRequest &request_;
    const CReportPage &page_;
    const SortedReportBands bands_;
    const CellEvaluationContext context_;
    ReportArea content_;
    ReportPager *pager_ = nullptr;
    ReportContentsWriter *contents_ = nullptr;
    bool stopped_ = false;
    QString stopText_;
    const uint64_t refusalsAtStart_ = platform::requestMemoryRefusals();
    // What the cells of the page being filled hold (the page header and
    // footer's copies among them), counted in the request's memory every
    // kHoldStep bytes.
    static constexpr int64_t kHoldStep = 64 * 1024;
    platform::ResultMeasure pageHeld_;
    int64_t pageBytes_ = 0;
    int64_t templateBytes_ = 0;
};

} // namespace

bool FillReport(CReportDesignLoader &loader, CGetData &reply)
{
    if (!loader.Page()) {
        reply.Message = QStringLiteral("报表的设计数据已损坏,无法打开!");
        return false;
    }
    ReportFill fill(loader);
    QString contents = fill.Run();
    if (fill.Stopped()) {
        reply.Message = fill.StopText();
        return false;
    }
    reply.ResultXml = std::move(contents);
    return true;
}

bool FillReportRequest(CDataService &service, const CSendData &request, CGetData &reply)
{
    CReportDesignLoader loader(service, request);
    return FillReport(loader, reply);
}
