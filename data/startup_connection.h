#pragma once

#include <QString>

#include <functional>

class CDbHolder;
class QWidget;

// Opens the main connection from "Data.dlk" at start-up (and after a restore).
// 1 when it is open. When start-up must end (no connection file, an engine had
// to be started, the database could not be found) the quit message is posted.
int ConnectAtStartup(QWidget *frame, CDbHolder &holder);

// 1 when the connection file's string may be opened; 0 when start-up must end.
// A file database and a network client's string open as they are; a server
// string of a client in local mode first needs a running engine and its database
// (attached from the "SQL" folder on the first start).
int CheckDataLinkFile(QWidget *parent, const QString &path);

// Opens the holder's connection from the file and sets DatabaseKind; 1 when open.
int OpenDatabaseFromUdl(const QString &path, CDbHolder &holder);

// No engine runs: starts the one the string's server names, when installed, with
// a message that the user should start the program again; else offers the engine's
// download. Always 0.
int StartLocalEngine(QWidget *parent, const QString &connectionString);

// "程序未能识别你的SQL Server数据库,…", then the download dialog.
void PromptEngineDownload(QWidget *parent);

// Where the quit message goes: by default the application's event loop ends with
// the code once it runs. Returns the handler before.
using QuitHandler = std::function<void(int exitCode)>;
QuitHandler SetQuitHandler(QuitHandler handler);
void PostQuitMessage(int exitCode);
// How many quit messages were posted so far: a step that posts one ends the program,
// and whoever runs it can tell so before showing anything.
int PostedQuitCount();
