#pragma once

#include <QDateTime>
#include <QString>

class CDataService;
class CGetData;
class CSendData;
class QFile;

// Files attached to records live below the program folder: uploads land in
// "Temporary" under a time-stamped name, saved records keep theirs in
// "UserData". Both commands touch only the file system.

// Command 50: copies the file at FileName into "Temporary" under a new stored
// name; the reply names it (NewKey), with the chosen name (ResultXml, from
// KeyValue) and the source path (Text2). A copy the disk cannot take whole
// leaves nothing and says why.
void ExecuteUpload(CDataService &service, CSendData &request, CGetData &reply);

// Command 51: copies the stored file FileName from the folder KeyField names
// ("UserData" when empty) to the path KeyValue, whole or not at all (a file
// there stays as it was, and the reply says why); NewKey is that path.
void ExecuteDownload(CDataService &service, CSendData &request, CGetData &reply);

// The extension of a stored upload: what follows the first "." of the chosen
// name, or without any "." the name less its first character.
QString UploadExtension(const QString &chosenName);

// "%d%d%d%d%d%d%d.%s": year, month, day, hour, minute, second (no leading zeros),
// the tick count in milliseconds, the extension.
QString UploadStoredName(const QDateTime &now, quint32 tick, const QString &extension);

// Creates the new, empty file of an upload in "Temporary" (made when missing) and
// leaves it open in `file`. A name already taken (in "Temporary", or by a file
// kept in "UserData") gets the next tick count, so two uploads never share a
// file. Empty (nothing created) when the chosen name would put a path into the
// stored name or no file can be made. The caller registers a finished upload
// for the login that made it (upload_claims.h); ExecuteUpload does so itself.
QString CreateUploadFile(const QString &chosenName, QFile &file);

// Fills a successful upload's reply.
void FillUploadReply(const CSendData &request, const QString &storedName, CGetData &reply);

// The reply message of an upload the disk could not take whole, with the
// system's reason.
QString UploadNotStoredText(const QString &reason);

// The disk path of the stored file a download names: FileName in the folder
// KeyField names below the program folder ("UserData" when empty). Empty when
// either is absolute or climbs out with "..", the folder is the program folder
// itself, or the file, with every symbolic link on its path followed (a
// folder's too), lies outside the folder right below the program folder: a
// download never reaches past the folders below it. A restricted
// request (CurrentRequestRights) gets nothing from "BackUp" and no database
// file (an SQLite database, its journal or its write-ahead log) anywhere.
QString DownloadSourcePath(const CSendData &request);
