// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/hmi/broker_connection.h"

#include <QString>

#include <sqlite3.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tavro::bench {

// The request variable of machine F1, which no gateway is configured for: the floor's.
QString floorRequestVariable();

// The floor the gateway is measured against: our own minimal durable pipeline doing exactly the
// work a request needs and nothing more. Each panel's F1 request variable comes in over MQTT 5
// with QoS 1; what the broker has sent is stored in one SQLite transaction (write-ahead log,
// synchronous=FULL, the file opened as the gateway opens its outbox); after the commit each variable is emptied; each request goes out as a mail
// over one of 8 kept-open SMTP connections; and the mails the server has confirmed are committed
// "sent", all that have come in at once in one commit.
class DurableFloor {
public:
    DurableFloor(const QString& brokerAddress, const QString& smtpUrl, const QString& file);
    ~DurableFloor();
    DurableFloor(const DurableFloor&) = delete;
    DurableFloor& operator=(const DurableFloor&) = delete;

    // Connected and subscribed; false when not within the time.
    bool ready(int timeoutMs);

private:
    struct Request {
        std::int64_t id = 0;
        QString panel;
        QString text;
    };
    void intake();
    void mail(int connection);
    void commitSent();

    QByteArray smtpUrl_;
    sqlite3* intakeDb_ = nullptr;
    sqlite3* sentDb_ = nullptr;
    std::unique_ptr<hmi::BrokerConnection> connection_;

    std::mutex mutex_;
    bool stopping_ = false;
    std::condition_variable received_, handed_, confirmed_;
    std::deque<hmi::BrokerConnection::Message> incoming_;
    std::deque<Request> toMail_;
    std::vector<std::int64_t> sent_;
    std::vector<std::thread> threads_;
};

}  // namespace tavro::bench
