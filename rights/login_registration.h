#pragma once

#include "rights/login_frame.h"

class CMainFrame;

// The members of the main frame that the login fills, its connection, and the
// reopening of that connection after a system was chosen.
LoginFrame LoginFrameOf(CMainFrame &frame);

// Makes CLogin the login that the main view runs at its first update, filling the
// main frame that holds the view. The program registers it before it starts.
void RegisterLogin();

// The same with the frame's members given.
void RegisterLogin(const LoginFrame &frame);
