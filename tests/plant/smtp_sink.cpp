// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "tests/plant/smtp_sink.h"

#include "tests/plant/loopback.h"

#include <QList>
#include <QRegularExpression>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tavro::testing {

namespace {

// Reads one CR LF line; false when the peer is gone or the sink stops.
bool readLine(int fd, QByteArray& buffer, QByteArray& line, const std::atomic<bool>& stopping)
{
    // The buffer belongs to the caller and keeps whatever followed the line, so a chunk with two
    // lines in it serves two calls with one recv().
    while (true) {
        const qsizetype end = buffer.indexOf("\r\n");
        if (end >= 0) {
            line = buffer.left(end);
            buffer.remove(0, end + 2);
            return true;
        }
        pollfd p{fd, POLLIN, 0};
        // The wait is cut into steps of 100 ms so that a silent client cannot keep the sink from
        // stopping.
        const int ready = ::poll(&p, 1, 100);
        if (stopping)
            return false;
        if (ready <= 0)
            continue;
        char chunk[4096];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return false;
        buffer.append(chunk, n);
    }
}

// MSG_NOSIGNAL keeps a client that has gone from killing the test process with SIGPIPE. The result
// is dropped because the next readLine() notices the lost peer.
void send(int fd, const QByteArray& text)
{
    (void)!::send(fd, text.constData(), static_cast<size_t>(text.size()), MSG_NOSIGNAL);
}

// Looks no further than the first empty line, ignoring the case of the name. Continuation lines
// are trimmed and joined without a blank, so "X: one" followed by " two" gives "onetwo". A header
// that is absent gives an empty string.
QString headerOf(const QByteArray& head, const char* name)
{
    const QByteArray wanted = QByteArray(name).toLower() + ":";
    QString value;
    bool inside = false;
    for (const QByteArray& line : head.split('\n')) {
        const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
        if (l.isEmpty())
            break;
        if (inside && (l.startsWith(' ') || l.startsWith('\t'))) {
            value += QString::fromUtf8(l.trimmed());
            continue;
        }
        if (inside)
            break;
        if (l.toLower().startsWith(wanted)) {
            value = QString::fromUtf8(l.mid(wanted.size()).trimmed());
            inside = true;
        }
    }
    return value;
}

// Accepts one connection at a time until stopped; false from accept means stop.
int acceptOne(int listener, const std::atomic<bool>& stopping)
{
    while (!stopping) {
        pollfd p{listener, POLLIN, 0};
        if (::poll(&p, 1, 100) > 0)
            return ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    }
    return -1;
}

}  // namespace

QString SmtpSink::Mail::header(const char* name) const { return headerOf(data, name); }

QString SmtpSink::Mail::subject() const
{
    // Folded into encoded words, each of whole characters; the blanks between them are dropped.
    static const QRegularExpression word(QStringLiteral("=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]*)\\?="));
    const QString raw = header("Subject");
    QString decoded;
    for (auto m = word.globalMatch(raw); m.hasNext();)
        decoded += QString::fromUtf8(QByteArray::fromBase64(m.next().captured(1).toLatin1()));
    // A subject without encoded words decodes to nothing and is returned as it stands.
    return decoded.isEmpty() ? raw : decoded;
}

QString SmtpSink::Mail::body() const
{
    const qsizetype start = data.indexOf("\r\n\r\n");
    // The 4 skips the blank line itself; fromBase64() passes over the line breaks within the
    // encoded text.
    return start < 0 ? QString() : QString::fromUtf8(QByteArray::fromBase64(data.mid(start + 4)));
}

LoopbackServer::LoopbackServer() { listener_ = bindLoopback(&port_); }
LoopbackServer::~LoopbackServer() { stop(); }

bool LoopbackServer::start()
{
    if (listener_ < 0 || thread_.joinable() || ::listen(listener_, 64) != 0)
        return false;
    stopping_ = false;
    // The port is listening before the thread exists, so a client may connect as soon as start()
    // returns and waits in the backlog until serve() accepts it.
    thread_ = std::thread([this] { serve(); });
    return true;
}

void LoopbackServer::stop()
{
    // The thread is joined before the listener is closed, so acceptOne() never polls a closed
    // descriptor. A second call finds nothing to do.
    if (thread_.joinable()) {
        stopping_ = true;
        thread_.join();
    }
    if (listener_ >= 0)
        ::close(listener_);
    listener_ = -1;
}

void LoopbackServer::serve()
{
    while (!stopping_) {
        const int fd = acceptOne(listener_, stopping_);
        if (fd < 0)
            continue;
        // Only sessions that have set ended are joined here, so a slow one does not hold up the
        // next connection.
        sessions_.remove_if([](Session& s) {
            if (!s.ended)
                return false;
            s.thread.join();
            return true;
        });
        // A list leaves its elements in place when others come and go, which the reference
        // captured by the session's thread relies on.
        Session& s = sessions_.emplace_back();
        s.thread = std::thread([this, fd, &s] {
            session(fd);
            ::close(fd);
            // Set last, after the descriptor is closed, since serve() may from now on join this
            // thread and remove its entry.
            s.ended = true;
        });
    }
    for (Session& s : sessions_)
        s.thread.join();
    sessions_.clear();
}

SmtpSink::~SmtpSink() { stop(); }

QString SmtpSink::url() const { return QStringLiteral("smtp://127.0.0.1:%1").arg(port()); }

std::vector<SmtpSink::Mail> SmtpSink::mails() const
{
    // The copy is made under the lock, so a test can walk through it while sessions add more
    // mails.
    std::lock_guard lock(mutex_);
    return mails_;
}

void SmtpSink::session(int fd)
{
    QByteArray buffer, line;
    Mail mail;
    send(fd, "220 sink ESMTP\r\n");
    while (readLine(fd, buffer, line, stopping_)) {
        const QByteArray verb = line.left(4).toUpper();
        if (verb == "EHLO" || verb == "HELO") {
            send(fd, "250 sink\r\n");
        } else if (verb == "MAIL") {
            // Starts afresh, so that a second mail on the same connection does not inherit the
            // recipients of the first.
            mail = Mail{};
            // Keeps everything after the colon, angle brackets and parameters included: "MAIL
            // FROM:<x> SIZE=9" gives "<x> SIZE=9".
            mail.from = QString::fromUtf8(line.mid(line.indexOf(':') + 1).trimmed());
            send(fd, "250 OK\r\n");
        } else if (verb == "RCPT") {
            mail.recipients << QString::fromUtf8(line.mid(line.indexOf(':') + 1).trimmed());
            send(fd, "250 OK\r\n");
        } else if (verb == "DATA") {
            send(fd, "354 go on\r\n");
            QByteArray data;
            bool ended = false;
            while (!ended && readLine(fd, buffer, line, stopping_)) {
                // A single dot ends the data. Clients double a dot at the start of a line, so
                // "..x" is stored as ".x".
                ended = line == ".";
                if (!ended)
                    data += (line.startsWith("..") ? line.mid(1) : line) + "\r\n";
            }
            // A client that went before the end of its data sent no mail, as with a real server.
            if (!ended)
                return;
            mail.data = data;
            mail.received = std::chrono::steady_clock::now();
            {
                std::lock_guard lock(mutex_);
                mails_.push_back(mail);
            }
            // Called without the lock, so that the callback may itself call mails(), which already
            // holds this mail. The client has no answer yet at this point.
            if (callback_)
                callback_(mail);
            // The deadline is worked out anew every 10 ms, which is how a changed delay reaches a
            // mail already waiting. It counts from received, so time spent in the callback is part
            // of it.
            while (!stopping_ &&
                   std::chrono::steady_clock::now() < mail.received + std::chrono::milliseconds(answerDelayMs_.load()))
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            send(fd, "250 queued\r\n");
            // Raised after the send, so a client may have its 250 a moment before answered() shows
            // it.
            ++answered_;
        } else if (verb == "QUIT") {
            send(fd, "221 bye\r\n");
            return;
        } else if (verb == "RSET" || verb == "NOOP") {
            send(fd, "250 OK\r\n");
        } else {
            send(fd, "502 not here\r\n");
        }
    }
}

// Skips the request line, which is not a header.
QString HttpSink::Request::header(const char* name) const { return headerOf(head.mid(head.indexOf('\n') + 1), name); }

HttpSink::~HttpSink() { stop(); }

QString HttpSink::url() const { return QStringLiteral("http://127.0.0.1:%1/sms").arg(port()); }

std::vector<HttpSink::Request> HttpSink::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

void HttpSink::session(int fd)
{
    QByteArray buffer, line, head;
    qsizetype length = 0;
    while (readLine(fd, buffer, line, stopping_) && !line.isEmpty()) {
        head += line + "\r\n";
        // 15 is the length of "content-length:". Without this header the length stays 0 and the
        // body is recorded as empty.
        if (line.toLower().startsWith("content-length:"))
            length = line.mid(15).trimmed().toLongLong();
    }
    // The buffer may already hold the start of the body, received together with the headers.
    while (buffer.size() < length && !stopping_) {
        char chunk[4096];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            break;
        buffer.append(chunk, n);
    }
    int status = status_;
    {
        std::lock_guard lock(mutex_);
        Request request{head, buffer.left(length)};
        const QString key = request.header("Idempotency-Key");
        // The first body stays the one remembered for a key: after "a", a request with "b" gets
        // 422, and "a" again gets the usual status.
        if (honourKeys_ && !key.isEmpty()) {
            const auto known = keyed_.find(key);
            if (known == keyed_.end())
                keyed_.emplace(key, request.body);
            else if (known->second != request.body)
                status = 422;
        }
        request.status = status;
        // Recorded before the answer goes out, so a client that has its answer can count on
        // finding the request in requests().
        requests_.push_back(request);
    }
    send(fd, "HTTP/1.1 " + QByteArray::number(status) + " Done\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
}

}  // namespace tavro::testing
