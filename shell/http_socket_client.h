#pragma once

#include <QString>

#include <atomic>
#include <memory>

class HttpReplyReader;

// A small HTTP/1.1 client on plain sockets for the status bar's news page. Every GET
// resolves the host, connects, sends one request, reads the reply to its end by the
// reply's own framing and closes. Cookies and the last URL (as referrer) carry over to
// the next request of the same object.
//
// Every call blocks its thread, but never without bound: each wait for the network
// lasts at most Timeout(), a whole exchange at most TotalTimeout(), and a stop flag
// set from another thread ends any wait within a tenth of a second. One object serves
// one thread.
class CHttpSocketClient {
public:
    static constexpr int DefaultTimeout = 15000;
    static constexpr int DefaultTotalTimeout = 60000;

    CHttpSocketClient();
    ~CHttpSocketClient();

    CHttpSocketClient(const CHttpSocketClient &) = delete;
    CHttpSocketClient &operator=(const CHttpSocketClient &) = delete;

    // GET of "host[:port]/path?query" (a leading "http://" is allowed). On success the
    // reply text is the page: the body without headers, chunk framing undone, decoded
    // from the charset the reply names (UTF-8) or else the Chinese ANSI code page, and
    // trimmed. A host that does not resolve gives false and leaves the reply text as it
    // was; every other failure (no connection, no complete reply, a status other than
    // 2xx) gives false and an empty reply text. A page longer than 2 MB gives true and
    // an empty text.
    bool GetByHost(const QString &url, QString &reply);

    // Connects to a dotted IPv4 address and a decimal port.
    bool Connect(const QString &address, const QString &port);
    // Sends the request on the connected socket and reads the whole reply; the reply
    // text is the page as for GetByHost. False when not connected, on a failed send,
    // or when no complete reply arrived; false, sending nothing, for a request
    // with a character code page 936 lacks.
    bool SendAndReceive(const QString &request, QString &reply);
    // Merges every "Set-Cookie:" line of a header block into the cookies, one per name,
    // the newer value replacing the older.
    void StoreCookies(const QString &headers);

    int Timeout() const { return timeout_; }
    void SetTimeout(int milliseconds) { timeout_ = milliseconds; }
    int TotalTimeout() const { return totalTimeout_; }
    void SetTotalTimeout(int milliseconds) { totalTimeout_ = milliseconds; }
    // A flag that another thread sets to make every wait of this client end at once.
    void SetStopFlag(std::shared_ptr<const std::atomic<bool>> stop) { stop_ = std::move(stop); }

    QString Cookies() const { return cookies_; }
    QString Referrer() const { return referrer_; }
    QString ForwardedFor() const { return forwardedFor_; }
    void SetForwardedFor(const QString &value) { forwardedFor_ = value; }
    QString Host() const { return host_; }
    bool IsConnected() const { return connected_ != 0; }
    // Framing and status of the last reply.
    int BodyLength() const { return bodyLength_; }
    bool IsChunked() const { return chunked_ != 0; }
    int StatusCode() const { return status_; }

private:
    enum class Wait { Ready, TimedOut, Stopped, Failed };

    bool stopped() const;
    Wait waitFor(short events, int milliseconds);
    bool sendAll(const QByteArray &bytes, qint64 deadline);
    bool receiveReply(HttpReplyReader &reader, qint64 deadline);
    void closeSocket();

    QString cookies_;
    QString referrer_;
    int timeout_ = DefaultTimeout;
    int socket_ = -1;
    int connected_ = 0;
    QString host_;
    QString forwardedFor_;
    int bodyLength_ = 0;
    int chunked_ = 0;
    int status_ = 0;
    int totalTimeout_ = DefaultTotalTimeout;
    std::shared_ptr<const std::atomic<bool>> stop_;
};
