#include "rights/login_registration.h"

#include "rights/login_dialog.h"
#include "shell/login_runner.h"

void RegisterLogin(const LoginFrame &frame)
{
    RegisterLoginRunner([frame](QWidget *view) {
        CLogin login(view, frame);
        return login.DoModal();
    });
}
