#pragma once

#include <QString>

// Where the application server is: the keys "Server", "SecondServer" and "Port" of
// section "BaseSet". Read at start-up; the connection settings command replaces them.
struct ServerAddresses {
    QString Server;       // primary host name or dotted address
    QString SecondServer; // tried when the primary fails
    int Port = 0;         // used as 16 bits
};

ServerAddresses CurrentServerAddresses();
void SetServerAddresses(const ServerAddresses &addresses);

// Reads the three keys from the settings file (empty name: "system.ini") and makes
// them current. A port that is no decimal number gives 0.
ServerAddresses LoadServerAddresses(const QString &settingsFile = QString());

// The address text of the server last tried by name; empty at start. Connections
// go here first. The last writer wins.
QString CurrentServerAddress();
void SetCurrentServerAddress(const QString &address);
