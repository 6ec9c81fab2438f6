#include "designer/panel_designer.h"

#include "designer/dlg_frame.h"
#include "designer/dlg_view.h"

#include "shell/panel_designer_entry.h"

CDlgFrame *OpenDlgFrame(const PanelDesignerRequest &request)
{
    auto *frame = new CDlgFrame;
    frame->InitialUpdateFrame();
    frame->setWindowTitle(QStringLiteral("数据窗口设计"));
    frame->showMaximized();
    frame->GetActiveView()->LoadDesign(request.NodeID, request.NodeType, request.ParentNodeID,
                                       request.ParentNodeType);
    return frame;
}

void RegisterPanelDesigner()
{
    RegisterPanelDesignerOpener([](const PanelDesignerRequest &request) -> QWidget * { return OpenDlgFrame(request); });
}
