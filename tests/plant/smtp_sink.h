// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace tavro::testing {

// A server on a loopback port that holds its port from the start, so that its URL can be
// configured before it runs; until start() a connection to it is refused, as by a server that
// is down. Each connection is one session on a thread of its own, side by side with the others,
// as a server that takes several connections of one client at once.
class LoopbackServer {
public:
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;
    bool start();
    void stop();  // for good
    std::uint16_t port() const { return port_; }

protected:
    LoopbackServer();
    // A derived server calls stop() in its own destructor, before its session goes away.
    virtual ~LoopbackServer();
    virtual void session(int fd) = 0;
    std::atomic<bool> stopping_{false};

private:
    struct Session {
        std::thread thread;
        std::atomic<bool> ended{false};
    };
    void serve();
    std::uint16_t port_ = 0;
    int listener_ = -1;
    std::thread thread_;
    // On the server's thread only; those ended are joined at the next connection.
    std::list<Session> sessions_;
};

// An SMTP server on a loopback port that accepts every mail and records it. It can be stopped
// and started again on the same port, as a mail server that goes down and comes back, and made
// slow to answer the end of a mail's data, as a server that has stored the mail but hangs
// before it says so.
class SmtpSink : public LoopbackServer {
public:
    struct Mail {
        QString from;
        QStringList recipients;
        QByteArray data;
        std::chrono::steady_clock::time_point received;
        QString header(const char* name) const;  // the first such header, unfolded
        QString subject() const;  // decoded from its encoded word
        QString body() const;  // decoded from base64
    };

    SmtpSink() = default;
    ~SmtpSink() override;
    QString url() const;

    std::vector<Mail> mails() const;
    // Called on the sink's thread for every mail received.
    void onMail(std::function<void(const Mail&)> callback) { callback_ = std::move(callback); }
    // From now on the sink records each mail when its data ends but answers it only after this
    // time; a mail already waiting takes the new time, so zero releases it at once.
    void answerDataAfter(std::chrono::milliseconds delay) { answerDelayMs_ = delay.count(); }
    // Mails the sink has answered with its 250.
    int answered() const { return answered_; }

private:
    void session(int fd) override;
    mutable std::mutex mutex_;
    std::vector<Mail> mails_;
    std::function<void(const Mail&)> callback_;
    std::atomic<std::int64_t> answerDelayMs_{0};
    std::atomic<int> answered_{0};
};

// An HTTP server on a loopback port that answers every request with a fixed status and records
// its headers and body: the SMS gateway of the tests.
class HttpSink : public LoopbackServer {
public:
    struct Request {
        QByteArray head;
        QByteArray body;
        int status = 0;  // what the sink answered
        QString header(const char* name) const;
    };

    explicit HttpSink(int status = 200) : status_(status) {}
    ~HttpSink() override;
    void answer(int status) { status_ = status; }
    // From now on it keeps the body of each Idempotency-Key it is sent, whatever it answers, and
    // answers 422 to a request that brings a key it knows with another body, as a provider
    // following the idempotency-key draft does.
    void honourKeys() { honourKeys_ = true; }
    QString url() const;
    std::vector<Request> requests() const;

private:
    void session(int fd) override;
    std::atomic<int> status_;
    std::atomic<bool> honourKeys_{false};
    mutable std::mutex mutex_;
    std::vector<Request> requests_;
    std::map<QString, QByteArray> keyed_;
};

}  // namespace tavro::testing
