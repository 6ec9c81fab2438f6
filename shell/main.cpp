#include "shell/vesk_app.h"

int main(int argc, char **argv)
{
    CVeskApp app(argc, argv);
    if (!app.InitInstance())
        return app.ExitInstance(0);
    return app.ExitInstance(app.exec());
}
