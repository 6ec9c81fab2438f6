#include "runtime/panel_engine.h"

#include "runtime/my_log.h"
#include "runtime/sheet_form_view.h"

#include "shell/panel_dialog.h"
#include "shell/view_class.h"

#include <QPointer>

void RunPanelDialogHost(QWidget *parent, const PanelDialogRequest &request)
{
    // The parent may go while the dialog runs, and takes the dialog with it.
    QPointer<CMyLog> dialog = new CMyLog(parent);
    dialog->SetNodeID(request.NodeID);
    dialog->SetReadOnly(request.ReadOnly);
    dialog->SetNoAdd(request.NoAdd);
    dialog->SetNoDelete(request.NoDelete);
    dialog->SetParameter(request.Parameter);
    dialog->DoModal();
    delete dialog.data();
}

void RegisterPanelEngine()
{
    RegisterPanelDialogRunner(RunPanelDialogHost);
    RegisterViewClass(ViewClass{QStringLiteral("CSheetFormView"),
                                [](QWidget *parent, const ViewCreateContext &context) -> QWidget * {
                                    return new CSheetFormView(context.CurrentFrame, parent);
                                }});
}
