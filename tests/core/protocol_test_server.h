/*
 * Runs a loopback server on its own thread that reads one request frame per connection, records
 * it, may take an upload or serve a download, and then answers in the way the current Reply
 * setting picks. The test thread changes settings through the setters, and the server thread
 * copies them under mutex_ at the start of each connection, so a change applies to the next
 * connection and not to one already running. The condition variable gate_ lets a test hold replies
 * back after the request has been recorded. The destructor sets stopping_, which ends every hold
 * and the accept loop.
 */
#pragma once

// A small application server on 127.0.0.1 for the protocol client's tests. It speaks
// the real byte format through the same framing functions a server uses, one
// connection at a time, and keeps what it received.
#include "core/file_transfer.h"
#include "core/get_data.h"
#include "core/object_encoding.h"
#include "core/protocol_frame.h"
#include "core/protocol_socket.h"
#include "core/request_command.h"
#include "core/send_data.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class ProtocolTestServer {
public:
    // What a connection got: the request frame as it came, the record in it, and
    // for an upload the file bytes.
    struct Exchange {
        // The header and the still packed body exactly as read from the socket; request is
        // unpacked from body separately.
        FrameHeader header;
        QByteArray body;
        std::shared_ptr<CSendData> request;
        // Bytes read back from the saved upload file; uploadWhole is what ReceiveUploadedFile
        // returned, so a short upload can leave bytes here while uploadWhole is false.
        QByteArray uploaded;
        bool uploadWhole = false;
    };

    enum class Reply {
        Answer,       // a CGetData from the handler
        Never,        // read the request, then wait until the server ends
        HalfBody,     // a header and half the body, then wait
        ZeroLength,   // a header that announces 0 bytes
        Garbage,      // a compressed body that does not decompress
        WrongRecord,  // a body holding a request instead of a reply
    };

    ProtocolTestServer()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int one = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(listener_, 16);
        // The sockaddr was zero-initialised, so sin_port is 0 and bind let the kernel pick a free
        // port; getsockname reads that port back into port_.
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length);
        port_ = ntohs(address.sin_port);
        // Started last, once the listener and port_ are ready; every member is already constructed
        // when the body runs, so serve() can use them at once.
        thread_ = std::thread([this] { serve(); });
    }

    ~ProtocolTestServer()
    {
        {
            std::lock_guard lock(mutex_);
            // Set under the lock so the predicate in waitWhileHeld sees it; notify_all then wakes
            // any held or Never connection, and serve() notices the flag within one 20 ms poll.
            stopping_ = true;
        }
        gate_.notify_all();
        // The listener is closed only after the thread has ended, so serve() never polls a closed
        // descriptor.
        thread_.join();
        ::close(listener_);
    }

    quint16 port() const { return port_; }

    // How the next connections are answered.
    void setHandler(std::function<CGetData(const CSendData &)> handler)
    {
        std::lock_guard lock(mutex_);
        settings_.handler = std::move(handler);
    }
    void setReply(Reply reply)
    {
        std::lock_guard lock(mutex_);
        settings_.reply = reply;
    }
    void setUploadAcknowledgement(qint32 value)
    {
        std::lock_guard lock(mutex_);
        settings_.uploadAcknowledgement = value;
    }
    // Empty: the file to send is missing.
    void setDownloadContent(const QByteArray &content)
    {
        std::lock_guard lock(mutex_);
        settings_.downloadContent = content;
    }

    // While held, a connection waits before its reply until released (or the end).
    void holdReplies()
    {
        std::lock_guard lock(mutex_);
        // Only connections that reach their wait after this call are held; one already past
        // waitWhileHeld(false) is not held.
        held_ = true;
    }
    void releaseReplies()
    {
        {
            std::lock_guard lock(mutex_);
            held_ = false;
        }
        gate_.notify_all();
    }

    // Returns a copy taken under the lock, so the test can read it while the server thread keeps
    // appending.
    std::vector<Exchange> exchanges() const
    {
        std::lock_guard lock(mutex_);
        return exchanges_;
    }
    // Counted at each accept, before any frame is read, so connections whose request fails to
    // parse are counted too.
    int connections() const { return connections_.load(); }
    // waiting_ rises before the wait begins, so a test that polls until this is 1 knows that
    // connection's exchange is already recorded.
    int waitingReplies() const { return waiting_.load(); }

private:
    bool stopping() const
    {
        std::lock_guard lock(mutex_);
        return stopping_;
    }

    void serve()
    {
        while (!stopping()) {
            pollfd entry{listener_, POLLIN, 0};
            // The 20 ms poll timeout keeps accept from blocking, so the loop checks stopping() at
            // least that often.
            if (::poll(&entry, 1, 20) <= 0)
                continue;
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            connections_.fetch_add(1);
            ProtocolSocket socket(fd);
            socket.setTimeout(5000);
            // handle runs on this thread, so the next connection is accepted only once this one
            // has been fully answered.
            handle(socket);
        }
    }

    void waitWhileHeld(bool untilEnd)
    {
        waiting_.fetch_add(1);
        std::unique_lock lock(mutex_);
        // With untilEnd true only the end of the server releases the wait; otherwise it also ends
        // once held_ is false, which is at once if replies are not held.
        gate_.wait(lock, [&] { return stopping_ || (!untilEnd && !held_); });
        waiting_.fetch_sub(1);
    }

    void handle(ProtocolSocket &socket)
    {
        // A snapshot of the settings, so setters called while this connection runs leave its reply
        // unchanged.
        Settings settings;
        {
            std::lock_guard lock(mutex_);
            settings = settings_;
        }
        Exchange exchange;
        // A frame that fails to arrive, or a body that is not a CSendData, ends the connection
        // with nothing recorded.
        if (!RecvFrame(socket, exchange.header, exchange.body))
            return;
        exchange.request = std::shared_ptr<CSendData>(ObjectCast<CSendData>(
            UnpackFrameBody(exchange.body, exchange.header.Compressed)));
        if (!exchange.request)
            return;
        if (exchange.request->Command == RequestCommand::UploadFile) {
            if (settings.uploadAcknowledgement == 1) {
                const QString path = dir_.filePath(QStringLiteral("upload.bin"));
                // Acknowledgement 1 means the upload is taken: the file is received into the
                // temporary directory with a limit of 64 << 20, that is 67108864 bytes, and
                // whatever arrived is read back.
                exchange.uploadWhole = ReceiveUploadedFile(socket, path, 64 << 20);
                QFile file(path);
                if (file.open(QIODevice::ReadOnly))
                    exchange.uploaded = file.readAll();
            } else {
                // Any other value is sent as an int32 and no file is received, so the client sees
                // its upload refused; the reply below still follows.
                socket.SendInt32(settings.uploadAcknowledgement);
            }
        } else if (exchange.request->Command == RequestCommand::DownloadFile) {
            const QString path = dir_.filePath(QStringLiteral("download.bin"));
            // The file left by an earlier connection is removed first, so empty download content
            // leaves no file for SendFileForDownload to find.
            QFile::remove(path);
            if (!settings.downloadContent.isEmpty()) {
                QFile file(path);
                file.open(QIODevice::WriteOnly);
                file.write(settings.downloadContent);
            }
            SendFileForDownload(socket, path);
        }
        {
            std::lock_guard lock(mutex_);
            // Recorded before the hold, so a test can inspect the request while its reply is still
            // held back.
            exchanges_.push_back(exchange);
        }
        waitWhileHeld(false);
        switch (settings.reply) {
        case Reply::Answer: {
            const CGetData answer = settings.handler(*exchange.request);
            SendFrame(socket, PackFrameBody(ObjectToBytes(&answer), 1));
            break;
        }
        case Reply::Never:
            waitWhileHeld(true);
            break;
        case Reply::HalfBody: {
            const CGetData answer = settings.handler(*exchange.request);
            const QByteArray bytes = ObjectToBytes(&answer);
            // The header announces the whole body, for example 120 bytes, but only bytes.size() /
            // 2, here 60, are sent, so the client waits for bytes that arrive only if the server
            // ends.
            socket.SendAll(EncodeFrameHeader(FrameHeader{qint32(bytes.size()), 0}));
            socket.SendAll(bytes.left(bytes.size() / 2));
            waitWhileHeld(true);
            break;
        }
        case Reply::ZeroLength:
            // A header that announces 0 bytes, with nothing sent after it; the connection then
            // returns.
            socket.SendAll(EncodeFrameHeader(FrameHeader{0, 0}));
            break;
        case Reply::Garbage:
            SendFrame(socket, FrameBody{QByteArray("\x00\x00\x01\x00garbage", 11), 1});
            break;
        case Reply::WrongRecord:
            // Echoes the received request as an uncompressed body, so the client gets a
            // well-formed frame whose record is a CSendData and not a CGetData.
            SendFrame(socket, PackFrameBody(ObjectToBytes(exchange.request.get()), 0));
            break;
        }
    }

    struct Settings {
        // By default every request is answered with Status 1 and all other fields at their
        // defaults.
        std::function<CGetData(const CSendData &)> handler = [](const CSendData &) {
            CGetData reply;
            reply.Status = 1;
            return reply;
        };
        Reply reply = Reply::Answer;
        // 1 makes uploads be received; any other value is sent back as the acknowledgement.
        qint32 uploadAcknowledgement = 1;
        QByteArray downloadContent;
    };

    int listener_ = -1;
    quint16 port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable gate_;
    bool stopping_ = false;
    bool held_ = false;
    Settings settings_;
    std::vector<Exchange> exchanges_;
    std::atomic<int> connections_{0};
    std::atomic<int> waiting_{0};
    // Holds upload.bin and download.bin for the server's lifetime; each connection overwrites
    // them.
    QTemporaryDir dir_;
};
