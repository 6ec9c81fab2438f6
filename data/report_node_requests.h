#pragma once

class CDataService;
class CGetData;
class CSendData;

// Requests about the report nodes of the model tree (NodeType 4). Number1 is
// the report node's id (fill, one node) or the parent node's id (children).
// None of them takes the service mutex or a transaction.

// Fills the report of the request's node into the reply: true when it did.
// The report filling of reports/ registers it when the program or the server
// starts: the data service sits below that folder and cannot call it.
using ReportFiller = bool (*)(CDataService &service, const CSendData &request, CGetData &reply);
void SetReportFiller(ReportFiller filler);
ReportFiller CurrentReportFiller();

// Command 6: when the node's ShowObject holds a design record, the registered
// filler fills the report and the reply gets status 1. A missing node, one
// without a design, or no filler leaves status 0.
void ExecuteReportFill(CDataService &service, CSendData &request, CGetData &reply);

// Command 7: the report nodes under a parent, one "ROW" each (text the ID;
// NODENAME, ROWLISTCTRL = the design's Name, ATTACHLISTCTRL = its Caption);
// nodes without a readable design are left out. Status 0 when the parent has
// no report child at all.
void ExecuteReportChildren(CDataService &service, CSendData &request, CGetData &reply);

// Command 8: the same document for one report node; status 0 for a node that
// is missing, of another type, or without a readable design.
void ExecuteReportNode(CDataService &service, CSendData &request, CGetData &reply);
