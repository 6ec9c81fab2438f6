#pragma once

#include "core/send_data.h"

#include <QString>

#include <functional>

class PanelHost;
class QMenu;
class QWidget;

// The reports of a panel (report nodes under its model node): the menu the
// print and preview commands offer, and the report request built from the
// report's structure and the panel's list controls.

// Asks for the reports under the panel's node (request command 7) and appends
// one entry per report with a name and an id (the id, as an integer, is the
// entry's data); the reply's document goes to *reportsDocument. True when the
// reply held at least one report, also one that got no entry.
bool AppendReportMenu(int nodeId, QMenu &menu, QString *reportsDocument);

// The report request (command 6) for the report node: the structure comes from
// the reports document, or from request command 8 when that is empty; the row
// list control of the report gives the master query, filter, table, key and
// key value, the attach list controls (";"-separated) the detail queries and
// their relations, each list asked by code 43 on the host's own window. A
// detail grid's query goes as designed, its filter condition apart in text 13
// (one per query, joined as the queries are): the fill puts it in place of the
// query's "Filter()" once it has filled the query's words.
CSendData BuildPanelReportRequest(PanelHost &host, const QString &reportId, QString reportsDocument);

// What becomes of the request: the preview, or printing at once.
using PanelReportRunner = std::function<void(QWidget *parent, const CSendData &request)>;

// The print and preview commands: the report named by `reportId`, else the one
// the user picks from the panel's report menu at the cursor, is built and run.
// "当前对话框下无报表可显示" when the panel's node has no report node (report
// nodes without a name give an empty menu). True when a report ran.
bool ChoosePanelReport(PanelHost &host, const QString &reportId, const PanelReportRunner &run);
