/*
 * Holds one process-wide designer opener; each window it returns is recorded as an open designer,
 * so the program's exit can close it.
 */
#include "shell/panel_designer_entry.h"

#include "shell/frame_dialogs.h"
#include "shell/open_designers.h"

#include <QString>

namespace {

PanelDesignerOpener &opener()
{
    static PanelDesignerOpener registered;
    return registered;
}

} // namespace

void RegisterPanelDesignerOpener(PanelDesignerOpener designer)
{
    opener() = std::move(designer);
}

QWidget *OpenPanelDesigner(const PanelDesignerRequest &request)
{
    // Copied before the call, so registering a new opener while one is opening leaves the running
    // one intact.
    const PanelDesignerOpener open = opener();
    if (!open) {
        ShowNotAvailable(QStringLiteral("窗口设计"));
        return nullptr;
    }
    QWidget *designer = open(request);
    KeepOpenDesigner(designer);
    return designer;
}
