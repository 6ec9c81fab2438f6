#pragma once

#include "reports/fill/report_request.h"

#include <memory>

class CDataService;
class CReportPage;
class CSendData;

// The design of a report request's node, read from model.ShowObject on the
// executor's connection. Page() is null when the node has no model row, or
// when ShowObject holds no design or one that cannot be read.
class CReportDesignLoader {
public:
    CReportDesignLoader(CDataService &service, const CSendData &request);
    ~CReportDesignLoader();
    CReportDesignLoader(const CReportDesignLoader &) = delete;
    CReportDesignLoader &operator=(const CReportDesignLoader &) = delete;

    CDataService &Service() const { return service_; }
    const ReportRequest &Request() const { return request_; }
    CReportPage *Page() const { return page_.get(); }

private:
    CDataService &service_;
    ReportRequest request_;
    std::unique_ptr<CReportPage> page_;
};
