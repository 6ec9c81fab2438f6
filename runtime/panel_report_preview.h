#pragma once

#include <QString>

#include <functional>

class PanelHost;

// The reports of a panel (the report nodes under its model node) are printed and
// previewed by the reports part of the program, which registers itself here when
// the program starts; the engine only calls it. Without a registration the user is
// told that printing is not available.

// Code 6: the named report node printed, or the one chosen from the panel's report
// menu when `reportNode` is empty; true when pages were printed.
using PanelReportPrintRunner = std::function<bool(PanelHost &host, const QString &reportNode)>;
// Code 7: the named report node, or the menu when `reportNode` is empty; true when
// a report was shown.
using PanelReportPreviewRunner = std::function<bool(PanelHost &host, const QString &reportNode)>;

void SetPanelReportPrinter(PanelReportPrintRunner runner);
void SetPanelReportPreview(PanelReportPreviewRunner runner);
// The registered runners (a copy, so a runner may register another while it runs).
PanelReportPrintRunner PanelReportPrinter();
PanelReportPreviewRunner PanelReportPreview();
