#pragma once

class CDataService;
class CGetData;
class CReportDesignLoader;
class CSendData;

// Fills the loader's report from the request's data into pages and answers
// with their Contents document as result XML; false, the reply untouched,
// when the loader read no design.
//
// Bands stack down each page from the page header to the page footer; a band
// that no longer fits starts a new page. A type 0 report lists the report
// header, every detail group and the report footer once; a type 1 report
// repeats the report header and the groups for every record of the master
// query. Cells read the data set their source names: the master record (by
// table, key field and key value), the master query, or a named detail data
// set opened for the master record the band stands on.
bool FillReport(CReportDesignLoader &loader, CGetData &reply);

// Command 6 as the data service hands it over: load the node's design, fill
// it, and say whether it was filled.
bool FillReportRequest(CDataService &service, const CSendData &request, CGetData &reply);
