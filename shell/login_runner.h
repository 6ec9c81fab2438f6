#pragma once

#include <functional>

class QWidget;

// The login that the main view runs at its first update. The users-and-rights part
// registers it when the program starts; the shell only calls it and so never
// depends on that part.
using LoginRunner = std::function<int(QWidget *view)>;

// Replaces the registered login; an empty runner removes it.
void RegisterLoginRunner(LoginRunner runner);

// Runs the registered login modally over the view: IDOK after a successful login,
// IDCANCEL otherwise and when none is registered (the caller then ends the process).
int RunRegisteredLogin(QWidget *view);
