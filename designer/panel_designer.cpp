#include "designer/panel_designer.h"

#include "designer/dlg_frame.h"
#include "designer/dlg_view.h"

#include "shell/admin_right.h"
#include "shell/main_frame.h"
#include "shell/panel_designer_entry.h"

CDlgFrame *OpenDlgFrame(const PanelDesignerRequest &request)
{
    // A window of the main window's: the window manager keeps it in front of the
    // main window, also when one of its dialogs closes.
    auto *frame = new CDlgFrame(MainFrame());
    frame->setWindowFlag(Qt::Window);
    frame->InitialUpdateFrame();
    frame->setWindowTitle(QStringLiteral("数据窗口设计"));
    // The design is loaded before the window is first shown: a chart or a map in it
    // brings a browser, which needs a drawing surface of its own kind; added to a
    // shown window, it has that window made anew, plain and behind the main window.
    frame->GetActiveView()->LoadDesign(request.NodeID, request.NodeType, request.ParentNodeID,
                                       request.ParentNodeType);
    frame->showMaximized();
    frame->raise();
    frame->activateWindow();
    return frame;
}

void RegisterPanelDesigner()
{
    RegisterPanelDesignerOpener([](const PanelDesignerRequest &request) -> QWidget * { return OpenDlgFrame(request); });
}
