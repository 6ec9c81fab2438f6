#pragma once

class CADORecordset;
class CDataService;
class CGetData;
class CSendData;

// Command 2: one page of the request's query (rows document in ResultXml,
// totals in Text2, record count in Number4, page count in Number3 and the
// page shown in Number2).
void ExecuteQuery(CDataService &service, CSendData &request, CGetData &reply);

// Command 67: the column list of command 2's rows document (ResultXml, no
// "ROW") of the request's query, described and not run.
void ExecuteDescribeQuery(CDataService &service, CSendData &request, CGetData &reply);

// Command 11: inserts the rows of the rows document in XmlData into TableName,
// all of them or none, in a transaction of its own. A restricted session imports
// only through the panel node in Number1, when its group may add there.
void ExecuteImportRows(CDataService &service, CSendData &request, CGetData &reply);

// Command 13: runs the named queries of the document in SqlText and answers
// the first column of each, by name, in ResultXml.
void ExecuteQueryBatch(CDataService &service, CSendData &request, CGetData &reply);

// The numbers of an opened request query: record count (Number4), totals
// (Text2) and, for a page size in Number3, the page count (Number3) and the
// page shown (Number2, the requested one within the pages there are). False,
// the reply failed with the words of it, when the request's time ran out
// while the totals were summed.
bool FillQueryNumbers(const CSendData &request, CADORecordset &rs, CGetData &reply);
