#pragma once

#include <QString>

class CADOConnection;
class CADORecordset;
class CLogin;
struct SessionInfo;

// A network client keeps a copy of the design tables model and Navigate in its own
// database. At the end of a login, when the server's design stamp is later than the
// local one, the changed designs are downloaded row by row, rows the server no
// longer has are removed and the local stamp is advanced. A client on its own
// database does nothing here. Progress texts go to the login's status line (none
// without a login).
void SyncDesignCache(CADOConnection &database, const SessionInfo &session, CLogin *login = nullptr);

// Downloads the server's file (name, folder on the server) to the local path and
// writes its whole content into the long-binary field of the recordset's current
// record, which the caller is adding or editing. Up to five tries each for the
// download and for opening the file; true when the field was written.
bool DownloadFileIntoField(const QString &serverFile, const QString &serverFolder, const QString &localPath,
                           CADORecordset &recordset, const QString &field);
