/*
 * Fetches one web page by HTTP over a non-blocking IPv4 socket. GetByHost splits the URL, resolves
 * the host, calls Connect and builds the GET text with the stored referrer, cookies and
 * forwarded-for value. SendAndReceive encodes that text in code page 936, sends it through sendAll
 * and feeds the reply into an HttpReplyReader through receiveReply. Every wait goes through
 * waitFor, which is bounded by the per-wait timeout and by one deadline for the whole exchange.
 * The socket is closed after each GET, so the cookie string and the referrer are all that one
 * request leaves for the next.
 */
#include "shell/http_socket_client.h"

#include "shell/http_reply_reader.h"

#include "platform/codepage.h"

#include <QStringList>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// How often a wait looks at the stop flag.
constexpr int StopCheckMs = 100;

qint64 nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The page text in the charset the reply names; the Chinese ANSI code page otherwise.
QString decodeBody(const QByteArray &body, const QByteArray &contentType)
{
    // The header is lower-cased first, so name and value match in any case: "text/html;
    // Charset=\"UTF-8\"" leaves "\"utf-8\"" after "charset=", which has no ';', loses its quotes
    // and selects UTF-8; any other charset, such as "gbk", falls through to code page 936.
    const QByteArray type = contentType.toLower();
    const qsizetype at = type.indexOf("charset=");
    if (at >= 0) {
        QByteArray charset = type.mid(at + 8);
        const qsizetype end = charset.indexOf(';');
        if (end >= 0)
            charset.truncate(end);
        charset = charset.trimmed();
        if (charset.startsWith('"') && charset.endsWith('"') && charset.size() >= 2)
            charset = charset.mid(1, charset.size() - 2);
        if (charset == "utf-8" || charset == "utf8")
            return QString::fromUtf8(body);
    }
    return platform::fromCodePage936(body);
}

// True for any C0 control character or DEL; CR and LF are among them, so text that passes cannot
// end a request or header line early.
bool hasControlCharacters(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

// Text that may stand in a request line: no blanks or control characters, and
// nothing code page 936 cannot carry.
bool isRequestSafe(const QString &text)
{
    return !hasControlCharacters(text) && !text.contains(QLatin1Char(' ')) && platform::fitsCodePage936(text);
}

} // namespace

CHttpSocketClient::CHttpSocketClient() = default;

CHttpSocketClient::~CHttpSocketClient()
{
    closeSocket();
}

bool CHttpSocketClient::stopped() const
{
    return stop_ && stop_->load();
}

void CHttpSocketClient::closeSocket()
{
    if (socket_ >= 0)
        ::close(socket_);
    socket_ = -1;
    connected_ = 0;
}

CHttpSocketClient::Wait CHttpSocketClient::waitFor(short events, int milliseconds)
{
    // A negative wait, as when the deadline has passed, is clamped to zero and ends with TimedOut
    // on the first pass.
    const qint64 until = nowMs() + qMax(0, milliseconds);
    for (;;) {
        if (stopped())
            return Wait::Stopped;
        const qint64 left = until - nowMs();
        if (left <= 0)
            return Wait::TimedOut;
        pollfd entry{socket_, events, 0};
        // Each poll lasts at most StopCheckMs, so a stop flag set during a long wait is seen
        // within one slice; a poll interrupted by a signal (EINTR) just loops.
        const int rc = ::poll(&entry, 1, int(qMin<qint64>(left, StopCheckMs)));
        if (rc > 0)
            return Wait::Ready; // errors and hang-ups show in the next call on the socket
        if (rc < 0 && errno != EINTR)
            return Wait::Failed;
    }
}

bool CHttpSocketClient::Connect(const QString &address, const QString &port)
{
    closeSocket();
    bool portOk = false;
    const uint portNumber = port.toUInt(&portOk);
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    // The port must be a decimal from 1 to 65535 and the address a dotted IPv4 text; no name
    // lookup is done here.
    if (!portOk || portNumber == 0 || portNumber > 65535
        || ::inet_pton(AF_INET, address.toLatin1().constData(), &peer.sin_addr) != 1)
        return false;
    peer.sin_port = htons(quint16(portNumber));

    // Non-blocking, so connect returns at once and the time limit comes from waitFor rather than
    // from the system's own connect timeout.
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket_ < 0)
        return false;
    if (::connect(socket_, reinterpret_cast<const sockaddr *>(&peer), sizeof peer) != 0) {
        if (errno != EINPROGRESS || waitFor(POLLOUT, timeout_) != Wait::Ready) {
            closeSocket();
            return false;
        }
        // A writable socket only means the attempt has finished; SO_ERROR tells whether it
        // succeeded, so a refused connection fails here.
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(socket_, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
            closeSocket();
            return false;
        }
    }
    connected_ = 1;
    return true;
}

bool CHttpSocketClient::sendAll(const QByteArray &bytes, qint64 deadline)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(socket_, bytes.constData() + sent, size_t(bytes.size() - sent),
                                 MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return false;
        // Each wait is the shorter of the per-wait timeout and what is left of the exchange; a
        // full send buffer waits for POLLOUT instead of spinning.
        const int wait = int(qMin<qint64>(timeout_, deadline - nowMs()));
        if (waitFor(POLLOUT, wait) != Wait::Ready)
            return false;
    }
    return true;
}

bool CHttpSocketClient::receiveReply(HttpReplyReader &reader, qint64 deadline)
{
    char chunk[16384];
    for (;;) {
        const int wait = int(qMin<qint64>(timeout_, deadline - nowMs()));
        switch (waitFor(POLLIN, wait)) {
        case Wait::Ready:
            break;
        case Wait::TimedOut:
            // A reply that runs to the close may also end with a silent peer; the
            // exchange deadline is no such end.
            if (nowMs() >= deadline)
                return false;
            // Example: with a 15 s timeout and 40 s left, 15 s of silence lands here; finish()
            // accepts a body that runs to the close and rejects one still short of its
            // Content-Length or last chunk.
            return reader.finish() == HttpReplyReader::State::Complete;
        case Wait::Stopped:
        case Wait::Failed:
            return false;
        }
        const ssize_t n = ::recv(socket_, chunk, sizeof chunk, 0);
        // A wake-up with nothing to read gives EAGAIN or EINTR and goes back to waiting; any other
        // error ends the exchange.
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                continue;
            return false;
        }
        // Zero bytes means the peer closed, which ends a reply framed by the close. TooLarge
        // counts as a finished exchange; the caller drops that page.
        const HttpReplyReader::State state =
            n == 0 ? reader.finish() : reader.feed(chunk, qsizetype(n));
        if (state != HttpReplyReader::State::Incomplete)
            return state == HttpReplyReader::State::Complete
                || state == HttpReplyReader::State::TooLarge;
    }
}

bool CHttpSocketClient::SendAndReceive(const QString &request, QString &reply)
{
    reply.clear();
    if (!connected_ || socket_ < 0)
        return false;
    // The request goes in code page 936; one with a character that code page
    // lacks is not sent at all (its "?" would ask for another page, or start a
    // query).
    if (!platform::fitsCodePage936(request))
        return false;
    // One deadline covers sending and receiving, so a peer that trickles bytes just inside each
    // per-wait timeout is still cut off at TotalTimeout.
    const qint64 deadline = nowMs() + totalTimeout_;
    if (!sendAll(platform::toCodePage936(request), deadline))
        return false;

    HttpReplyReader reader;
    const bool received = receiveReply(reader, deadline);
    // Status, chunking and length are taken even from a failed or cut-off reply, so the getters
    // describe the last attempt; a missing Content-Length reads as 0.
    status_ = reader.statusCode();
    chunked_ = reader.isChunked() ? 1 : 0;
    bodyLength_ = int(qMax<qint64>(reader.contentLength(), 0));
    if (!received)
        return false;
    if (reader.state() == HttpReplyReader::State::TooLarge)
        return true; // a page beyond the buffer is dropped, not an error
    // Cookies are stored only from a Complete reply, since a TooLarge one has already returned.
    StoreCookies(platform::fromCodePage936(reader.headerBlock()));
    reply = decodeBody(reader.body(), reader.headerValue("Content-Type")).trimmed();
    return true;
}

void CHttpSocketClient::StoreCookies(const QString &headers)
{
    // Lines match case-insensitively and are cut at their first ';', so "Set-Cookie: sid=7;
    // Path=/" keeps only "sid=7".
    static const QString marker = QStringLiteral("set-cookie:");
    for (const QString &rawLine : headers.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (!line.startsWith(marker, Qt::CaseInsensitive))
            continue;
        QString cookie = line.mid(marker.size()).trimmed();
        const qsizetype semicolon = cookie.indexOf(QLatin1Char(';'));
        if (semicolon >= 0)
            cookie.truncate(semicolon);
        cookie = cookie.trimmed();
        // equals <= 0 rejects a cookie with no '=' or with an empty name such as "=x".
        const qsizetype equals = cookie.indexOf(QLatin1Char('='));
        // A cookie that cannot go back in code page 936 is not kept: it would
        // keep every later request from being sent.
        if (equals <= 0 || hasControlCharacters(cookie) || !platform::fitsCodePage936(cookie))
            continue;
        const QString name = cookie.left(equals).trimmed();

        // The string is rebuilt each time: with cookies_ "a=1;b=2;" and a new "a=3", the entry
        // named "a" is replaced, giving "a=3;b=2;"; a new name goes at the end, and the result
        // always ends in ';'.
        QStringList stored = cookies_.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        bool replaced = false;
        for (QString &entry : stored) {
            if (entry.section(QLatin1Char('='), 0, 0).trimmed() == name) {
                entry = cookie;
                replaced = true;
            }
        }
        if (!replaced)
            stored.append(cookie);
        cookies_.clear();
        for (const QString &entry : stored)
            cookies_ += entry.trimmed() + QLatin1Char(';');
    }
}

bool CHttpSocketClient::GetByHost(const QString &url, QString &reply)
{
    QString rest = url.trimmed();
    if (rest.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        rest.remove(0, 7);
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    const QString host = slash < 0 ? rest : rest.left(slash);
    const QString path = slash < 0 ? QStringLiteral("/") : rest.mid(slash);
    if (host.isEmpty() || !isRequestSafe(host) || !isRequestSafe(path)) {
        reply.clear();
        return false;
    }
    host_ = host;

    // "name:port"; the default HTTP port otherwise.
    QString name = host;
    QString port = QStringLiteral("80");
    const qsizetype colon = host.lastIndexOf(QLatin1Char(':'));
    if (colon > 0) {
        name = host.left(colon);
        port = host.mid(colon + 1);
    }

    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    // Only IPv4 is asked for, and only the first address found is tried.
    if (::getaddrinfo(name.toUtf8().constData(), nullptr, &hints, &found) != 0 || !found)
        return false;
    char address[INET_ADDRSTRLEN] = {};
    const auto *first = reinterpret_cast<const sockaddr_in *>(found->ai_addr);
    ::inet_ntop(AF_INET, &first->sin_addr, address, sizeof address);
    ::freeaddrinfo(found);

    if (stopped() || !Connect(QString::fromLatin1(address), port)) {
        reply.clear();
        return false;
    }

    QString request = QStringLiteral("GET ") + path + QStringLiteral(" HTTP/1.1\r\n")
        + QStringLiteral("Accept: text/html, application/xml;q=0.9, application/xhtml+xml, */*\r\n")
        + QStringLiteral("Accept-Language: zh-cn\r\n")
        + QStringLiteral("User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.2; );\r\n")
        + QStringLiteral("Host: ") + host + QStringLiteral("\r\n")
        + QStringLiteral("Connection: Keep-Alive\r\n");
    if (!forwardedFor_.isEmpty())
        request += QStringLiteral("X-Forwarded-For: ") + forwardedFor_ + QStringLiteral("\r\n");
    if (!referrer_.isEmpty())
        request += QStringLiteral("Referer: ") + referrer_ + QStringLiteral("\r\n");
    if (!cookies_.isEmpty())
        request += QStringLiteral("Cookie: ") + cookies_ + QStringLiteral("\r\n");
    request += QStringLiteral("\r\n");

    // The socket is closed whether or not the exchange worked, so each GET opens a fresh
    // connection despite the Keep-Alive header.
    const bool exchanged = SendAndReceive(request, reply);
    closeSocket();
    // An error page is no page.
    if (!exchanged || status_ < 200 || status_ > 299) {
        reply.clear();
        return false;
    }
    // Only a 2xx page becomes the referrer of the next request, stored exactly as it was passed,
    // untrimmed.
    referrer_ = url;
    return true;
}
