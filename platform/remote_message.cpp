/*
 * Carries a named message from one process to another over a local socket whose name comes from
 * the user id and a hash of the program folder. The sending side frames the request, connects,
 * writes it and waits for a one-byte reply, all within one deadline. The serving side first probes
 * for a live server, then listens. Each connection is read as its bytes arrive, the name is
 * checked against the accepted set, the message is posted to the target window by its registered
 * id, and one reply byte is written before disconnecting.
 */
#include "platform/remote_message.h"

#include "platform/registered_message.h"
#include "platform/window_message.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTimer>

#include <unistd.h>

namespace platform {

namespace {

// Request: magic, name length (16 bits), UTF-8 name, wParam (64 bits), lParam (64 bits),
// big-endian. Reply: one byte, 1 when the message was posted.
const QByteArray requestMagic("VSKM");
constexpr int maxNameBytes = 256;
constexpr int headerBytes = 4 + 2;
// The largest frame is 6 + 256 + 16 = 278 bytes; a name of three bytes makes a frame of 25.
constexpr int valueBytes = 8 + 8;
constexpr int idleLimitMs = 5000;

QByteArray encodeRequest(const QString &name, WPARAM wParam, LPARAM lParam)
{
    const QByteArray utf8 = name.toUtf8();
    QByteArray frame;
    QDataStream out(&frame, QIODevice::WriteOnly);
    out.writeRawData(requestMagic.constData(), int(requestMagic.size()));
    out << quint16(utf8.size());
    out.writeRawData(utf8.constData(), int(utf8.size()));
    out << quint64(wParam) << qint64(lParam);
    return frame;
}

} // namespace

QString remoteMessageServerName(const QString &programFolder)
{
    // Empty for a folder that does not exist; otherwise symbolic links are resolved, so two
    // spellings of one folder give one socket name.
    const QString canonical = QFileInfo(programFolder).canonicalFilePath();
    const QString folder = canonical.isEmpty() ? QDir::cleanPath(programFolder) : canonical;
    const QByteArray digest = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QStringLiteral("vesk-%1-%2").arg(::getuid()).arg(QString::fromLatin1(digest.left(16)));
}

bool deliverRemoteMessage(const QString &messageName, WPARAM wParam, LPARAM lParam,
                          const QString &programFolder, int timeoutMs)
{
    const QByteArray frame = encodeRequest(messageName, wParam, lParam);
    // The whole frame is measured, so a name over 256 UTF-8 bytes is refused before any connection
    // is made.
    if (messageName.isEmpty() || frame.size() > headerBytes + maxNameBytes + valueBytes)
        return false;
    QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(remoteMessageServerName(programFolder));
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return false;
    socket.write(frame);
    // Looped because one wait may write only part of the frame.
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
            return false;
    }
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    char reply = 0;
    return socket.getChar(&reply) && reply == 1;
}

RemoteMessageServer::RemoteMessageServer(HWND target, const QStringList &acceptedNames, QObject *parent)
    : QObject(parent)
    , target_(target)
{
    for (const QString &name : acceptedNames)
        accepted_.insert(name.toCaseFolded());
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &RemoteMessageServer::acceptConnections);
}

bool RemoteMessageServer::listen(const QString &programFolder)
{
    const QString name = remoteMessageServerName(programFolder);
    // Qt replaces a socket file in the way, so a running client is asked first; a file
    // nobody answers on was left by a client that died.
    QLocalSocket probe;
    probe.connectToServer(name);
    // A connection within a second means a live server already answers on that name.
    if (probe.waitForConnected(1000)) {
        probe.abort();
        error_ = QStringLiteral("another client runs from %1").arg(programFolder);
        return false;
    }
    QLocalServer::removeServer(name);
    if (server_.listen(name))
        return true;
    error_ = server_.errorString();
    return false;
}

void RemoteMessageServer::acceptConnections()
{
    while (QLocalSocket *socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        // The timer is tied to the socket, so it goes with it if the socket is deleted first; a
        // client still connected after the limit is cut off.
        QTimer::singleShot(idleLimitMs, socket, [socket] { socket->abort(); });
        // Bytes may already be waiting before readyRead was connected.
        readRequest(socket);
    }
}

void RemoteMessageServer::readRequest(QLocalSocket *socket)
{
    // The property stops a second reply when more bytes arrive after a refusal.
    if (socket->property("answered").toBool() || socket->bytesAvailable() < headerBytes)
        return;
    // Peeked and not read, so the header stays buffered until the whole frame is there.
    const QByteArray header = socket->peek(headerBytes);
    const int nameBytes = (quint8(header.at(4)) << 8) | quint8(header.at(5));
    const auto refuse = [socket] {
        socket->setProperty("answered", true);
        socket->putChar(0);
        socket->disconnectFromServer();
    };
    if (!header.startsWith(requestMagic) || nameBytes == 0 || nameBytes > maxNameBytes) {
        refuse();
        return;
    }
    if (socket->bytesAvailable() < headerBytes + nameBytes + valueBytes)
        return;

    socket->skip(headerBytes);
    const QString name = QString::fromUtf8(socket->read(nameBytes));
    QDataStream in(socket->read(valueBytes));
    quint64 wParam = 0;
    qint64 lParam = 0;
    in >> wParam >> lParam;
    // Folded as in the constructor, so accepted names match in any letter case.
    if (!accepted_.contains(name.toCaseFolded())) {
        refuse();
        return;
    }
    const bool posted = PostMessage(target_, RegisterWindowMessage(name), WPARAM(wParam), LPARAM(lParam));
    socket->setProperty("answered", true);
    socket->putChar(posted ? 1 : 0);
    socket->disconnectFromServer();
}

} // namespace platform
