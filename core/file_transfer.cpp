/*
 * Carries the file part of the upload and download exchanges, on both the client and the server
 * side, over a ProtocolSocket. The two sides first trade 4-byte counts (acknowledgement, length,
 * readiness) and then move the bytes in pieces, never past the announced length. The client
 * functions report status and progress texts; the receiving sides write through WholeFileWriter,
 * committing only a complete file and cancelling otherwise. A sender that cannot deliver the bytes
 * it announced closes the socket.
 */
#include "core/file_transfer.h"

#include "core/status_text.h"

#include "platform/program_folder.h"
#include "platform/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <limits>

namespace {

// Lengths go across as a signed 4-byte value, so a longer file cannot be announced and is refused.
constexpr qint64 kMaxFileLength = std::numeric_limits<qint32>::max();

void reportProgress(qint64 total)
{
    // total never exceeds a length of at most kMaxFileLength, so it fits in an int.
    SetProgressPos(int(total));
}

} // namespace

bool UploadFile(ProtocolSocket &socket, const QString &path)
{
    qint32 acknowledgement = 0;
    // Below 1 the server will not take the file; nothing is sent back.
    if (!socket.RecvInt32(acknowledgement) || acknowledgement < 1)
        return false;

    QFile file(platform::toDiskPath(path));
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileLength) {
        // The 0 is sent even for an oversize file, so the server is not left waiting for a length.
        socket.SendInt32(0);
        SetStatusText(0, QStringLiteral("读取文件失败"));
        return false;
    }
    const qint64 length = file.size();
    if (!socket.SendInt32(qint32(length)))
        return false;
    SetStatusText(int(length), QStringLiteral("正在上传文件"));

    char block[kTransferPieceSize];
    qint64 total = 0;
    while (total < length) {
        // Each read is capped at the bytes still owed, so a file that grew since size() was read
        // is not sent beyond its announced length.
        const qint64 read = file.read(block, qMin<qint64>(sizeof block, length - total));
        if (read <= 0) {
            // The announced length can no longer be kept: end the connection rather
            // than leave the server waiting for bytes that never come.
            socket.close();
            return false;
        }
        if (!socket.SendAll(block, read))
            return false;
        total += read;
        reportProgress(total);
    }
    SetStatusText(0, QStringLiteral("文件上传完成"));
    return true;
}

bool DownloadFile(ProtocolSocket &socket, const QString &path, QString *error)
{
    qint32 length = 0;
    if (!socket.RecvInt32(length) || length < 1)
        return false;

    const QString diskPath = platform::toDiskPath(path);
    const qsizetype slash = diskPath.lastIndexOf(u'/');
    // Parent folders are made only when the path has a separator past its first character;
    // mkpath's result is not checked, and a missing folder shows up as a failed open.
    if (slash > 0)
        QDir().mkpath(diskPath.left(slash));
    platform::WholeFileWriter file(diskPath);
    if (!file.open()) {
        if (error)
            *error = file.errorText();
        socket.SendInt32(0);
        return false;
    }
    if (!socket.SendInt32(1))
        return false;
    SetStatusText(length, QStringLiteral("正在下载文件"));

    // Pieces the disk refused are still taken off the connection, so that the
    // reply that follows is read.
    char piece[kTransferPieceSize];
    qint64 total = 0;
    while (total < length) {
        // RecvSome may return fewer bytes than asked; the loop asks again for the rest.
        const qint64 n = socket.RecvSome(piece, qMin<qint64>(sizeof piece, length - total));
        if (n <= 0)
            break;
        file.write(piece, n);
        total += n;
        reportProgress(total);
    }
    // For example, a 5000-byte announcement cut off after 3000 bytes cancels the file and reports
    // 3000 and 5000.
    if (total != length) {
        file.cancel();
        if (error)
            *error = QStringLiteral("文件下载中断,只收到%1字节,应为%2字节").arg(total).arg(length);
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorText();
        return false;
    }
    SetStatusText(0, QStringLiteral("下载文件完成"));
    return true;
}

bool ReceiveUploadedFile(ProtocolSocket &socket, const QString &diskPath, qint64 maxLength, qsizetype pieceSize,
                         QString *error)
{
    platform::WholeFileWriter file(diskPath);
    if (!file.open()) {
        if (error)
            *error = file.reason();
        socket.SendInt32(0);
        return false;
    }
    qint32 length = 0;
    // Sending 1 says ready; a length below 1 means the client could not read its file.
    bool whole = socket.SendInt32(1) && socket.RecvInt32(length) && length > 0;
    if (whole && length > maxLength) {
        // Closing stops the client's oversize bytes being read; whole = false then cancels the
        // file.
        socket.close();
        whole = false;
    }
    if (whole) {
        // Pieces the disk refused are still taken off the connection, so that
        // the client reads the answer that says so.
        QByteArray piece(qMin<qint64>(pieceSize, length), Qt::Uninitialized);
        for (qint64 total = 0; whole && total < length;) {
            const qint64 n = qMin<qint64>(piece.size(), length - total);
            whole = socket.RecvAll(piece.data(), n, {}, pieceSize);
            if (whole)
                file.write(piece.constData(), n);
            // total advances even after a failed receive, but the loop ends because whole is
            // false.
            total += n;
        }
    }
    if (!whole) {
        file.cancel();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.reason();
        return false;
    }
    return true;
}

bool SendFileForDownload(ProtocolSocket &socket, const QString &diskPath, qsizetype pieceSize)
{
    QFile file(diskPath);
    // Directories, empty files and files too long to announce are all refused with a length of 0,
    // which the client reads as nothing following.
    if (!QFileInfo(diskPath).isFile() || !file.open(QIODevice::ReadOnly) || file.size() < 1
        || file.size() > kMaxFileLength) {
        socket.SendInt32(0);
        return false;
    }
    const qint64 length = file.size();
    qint32 answer = 0;
    // Only an answer of exactly 1 lets the bytes go; on 0 the client cannot write the file.
    if (!socket.SendInt32(qint32(length)) || !socket.RecvInt32(answer) || answer != 1)
        return false;
    QByteArray piece(qMin<qint64>(pieceSize, length), Qt::Uninitialized);
    for (qint64 total = 0; total < length;) {
        const qint64 read = file.read(piece.data(), qMin<qint64>(piece.size(), length - total));
        if (read <= 0) {
            socket.close();
            return false;
        }
        if (!socket.SendAll(piece.constData(), read, {}, pieceSize))
            return false;
        total += read;
    }
    return true;
}
