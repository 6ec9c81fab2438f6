#pragma once

#include "platform/window_types.h"

#include <QString>

// The file requests of the picture and attachment controls: an upload (request
// command 50) answered to the control as reply kind 2, a download (51) as kind 1.
enum : int { kDownloadReply = 1, kUploadReply = 2 };

// Sends the local file to the server for the control's window, answered as
// `kind` (kUploadReply in its lowest byte) also when the exchange fails. A file
// that cannot be opened is not sent and nothing is said; false then. The controls
// send through ControlUploads, which keeps to the file chosen last.
bool UploadControlFile(HWND control, const QString &localPath, const QString &fileName, int kind = kUploadReply);

// Asks for the stored file to be written to the local path.
void DownloadControlFile(HWND control, const QString &storedName, const QString &localPath);

// A local file of its own under "Temporary" for one download of a stored file:
// the file's own name (its folder parts dropped, so that a name from a record
// never leads out of "Temporary"; the stored name's when it has none) behind a
// prefix no other download of this or another running client uses, so that two
// downloads of one file name never write into one file. Empty when neither name
// gives a file name.
QString TemporaryDownloadPath(const QString &fileName, const QString &storedName);

// The value of both controls: "file name:stored name" (FileValueText), empty
// unless both are there. Read back with SplitFileValue.
QString JoinFileValue(const QString &fileName, const QString &storedName);
