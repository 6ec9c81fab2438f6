/*
 * Hooks the panel engine into the shell: panel dialogs run through RunPanelDialogHost as CMyLog,
 * node tabs get CSheetFormView as their view class, and the panel HTML export is registered.
 */
#include "runtime/panel_engine.h"

#include "runtime/my_log.h"
#include "runtime/panel_html_export.h"
#include "runtime/sheet_form_view.h"

#include "shell/panel_dialog.h"
#include "shell/view_class.h"


void RunPanelDialogHost(QWidget *parent, const PanelDialogRequest &request)
{
    RunPanelDialogOf<CMyLog>(parent, request);
}

void RegisterPanelEngine()
{
    RegisterPanelDialogRunner(RunPanelDialogHost);
    RegisterPanelHtmlExport();
    RegisterViewClass(ViewClass{QStringLiteral("CSheetFormView"),
                                [](QWidget *parent, const ViewCreateContext &context) -> QWidget * {
                                    // Each tab form is built on the context's current frame,
                                    // inside the parent the shell hands over.
                                    return new CSheetFormView(context.CurrentFrame, parent);
                                }});
}
