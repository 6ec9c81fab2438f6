#include "automation/automation_registration.h"
#include "reports/fill/report_fill_registration.h"
#include "rights/login_registration.h"
#include "shell/vesk_app.h"

int main(int argc, char **argv)
{
    CVeskApp app(argc, argv);
    // The main view's first update runs this login.
    RegisterLogin();
    // Report requests run in the local executor on the own database.
    RegisterReportFill();
    // The frame's automatic transactions run on this runner.
    RegisterAutomation();
    if (!app.InitInstance())
        return app.ExitInstance(0);
    return app.ExitInstance(app.exec());
}
