/*
 * Installs the panels' preview and print callbacks; each lets ChoosePanelReport pick a report of
 * the panel node and runs the preview dialog in its own mode.
 */
#include "reports/preview/panel_reports_registration.h"

#include "reports/preview/print_preview_dlg.h"
#include "runtime/panel_report_choice.h"
#include "runtime/panel_report_preview.h"

void RegisterPanelReports()
{
    SetPanelReportPreview([](PanelHost &host, const QString &reportNode) {
        return ChoosePanelReport(host, reportNode, [](QWidget *parent, const CSendData &request) {
            RunPrintPreview(parent, request, CPrintPreviewDlg::Mode::Preview);
        });
    });
    SetPanelReportPrinter([](PanelHost &host, const QString &reportNode) {
        int printed = 0;
        // printed stays 0 if no report is run, so the printer callback reports success only when
        // pages were printed.
        ChoosePanelReport(host, reportNode, [&printed](QWidget *parent, const CSendData &request) {
            printed = RunPrintPreview(parent, request, CPrintPreviewDlg::Mode::PrintAtOnce);
        });
        return printed > 0;
    });
}
