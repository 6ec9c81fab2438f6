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
// paths (backslashes allowed). True when the whole file went across.
bool UploadFile(ProtocolSocket &socket, const QString &path);
bool DownloadFile(ProtocolSocket &socket, const QString &path);

// Server side. The receiver writes the upload to diskPath (removing what it wrote
// when the upload does not arrive whole) and refuses one longer than maxLength by
// closing the connection. True when the whole file went across.
bool ReceiveUploadedFile(ProtocolSocket &socket, const QString &diskPath, qint64 maxLength,
                         qsizetype pieceSize = 64 * 1024);
bool SendFileForDownload(ProtocolSocket &socket, const QString &diskPath, qsizetype pieceSize = 64 * 1024);
