/*
 * Keeps the print and preview runners the reports part registers, in function-local statics built
 * on first use. The getters hand back copies, and an empty function means nothing is registered.
 */
#include "runtime/panel_report_preview.h"

#include <utility>

namespace {

// Used on the user-interface thread only.
PanelReportPrintRunner &printer()
{
    static PanelReportPrintRunner runner;
    return runner;
}

PanelReportPreviewRunner &preview()
{
    static PanelReportPreviewRunner runner;
    return runner;
}

} // namespace

void SetPanelReportPrinter(PanelReportPrintRunner runner)
{
    printer() = std::move(runner);
}

void SetPanelReportPreview(PanelReportPreviewRunner runner)
{
    preview() = std::move(runner);
}

PanelReportPrintRunner PanelReportPrinter()
{
    return printer();
}

PanelReportPreviewRunner PanelReportPreview()
{
    return preview();
}
