#pragma once

#include <QString>

// The start-up keys of section "BaseSet" of "system.ini", read once when the program
// starts and made current for the rest of it.
struct StartupSettings {
    int NetworkMode = 0;   // 1 only for NetSign "1"
    QString Server;
    QString SecondServer;
    int Port = 0;          // decimal text; no number gives 0
    int SoftPrecision = 0; // decimals of number formatting elsewhere
};

// Reads the keys, sets the network mode, the server addresses and the number
// precision from them, then checks the script engine.
StartupSettings LoadSettings();

// True when the script engine evaluates; otherwise tells the user once. The start
// goes on either way.
bool EnsureScriptControl();

// The main window's caption (System.MainWndCaption), set by the login.
QString ApplicationCaption();
void SetApplicationCaption(const QString &caption);

// The decimals read from "SoftPrecision".
int DefaultPrecision();
