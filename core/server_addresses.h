#pragma once

#include <QString>

// Where the application server is: the keys "Server", "SecondServer" and "Port" of
// section "BaseSet". Read at start-up; the connection settings command replaces them.
struct ServerAddresses {
    QString Server;       // primary host name or dotted address
    QString SecondServer; // tried when the primary fails
    int Port = 0;         // a server is reached only on a port from 1 to 65535
};

// Whether a server can be reached on the port: 1 to 65535. Any other number is
// refused, never used as its low 16 bits.
bool IsServerPort(int port);
// The port a text gives (decimal text as the C library reads it); false when
// that is no server port.
bool ServerPortOfText(const QString &text, int *port);

ServerAddresses CurrentServerAddresses();
void SetServerAddresses(const ServerAddresses &addresses);

// Reads the three keys from the settings file (empty name: "system.ini") and makes
// them current. A port that is no decimal number gives 0.
ServerAddresses LoadServerAddresses(const QString &settingsFile = QString());

// The address text of the server last tried by name; empty at start. Connections
// go here first. The last writer wins.
QString CurrentServerAddress();
void SetCurrentServerAddress(const QString &address);
