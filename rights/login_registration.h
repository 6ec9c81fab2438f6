#pragma once

#include "rights/login_frame.h"

// Makes CLogin the login the main view runs, filling these members of the frame.
// The program calls it once the main frame exists.
void RegisterLogin(const LoginFrame &frame);
