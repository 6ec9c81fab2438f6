#pragma once

#include "core/protocol_socket.h"

#include <QString>

// The file sub-exchanges that follow the request body of commands 50 (upload) and 51
// (download), both sides. All values are 4 bytes little-endian; the reply frame
// follows on the same connection whatever happened here.
//
// Upload:   server sends an acknowledgement (>= 1 to go on), client sends the file
//           length (0: it could not read the file), then that many bytes.
// Download: server sends the file length (< 1: nothing follows), client answers 1
//           (ready) or 0 (cannot write the file), then on 1 the server sends the bytes.

// Client side, with status and progress texts for the main window. Paths are stored
// paths (backslashes allowed). True when the whole file went across. A download
// is written whole or not at all: a file the disk cannot take whole leaves the
// path as it was, and *error (when given) says why in the system's words; a
// transfer that broke off says so too.
bool UploadFile(ProtocolSocket &socket, const QString &path);
bool DownloadFile(ProtocolSocket &socket, const QString &path, QString *error = nullptr);

// Server side. The receiver writes the upload to diskPath whole or not at all
// (nothing of it is left when it does not arrive whole or the disk cannot take
// it; *error then says why when the disk refused it) and refuses one longer than
// maxLength by closing the connection. True when the whole file went across and
// is stored.
bool ReceiveUploadedFile(ProtocolSocket &socket, const QString &diskPath, qint64 maxLength,
                         qsizetype pieceSize = 64 * 1024, QString *error = nullptr);
bool SendFileForDownload(ProtocolSocket &socket, const QString &diskPath, qsizetype pieceSize = 64 * 1024);
