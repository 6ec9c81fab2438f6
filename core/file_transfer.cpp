#include "core/file_transfer.h"

#include "core/status_text.h"

#include "platform/program_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <limits>

namespace {

constexpr qint64 kMaxFileLength = std::numeric_limits<qint32>::max();

void reportProgress(qint64 total)
{
    SetProgressPos(int(total));
}

} // namespace

bool UploadFile(ProtocolSocket &socket, const QString &path)
{
    qint32 acknowledgement = 0;
    if (!socket.RecvInt32(acknowledgement) || acknowledgement < 1)
        return false;

    QFile file(platform::toDiskPath(path));
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileLength) {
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

bool DownloadFile(ProtocolSocket &socket, const QString &path)
{
    qint32 length = 0;
    if (!socket.RecvInt32(length) || length < 1)
        return false;

    const QString diskPath = platform::toDiskPath(path);
    const qsizetype slash = diskPath.lastIndexOf(u'/');
    if (slash > 0)
        QDir().mkpath(diskPath.left(slash));
    QFile file(diskPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        socket.SendInt32(0);
        return false;
    }
    if (!socket.SendInt32(1))
        return false;
    SetStatusText(length, QStringLiteral("正在下载文件"));

    char piece[kTransferPieceSize];
    qint64 total = 0;
    bool written = true;
    while (total < length) {
        const qint64 n = socket.RecvSome(piece, qMin<qint64>(sizeof piece, length - total));
        if (n <= 0)
            break;
        written = written && file.write(piece, n) == n;
        total += n;
        reportProgress(total);
    }
    file.close();
    if (total != length || !written)
        return false;
    SetStatusText(0, QStringLiteral("下载文件完成"));
    return true;
}

bool ReceiveUploadedFile(ProtocolSocket &socket, const QString &diskPath, qint64 maxLength, qsizetype pieceSize)
{
    QFile file(diskPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        socket.SendInt32(0);
        return false;
    }
    qint32 length = 0;
    bool whole = socket.SendInt32(1) && socket.RecvInt32(length) && length > 0;
    if (whole && length > maxLength) {
        socket.close();
        whole = false;
    }
    if (whole) {
        QByteArray piece(qMin<qint64>(pieceSize, length), Qt::Uninitialized);
        for (qint64 total = 0; whole && total < length;) {
            const qint64 n = qMin<qint64>(piece.size(), length - total);
            whole = socket.RecvAll(piece.data(), n, {}, pieceSize) && file.write(piece.constData(), n) == n;
            total += n;
        }
    }
    file.close();
    if (!whole)
        file.remove();
    return whole;
}

bool SendFileForDownload(ProtocolSocket &socket, const QString &diskPath, qsizetype pieceSize)
{
    QFile file(diskPath);
    if (!QFileInfo(diskPath).isFile() || !file.open(QIODevice::ReadOnly) || file.size() < 1
        || file.size() > kMaxFileLength) {
        socket.SendInt32(0);
        return false;
    }
    const qint64 length = file.size();
    qint32 answer = 0;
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
