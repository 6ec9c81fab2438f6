#pragma once

#include "server/application_server.h"

#include <QString>
#include <QStringList>

// The command line of vesk-server.
struct ServerOptions {
    ApplicationServer::Settings Settings;
    QString Home;          // the program folder; VESK_HOME or the program's folder when empty
    bool Help = false;
    QString Error;         // set when the command line is wrong
};

// Reads the arguments (without the program name). The connection string, when
// not given, is left empty: the caller reads it from "Data.dlk".
ServerOptions ParseServerOptions(const QStringList &arguments);

QString ServerUsage();
