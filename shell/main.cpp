#include "automation/automation_registration.h"
#include "controls/register_controls.h"
#include "designer/panel_designer.h"
#include "grid/grid_design.h"
#include "reports/designer/report_designer_registration.h"
#include "reports/fill/report_fill_registration.h"
#include "reports/fill/report_fill_thread.h"
#include "reports/preview/panel_reports_registration.h"
#include "rights/editor/advanced_power_frm.h"
#include "rights/login_registration.h"
#include "rights/own_password_change.h"
#include "runtime/panel_engine.h"
#include "shell/navigate_set.h"
#include "shell/vesk_app.h"

#include <sys/stat.h>

int main(int argc, char **argv)
{
    // What the program folder gains (the database, its settings, uploads,
    // logs) is its owner's alone: the password digests are the credentials.
    ::umask(077);
    CVeskApp app(argc, argv);
    // The main view's first update runs this login.
    RegisterLogin();
    // Report requests run in the local executor on the own database.
    RegisterReportFill();
    // The panels' print and preview commands show their reports.
    RegisterPanelReports();
    // Nodes open in the panel engine's dialog and tab form.
    RegisterPanelEngine();
    // Panels show the controls of their designs in place of stand-ins.
    RegisterControls();
    // Panels show their grids in the grid control.
    RegisterGridControl();
    // The frame's automatic transactions run on this runner.
    RegisterAutomation();
    // The node diagram's "窗口设计" opens the panel designer.
    RegisterPanelDesigner();
    // The node diagram's "报表设计" opens the report designer.
    RegisterReportDesigner();
    // The own password change of the frame's rights command, and the rights editors.
    RegisterRightsDialogs();
    // The rights management's "高级设置" opens the per-control rights editor.
    RegisterControlRightsEditor();
    // Frame command 32781 lists the navigation panels and opens their designer.
    RegisterNavigateSet();
    if (!app.InitInstance())
        return app.ExitInstance(0);
    const int code = app.exec();
    // A fill still running writes its pages and posts to its preview: let it end first.
    WaitForReportFills(30000);
    return app.ExitInstance(code);
}
