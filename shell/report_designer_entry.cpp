/*
 * Holds one process-wide report designer opener and opens the designer through it, keeping each
 * window it returns via KeepOpenDesigner.
 */
#include "shell/report_designer_entry.h"

#include "shell/frame_dialogs.h"
#include "shell/open_designers.h"

#include <QString>

namespace {

ReportDesignerOpener &opener()
{
    // A function-local static, built on first use.
    static ReportDesignerOpener registered;
    return registered;
}

} // namespace

void RegisterReportDesignerOpener(ReportDesignerOpener designer)
{
    opener() = std::move(designer);
}

QWidget *OpenReportDesigner(const ReportDesignerRequest &request)
{
    if (!opener()) {
        ShowNotAvailable(QStringLiteral("报表设计"));
        return nullptr;
    }
    QWidget *designer = opener()(request);
    KeepOpenDesigner(designer);
    return designer;
}
