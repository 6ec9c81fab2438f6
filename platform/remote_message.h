#pragma once

#include "platform/program_folder.h"
#include "platform/window_types.h"

#include <QLocalServer>
#include <QObject>
#include <QSet>
#include <QStringList>

class QLocalSocket;

namespace platform {

// Registered messages that other processes deliver to the running client's main
// window, over a local socket named after the program folder (one client per folder).
// Only the user who runs the client can connect, and only the message names the client
// accepts get through: a message that carries a pointer must never come from outside.

// The socket name for a program folder; stable for the folder, distinct per user.
QString remoteMessageServerName(const QString &programFolder = platform::programFolder());

// Delivers a registered message (by name) to the client running from the program folder.
// True when that client accepted it and posted it to its window.
bool deliverRemoteMessage(const QString &messageName, WPARAM wParam, LPARAM lParam,
                          const QString &programFolder = platform::programFolder(),
                          int timeoutMs = 3000);

// The client's side: posts each accepted message to the target window. Lives on a
// thread with an event loop (the user-interface thread).
class RemoteMessageServer : public QObject {
    Q_OBJECT
public:
    RemoteMessageServer(HWND target, const QStringList &acceptedNames, QObject *parent = nullptr);

    // Starts serving the program folder. False, with errorString(), when another client
    // serves it already or the socket cannot be made; a socket left behind by a client
    // that died is replaced.
    bool listen(const QString &programFolder = platform::programFolder());
    QString serverName() const { return server_.serverName(); }
    QString errorString() const { return error_; }

private:
    void acceptConnections();
    void readRequest(QLocalSocket *socket);

    QLocalServer server_;
    HWND target_;
    QSet<QString> accepted_;
    QString error_;
};

} // namespace platform
