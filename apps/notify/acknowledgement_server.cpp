// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/notify/acknowledgement_server.h"

#include "apps/notify/notify_logging.h"
#include "src/shared/thread_name.h"
#include "apps/notify/mail_message.h"
#include "apps/notify/reply_lockout.h"
#include "src/shared/failure.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QUrlQuery>

#include <microhttpd.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <thread>
#include <unordered_set>

namespace tavro::notify {

namespace {

using Result = EscalationStore::Acknowledgement::Result;
// Connections are cut on the system's monotonic clock, as libmicrohttpd times them out: they are
// sockets waiting in real time, whatever timeline the gateway's clock gives.
using Steady = std::chrono::steady_clock;

// The words are what a caller of the reply address reads in the JSON answer. The switch has no
// default, so any value it does not name also ends as "unknown".
QString resultWord(Result r)
{
    switch (r) {
    case Result::Acknowledged: return QStringLiteral("acknowledged");
    case Result::AlreadyAcknowledged: return QStringLiteral("already acknowledged");
    case Result::Used: return QStringLiteral("used");
    case Result::Expired: return QStringLiteral("expired");
    case Result::Unknown: break;
    }
    return QStringLiteral("unknown");
}

// A notification that was acknowledged before still answers 200, so a repeated reply is no error
// to its sender. Used and expired codes give 410, unknown ones 404.
unsigned statusOf(Result r)
{
    switch (r) {
    case Result::Acknowledged:
    case Result::AlreadyAcknowledged: return MHD_HTTP_OK;
    case Result::Used:
    case Result::Expired: return MHD_HTTP_GONE;
    case Result::Unknown: break;
    }
    return MHD_HTTP_NOT_FOUND;
}

// What a handler answers: status, type, body and the headers beyond the common ones.
struct Answer {
    unsigned status = MHD_HTTP_OK;
    QByteArray type;
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;
};

// Escapes the title but inserts the body as HTML, so callers must escape what they put into it.
// Both go in with one arg() call: a "%1" inside a subject is then left alone instead of being
// replaced.
Answer page(const QString& title, const QString& body, unsigned status)
{
    const QString html = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
                                        "<meta name=\"viewport\" content=\"width=device-width\">"
                                        "<title>%1</title></head><body><h1>%1</h1>%2</body></html>\n")
                             .arg(title.toHtmlEscaped(), body);
    Answer a{status, QByteArrayLiteral("text/html; charset=utf-8"), html.toUtf8(), {}};
    // The page loads nothing and may not be framed: a page of another site cannot lay it under
    // a decoy to have the button pressed. Its one form posts back to the page itself.
    a.headers << std::pair{QByteArrayLiteral("Content-Security-Policy"),
                           QByteArrayLiteral("default-src 'none'; form-action 'self'; frame-ancestors 'none'; "
                                             "base-uri 'none'")}
              << std::pair{QByteArrayLiteral("X-Frame-Options"), QByteArrayLiteral("DENY")};
    return a;
}

Answer plain(unsigned status, const QByteArray& text)
{
    return Answer{status, QByteArrayLiteral("text/plain; charset=utf-8"), text + '\n', {}};
}

Answer json(unsigned status, const QString& result)
{
    return Answer{status, QByteArrayLiteral("application/json"),
                  QJsonDocument(QJsonObject{{QStringLiteral("result"), result}}).toJson(QJsonDocument::Compact), {}};
}

// The notification's subject as the page shows it: its own direction, so that nothing in it
// turns the text after it around.
QString shownSubject(const QString& subject)
{
    return QStringLiteral("<p><bdi>%1</bdi></p>").arg(withoutDirectionControls(subject).toHtmlEscaped());
}

// Serves the GET and the POST of a link. With confirming set, Acknowledged means that the link can
// still be used, and the page offers the button; without it the acknowledgement has just been
// made.
Answer answerPage(const EscalationStore::Acknowledgement& a, bool confirming)
{
    const QString what = a.subject.isEmpty() ? QString() : shownSubject(a.subject);
    // Built for every result, but shown only where somebody has acknowledged.
    const QString who = QStringLiteral("<p>Acknowledged by <bdi>%1</bdi> at %2.</p>")
                            .arg(withoutDirectionControls(a.by).toHtmlEscaped(), isoUtc(a.atMs));
    switch (a.result) {
    case Result::Acknowledged:
        if (confirming)
            return page(QStringLiteral("Acknowledge this notification?"),
                        what +
                            QStringLiteral("<form method=\"post\"><button type=\"submit\">Acknowledge</button></form>"),
                        MHD_HTTP_OK);
        return page(QStringLiteral("Acknowledged"), what + who, MHD_HTTP_OK);
    case Result::AlreadyAcknowledged: return page(QStringLiteral("Already acknowledged"), what + who, MHD_HTTP_OK);
    case Result::Used:
        // A link used already says who acknowledged, as a later recipient's does.
        return page(QStringLiteral("This link was used already"), what + (a.by.isEmpty() ? QString() : who),
                    MHD_HTTP_GONE);
    case Result::Expired: return page(QStringLiteral("This link has expired"), what, MHD_HTTP_GONE);
    case Result::Unknown: break;
    }
    return page(QStringLiteral("No such notification"), QString(), MHD_HTTP_NOT_FOUND);
}

bool sameSecret(const QByteArray& given, const QByteArray& expected)
{
    // Compared as their HMACs, so that the comparison takes the same time wherever they differ.
    const QByteArray key = QByteArrayLiteral("tavro-notify webhook");
    // Both digests have 32 bytes, so inputs of different lengths are compared alike. The key only
    // serves to form them and need not be secret.
    return QMessageAuthenticationCode::hash(given, key, QCryptographicHash::Sha256) ==
           QMessageAuthenticationCode::hash(expected, key, QCryptographicHash::Sha256);
}

// Throws before the daemon or its thread exists, so a wrong path ends the construction. The word
// in 'what' goes into the message, as "certificate" or "key".
QByteArray readPem(const QString& file, const char* what)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw Failure(FileNotFound,
                      QStringLiteral("the acknowledgement endpoint's %1 %2 cannot be read: %3")
                          .arg(QLatin1String(what), file, f.errorString()),
                      QStringLiteral("Tavro.Notify"));
    // libmicrohttpd takes it as a C string.
    return f.readAll() + '\0';
}

// One accepted connection: the instant by which its request must be in. A connection that
// sends its headers or body a byte at a time is cut then, however busy it keeps itself.
struct Connection {
    // Stays -1 when libmicrohttpd gives no descriptor; cutLate then passes the connection over.
    int fd = -1;
    Steady::time_point deadline;
    // Set once the socket is shut. The entry remains in the set until libmicrohttpd reports the
    // connection closed.
    bool cut = false;
};

// One request while it comes in.
struct Request {
    // The route is settled when the headers are in and decides what handle does once the body is
    // complete. Other is answered with 404.
    enum class Route { AckPage, AckPost, Reply, Other } route = Route::Other;
    QString token;
    QByteArray body;
};

}  // namespace

// The server's state and the work of its thread. The constructor of AcknowledgementServer fills in
// the store and the daemon, then starts the thread on run(). Requests are handled inside MHD_run
// on that thread, so the store, the lockout and the connection set need no lock; a change that
// touches them from another thread would. Only 'stopping' is shared with the thread that destroys
// the server, and is atomic for that.
struct AcknowledgementServer::Running {
    const AcknowledgementSettings settings;
    const Clock& clock;
    const Acknowledged acknowledged;
    // Kept as UTF-8 bytes for the comparison with the header; when it is empty, every reply is
    // refused.
    const QByteArray webhookToken;
    std::unique_ptr<EscalationStore> store;
    ReplyLockout lockout;
    MHD_Daemon* daemon = nullptr;
    // Owns the entries through plain pointers: notify() adds one when a connection starts, and
    // removes and deletes it when it closes.
    std::unordered_set<Connection*> connections;
    std::atomic<bool> stopping{false};
    std::thread thread;
    // The daemon's options point into these bytes, so they are kept beside it and not in the
    // constructor.
    QByteArray certificate, key;

    Running(const AcknowledgementSettings& s, const Clock& c, Acknowledged a)
        : settings(s), clock(c), acknowledged(std::move(a)), webhookToken(s.webhookToken.toUtf8()),
          lockout(s.replyMisses, s.lockoutSeconds, 3600)
    {
    }

    std::chrono::seconds requestTime() const { return std::chrono::seconds(settings.requestTimeoutSeconds); }

    // Called once per request, when its body is complete. Opening the link only looks the token
    // up; it takes the POST from the page's button to acknowledge.
    Answer handle(const Request& r, MHD_Connection* c)
    {
        switch (r.route) {
        case Request::Route::AckPage: return answerPage(store->lookUp(r.token), true);
        case Request::Route::AckPost: {
            const auto a = store->acknowledgeByToken(r.token);
            // Only a fresh acknowledgement is passed on; one that was already made, used or
            // expired changes the answer alone.
            if (a.result == Result::Acknowledged)
                acknowledged(a);
            return answerPage(a, false);
        }
        case Request::Route::Reply: return reply(r, c);
        case Request::Route::Other: break;
        }
        return plain(MHD_HTTP_NOT_FOUND, "not found");
    }

    // Takes the sender and the text from JSON or from a form, refuses a locked number, and
    // otherwise lets the store match the text. The outcome is reported to the lockout before the
    // answer goes out.
    Answer reply(const Request& r, MHD_Connection* c)
    {
        QString from, text;
        // A body that is not JSON gives a null document, which is no object, and is then read as a
        // form. A field that is missing or no string becomes an empty string.
        const QJsonDocument body = QJsonDocument::fromJson(r.body);
        if (body.isObject()) {
            from = body.object().value(QLatin1String("from")).toString();
            text = body.object().value(QLatin1String("text")).toString();
        } else {
            // Fully decoded, so that "from=%2B49" gives "+49".
            const QUrlQuery form(QString::fromUtf8(r.body));
            from = form.queryItemValue(QStringLiteral("from"), QUrl::FullyDecoded);
            text = form.queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded);
        }
        const QString number = digitsOf(from);
        // One instant serves both the test for a lock and the counting of a miss.
        const std::int64_t now = clock.nowMs();
        // Asked before the store, so a locked number cannot have a code tried, not even the right
        // one.
        if (const auto wait = lockout.locked(number, now)) {
            Answer a = json(MHD_HTTP_TOO_MANY_REQUESTS, QStringLiteral("locked"));
            a.headers << std::pair{QByteArrayLiteral("Retry-After"), QByteArray::number(qint64(*wait))};
            return a;
        }
        const auto a = store->acknowledgeByReply(from, text);
        // Only an unknown code is a miss. One that is used or expired did belong to a notification
        // and is reported to the lockout as a success.
        if (a.result == Result::Unknown) {
            if (const auto lock = lockout.missed(number, now)) {
                // The log names the client that posted the reply, not the phone number. The "?"
                // stays when the address is missing or of another family.
                const MHD_ConnectionInfo* peer = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
                char address[INET6_ADDRSTRLEN] = "?";
                if (peer && peer->client_addr && peer->client_addr->sa_family == AF_INET)
                    ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(peer->client_addr)->sin_addr, address,
                                sizeof address);
                else if (peer && peer->client_addr && peer->client_addr->sa_family == AF_INET6)
                    ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(peer->client_addr)->sin6_addr,
                                address, sizeof address);
                qCWarning(lcAcknowledgement).noquote() << QStringLiteral("replies from one phone number refused for %1 s after %2 "
                                       "wrong codes in a row (sent by %3)")
                            .arg(*lock)
                            .arg(settings.replyMisses)
                            .arg(QLatin1String(address));
            }
        } else {
            lockout.succeeded(number);
        }
        if (a.result == Result::Acknowledged)
            acknowledged(a);
        return json(statusOf(a.result), resultWord(a.result));
    }

    // Turns an Answer into a response and hands it to libmicrohttpd. Returning MHD_NO, as when no
    // response can be made, closes the connection without an answer.
    static MHD_Result queue(MHD_Connection* c, const Answer& a)
    {
        // The library must copy the body: the Answer is a temporary of the caller and is gone
        // before the bytes are sent. It is also why the const_cast changes nothing.
        MHD_Response* response =
            MHD_create_response_from_buffer(static_cast<size_t>(a.body.size()), const_cast<char*>(a.body.constData()),
                                            MHD_RESPMEM_MUST_COPY);
        if (!response)
            return MHD_NO;
        MHD_add_response_header(response, "Content-Type", a.type.constData());
        // The token is in the address: neither a cache nor the next page's Referer may keep it.
        MHD_add_response_header(response, "Cache-Control", "no-store");
        MHD_add_response_header(response, "Referrer-Policy", "no-referrer");
        MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
        for (const auto& [name, value] : a.headers)
            MHD_add_response_header(response, name.constData(), value.constData());
        const MHD_Result queued = MHD_queue_response(c, a.status, response);
        // Gives up this function's reference only; a queued response is held by the connection
        // until it is sent.
        MHD_destroy_response(response);
        return queued;
    }

    // Called when the headers are in (first), for each piece of the body, and once the body is
    // in (with nothing to upload).
    MHD_Result access(MHD_Connection* c, const char* url, const char* method, const char* upload, size_t* uploadSize,
                      void** context)
    {
        // Null marks the first call for a request. The object is hung on the context at once, so
        // completed() frees it even when the request is refused below.
        auto* request = static_cast<Request*>(*context);
        if (!request) {
            request = new Request;
            *context = request;
            const QByteArray path(url);
            const QByteArray verb(method);
            // The prefix has five characters, and after it one non-empty segment must follow:
            // "/ack/abc" gives the token "abc", while "/ack/" and "/ack/a/b" drop through to the
            // 405 below.
            if (path.startsWith("/ack/") && path.indexOf('/', 5) < 0 && path.size() > 5 &&
                (verb == "GET" || verb == "POST")) {
                request->route = verb == "GET" ? Request::Route::AckPage : Request::Route::AckPost;
                request->token = QString::fromUtf8(path.mid(5));
            } else if (path == "/sms/reply" && verb == "POST") {
                request->route = Request::Route::Reply;
            } else if (path.startsWith("/ack/") || path == "/sms/reply") {
                // For known addresses with the wrong method or shape. Any other path keeps the
                // route Other and gets its 404 from handle().
                return queue(c, plain(MHD_HTTP_METHOD_NOT_ALLOWED, "method not allowed"));
            }
            // Refused before the body is read: nobody without the bearer makes the gateway read
            // a byte of it, and nobody makes it wait for more than it would take.
            if (request->route == Request::Route::Reply) {
                const char* bearer = MHD_lookup_connection_value(c, MHD_HEADER_KIND, "Authorization");
                // The test for an empty token comes first: without it, a header of just "Bearer "
                // would equal the expected value when no token is set.
                if (webhookToken.isEmpty() ||
                    !sameSecret(QByteArray(bearer ? bearer : ""), QByteArrayLiteral("Bearer ") + webhookToken))
                    return queue(c, plain(MHD_HTTP_UNAUTHORIZED, "unauthorized"));
            }
            // Applies to all routes. A length that is no number is refused like one that is too
            // large; a request without the header goes on, and its body is counted piece by piece.
            if (const char* length = MHD_lookup_connection_value(c, MHD_HEADER_KIND, "Content-Length")) {
                bool number = false;
                const qulonglong size = QByteArray(length).trimmed().toULongLong(&number);
                if (!number || size > static_cast<qulonglong>(settings.bodyLimit))
                    return queue(c, plain(MHD_HTTP_CONTENT_TOO_LARGE, "request body too large"));
            }
            // Returning without an answer queued lets libmicrohttpd go on to the body.
            return MHD_YES;
        }
        if (*uploadSize > 0) {
            // A chunked body announces no size: once it passes the limit the connection is
            // closed, since no answer can be given in the middle of a body.
            if (request->body.size() + static_cast<qsizetype>(*uploadSize) > settings.bodyLimit)
                return MHD_NO;
            // Setting the size to zero tells libmicrohttpd that the whole piece was taken;
            // otherwise it would offer the rest again.
            request->body.append(upload, static_cast<qsizetype>(*uploadSize));
            *uploadSize = 0;
            return MHD_YES;
        }
        // Nothing left to upload means the request is complete. When handling it throws, the
        // details go to the log and the client gets a plain 503.
        try {
            return queue(c, handle(*request, c));
        } catch (const Failure& f) {
            qCWarning(lcAcknowledgement).noquote() << f.description();
        } catch (const std::exception& e) {
            qCWarning(lcAcknowledgement).noquote() << QString::fromUtf8(e.what());
        }
        return queue(c, plain(MHD_HTTP_SERVICE_UNAVAILABLE, "service unavailable"));
    }

    // Runs however the request ended, so the Request is released here and nowhere else.
    void completed(MHD_Connection* c, void** context)
    {
        delete static_cast<Request*>(*context);
        *context = nullptr;
        // A kept-alive connection has the same time again for its next request.
        const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
        // The library hands back the Connection that notify() stored. Without the new deadline a
        // connection kept open would be cut by the time of its first request.
        if (info && info->socket_context)
            static_cast<Connection*>(info->socket_context)->deadline = Steady::now() + requestTime();
    }

    void notify(MHD_Connection* c, void** socketContext, MHD_ConnectionNotificationCode code)
    {
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            auto* connection = new Connection;
            const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD);
            connection->fd = info ? info->connect_fd : -1;
            // Counted from the start of the connection and not from its first byte, so a client
            // that sends nothing is cut as well.
            connection->deadline = Steady::now() + requestTime();
            connections.insert(connection);
            *socketContext = connection;
            return;
        }
        // The connection is closing: its entry leaves the set before it is deleted, so cutLate
        // never meets a dangling pointer.
        auto* connection = static_cast<Connection*>(*socketContext);
        connections.erase(connection);
        delete connection;
        *socketContext = nullptr;
    }

    // Cuts the connections past their deadline: their socket is shut, and libmicrohttpd closes
    // them as a client that went away. On the server's thread, where no connection closes
    // meanwhile.
    void cutLate()
    {
        // With a request time of 10 seconds, a client that sends one byte a second never looks
        // idle to libmicrohttpd, but is cut here in the first pass after the tenth second.
        const auto now = Steady::now();
        for (Connection* connection : connections)
            if (!connection->cut && connection->deadline <= now && connection->fd >= 0) {
                // The library notices the shut socket only when it next runs, so the mark keeps a
                // later pass from shutting it again. Nothing is erased here, which would disturb
                // the loop; notify() does that.
                connection->cut = true;
                ::shutdown(connection->fd, SHUT_RDWR);
            }
    }

    // The server's loop: wait for the library's epoll descriptor, let the library work, cut late
    // connections, and look again whether to stop.
    void run()
    {
        const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon, MHD_DAEMON_INFO_EPOLL_FD);
        // poll() ignores a negative descriptor, so without one the loop goes on by its timeouts
        // alone.
        pollfd events{info ? info->epoll_fd : -1, POLLIN, 0};
        while (!stopping.load()) {
            // The longest wait, which bounds how late a stop or a passed deadline is noticed. If
            // the library needs attention in 50 ms, the wait is 50; if in 5000 ms or not at all,
            // it stays 200.
            int waitMs = 200;
            MHD_UNSIGNED_LONG_LONG due = 0;
            if (MHD_get_timeout(daemon, &due) == MHD_YES && due < static_cast<MHD_UNSIGNED_LONG_LONG>(waitMs))
                waitMs = static_cast<int>(due);
            ::poll(&events, 1, waitMs);
            // Accepts, reads and writes what is ready, and calls the callbacks below from within.
            MHD_run(daemon);
            cutLate();
        }
        // Stopped on the thread that ran it, so the callbacks for connections still open also come
        // here, while the set and the store exist.
        MHD_stop_daemon(daemon);
        daemon = nullptr;
    }
};

namespace {

using Running = AcknowledgementServer::Running;

MHD_Result onAccess(void* self, MHD_Connection* c, const char* url, const char* method, const char*,
                    const char* upload, size_t* uploadSize, void** context)
{
    try {
        // access() answers failures of the handlers itself; what arrives here was thrown earlier,
        // for example when memory runs out while a body is collected.
        return static_cast<Running*>(self)->access(c, url, method, upload, uploadSize, context);
    } catch (...) {
        // Nothing is thrown through the server's C code: the connection is closed instead.
        return MHD_NO;
    }
}

void onCompleted(void* self, MHD_Connection* c, void** context, MHD_RequestTerminationCode)
{
    static_cast<Running*>(self)->completed(c, context);
}

void onConnection(void* self, MHD_Connection* c, void** socketContext, MHD_ConnectionNotificationCode code)
{
    static_cast<Running*>(self)->notify(c, socketContext, code);
}

void onLog(void*, const char* format, va_list arguments)
{
    char line[512];
    // A message longer than 511 characters is cut, and the line still ends with a zero.
    std::vsnprintf(line, sizeof line, format, arguments);
    qCWarning(lcAcknowledgement).noquote() << QString::fromLocal8Bit(line).trimmed();
}

}  // namespace

// Opens the store, reads the address, loads the certificate, starts the daemon, and only then
// starts the thread. Everything that can be wrong in the settings throws before that last step, so
// no running thread is left behind by a failed construction.
AcknowledgementServer::AcknowledgementServer(const AcknowledgementSettings& settings, const OutboxSettings& outbox,
                                             const Clock& clock, Acknowledged acknowledged, int connections)
    : running_(std::make_unique<Running>(settings, clock, std::move(acknowledged)))
{
    Running& r = *running_;
    // Before the daemon listens, so that no request meets a missing store.
    r.store = openEscalationStore(outbox, clock);
    const auto failure = [](const QString& what) {
        return Failure(CannotCreateObject, what, QStringLiteral("Tavro.Notify"));
    };
    sockaddr_storage socketAddress{};
    unsigned flags = MHD_USE_EPOLL | MHD_USE_ERROR_LOG;
    // Means the IPv4 loopback address only. No name is looked up: any host that is neither
    // localhost nor a numeric address is refused below.
    const QByteArray host =
        settings.host == QLatin1String("localhost") ? QByteArrayLiteral("127.0.0.1") : settings.host.toLatin1();
    // Two views of the same zeroed storage; the form in which the address parses decides which one
    // is filled in.
    auto* in4 = reinterpret_cast<sockaddr_in*>(&socketAddress);
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&socketAddress);
    if (::inet_pton(AF_INET, host.constData(), &in4->sin_addr) == 1) {
        in4->sin_family = AF_INET;
        in4->sin_port = htons(static_cast<std::uint16_t>(settings.port));
    } else if (::inet_pton(AF_INET6, host.constData(), &in6->sin6_addr) == 1) {
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(static_cast<std::uint16_t>(settings.port));
        flags |= MHD_USE_IPv6;
    } else {
        throw failure(
            QStringLiteral("the acknowledgement endpoint listens on an IP address or localhost, not %1").arg(settings.host));
    }
    const bool tls = !settings.tlsCertificate.isEmpty();
    if (tls) {
        r.certificate = readPem(settings.tlsCertificate, "certificate");
        r.key = readPem(settings.tlsKey, "key");
        flags |= MHD_USE_TLS;
    }
    // The array is read up to the first MHD_OPTION_END. Without TLS the certificate's entry is
    // that end, and the key's is not reached; with TLS both count and the last entry ends it. The
    // connection limit is at least 1, even if the caller gives 0.
    MHD_OptionItem options[] = {
        // First, so that it has every message.
        {MHD_OPTION_EXTERNAL_LOGGER, reinterpret_cast<intptr_t>(&onLog), nullptr},
        {MHD_OPTION_SOCK_ADDR, 0, &socketAddress},
        {MHD_OPTION_CONNECTION_LIMIT, static_cast<intptr_t>(std::max(1, connections)), nullptr},
        {MHD_OPTION_PER_IP_CONNECTION_LIMIT, static_cast<intptr_t>(settings.connectionsPerClient), nullptr},
        {MHD_OPTION_CONNECTION_TIMEOUT, static_cast<intptr_t>(settings.idleTimeoutSeconds), nullptr},
        {MHD_OPTION_CONNECTION_MEMORY_LIMIT, static_cast<intptr_t>(settings.connectionMemory), nullptr},
        {MHD_OPTION_NOTIFY_COMPLETED, reinterpret_cast<intptr_t>(&onCompleted), &r},
        {MHD_OPTION_NOTIFY_CONNECTION, reinterpret_cast<intptr_t>(&onConnection), &r},
        {tls ? MHD_OPTION_HTTPS_MEM_CERT : MHD_OPTION_END, 0, r.certificate.data()},
        {tls ? MHD_OPTION_HTTPS_MEM_KEY : MHD_OPTION_END, 0, r.key.data()},
        {MHD_OPTION_END, 0, nullptr},
    };
    // The port argument is 0 because the socket address among the options carries the port. The
    // callbacks get the Running object as their first argument; it lives on the heap, so its
    // address holds.
    r.daemon = MHD_start_daemon(flags, 0, nullptr, nullptr, &onAccess, &r, MHD_OPTION_ARRAY, options, MHD_OPTION_END);
    // Start gives only a null pointer, whether the port is taken or the certificate is bad; the
    // library's own reason goes to the log through onLog.
    if (!r.daemon)
        throw failure(QStringLiteral("the acknowledgement endpoint cannot listen on %1:%2%3")
                          .arg(settings.host)
                          .arg(settings.port)
                          .arg(tls ? QStringLiteral(" with the certificate %1 and the key %2")
                                         .arg(settings.tlsCertificate, settings.tlsKey)
                                   : QString()));
    r.thread = std::thread([&r] {
        nameThisThread("notify-ack");
        r.run();
    });
}

AcknowledgementServer::~AcknowledgementServer()
{
    // The loop sees the flag after its current wait and work, then stops the daemon. The join has
    // to come before running_ is destroyed, since the thread uses it to the end, and destroying a
    // thread that was not joined would terminate the program.
    running_->stopping = true;
    running_->thread.join();
}

}  // namespace tavro::notify
