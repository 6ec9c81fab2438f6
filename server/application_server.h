#pragma once

#include "data/data_service.h"
#include "server/server_limits.h"
#include "server/server_requests.h"
#include "server/session_table.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// The application server: listens on a TCP port and answers every connection on
// a thread of its own with the data service over its own database. At most
// MaxConnections are served at once; a connection beyond that is closed as soon
// as it is accepted.
class ApplicationServer {
public:
    struct Settings {
        QString ConnectionString;      // the init-string form of "Data.dlk"
        QString ListenAddress = QStringLiteral("0.0.0.0");
        quint16 Port = 0;              // 0: any free port (see port())
        ServerLimits Limits;
        std::chrono::milliseconds SessionIdleLimit = std::chrono::minutes(30);
        // LZARI costs far more time than it saves on a fast network.
        bool CompressReplies = true;
    };

    explicit ApplicationServer(Settings settings);
    ~ApplicationServer();
    ApplicationServer(const ApplicationServer &) = delete;
    ApplicationServer &operator=(const ApplicationServer &) = delete;

    // Opens the database and starts listening; false with errorText() when either fails.
    bool Start();
    // Stops accepting, ends every connection's waits and waits for their threads.
    void Stop();

    quint16 port() const { return port_; }
    const QString &errorText() const { return error_; }
    SessionTable &sessions() { return sessions_; }
    CDataService &service() { return service_; }
    // Connections being served now, and those closed at once for want of room.
    int activeConnections() const { return active_.load(); }
    int refusedConnections() const { return refused_.load(); }

private:
    void acceptLoop();
    void serve(int fd);

    Settings settings_;
    CDataService service_;
    SessionTable sessions_;
    ServerRequests requests_;
    int listener_ = -1;
    quint16 port_ = 0;
    QString error_;
    std::thread acceptThread_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> active_{0};
    std::atomic<int> refused_{0};
    std::mutex mutex_;
    std::condition_variable idle_;
};
