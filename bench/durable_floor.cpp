// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "bench/durable_floor.h"

#include "apps/notify/outbox_file.h"
#include "platform/hmi/variable_topics.h"

#include <curl/curl.h>

#include <cstring>
#include <stdexcept>

namespace tavro::bench {

namespace {

// Takes text requests from broker variables, stores them in SQLite, mails them over SMTP and marks
// them sent, each stage in its own threads. The broker callback fills incoming_, intake commits
// those requests and hands them on through toMail_, the mail threads pass the ids of accepted
// mails through sent_, and commitSent updates the rows. One mutex guards the three queues and
// stopping_, and is released during database, broker and SMTP work.
constexpr int connections = 8;

void exec(sqlite3* db, const char* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
}

struct Upload {
    QByteArray data;
    qsizetype at = 0;
};

// libcurl calls this repeatedly until it returns 0, and at keeps the position between calls. With
// 100 bytes of data and room for 64, the calls return 64, 36 and then 0.
size_t readUpload(char* to, size_t size, size_t count, void* from)
{
    auto& u = *static_cast<Upload*>(from);
    const size_t n = std::min(size * count, static_cast<size_t>(u.data.size() - u.at));
    std::memcpy(to, u.data.constData() + u.at, n);
    u.at += static_cast<qsizetype>(n);
    return n;
}

}  // namespace

QString floorRequestVariable() { return QStringLiteral("Ch-1.F1_T_sms<.mF1_sms>"); }

// The file is opened twice so that intake and commitSent, which run in different threads, each
// have a transaction of their own.
DurableFloor::DurableFloor(const QString& brokerAddress, const QString& smtpUrl, const QString& file)
    : smtpUrl_(smtpUrl.toUtf8()), intakeDb_(notify::openOutboxFile(file)), sentDb_(notify::openOutboxFile(file))
{
    exec(intakeDb_, "CREATE TABLE IF NOT EXISTS requests (id INTEGER PRIMARY KEY, panel TEXT NOT NULL,"
                    " text TEXT NOT NULL, sent INTEGER NOT NULL DEFAULT 0)");
    hmi::BrokerSettings settings;
    hmi::setBrokerAddress(settings, brokerAddress);
    hmi::BrokerConnection::Options options;
    options.ownMessagesReturned = false;
    // The + in the topic accepts the variable from every panel. The callback only queues the
    // message, so the broker connection never waits for the database or the mail server.
    connection_ = std::make_unique<hmi::BrokerConnection>(
        settings, QStringLiteral("bench-durable-floor"),
        std::vector<QByteArray>{"tavro/+/var/" + hmi::escapeTopicLevel(floorRequestVariable()).toUtf8()},
        [this](const hmi::BrokerConnection::Message& m) {
            {
                std::lock_guard lock(mutex_);
                incoming_.push_back(m);
            }
            received_.notify_one();
        },
        std::move(options));
    // The threads start once connection_ is set, because intake publishes through it.
    threads_.emplace_back([this] { intake(); });
    for (int i = 0; i < connections; ++i)
        threads_.emplace_back([this, i] { mail(i); });
    threads_.emplace_back([this] { commitSent(); });
    connection_->start();
}

// Setting stopping_ under the mutex keeps a thread that is just about to wait from missing it. The
// threads are joined before the connection and databases go, since they use both. A mail in
// transfer is finished first, but requests still queued are not worked off.
DurableFloor::~DurableFloor()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    received_.notify_all();
    handed_.notify_all();
    confirmed_.notify_all();
    for (std::thread& t : threads_)
        t.join();
    connection_.reset();
    sqlite3_close(intakeDb_);
    sqlite3_close(sentDb_);
}

bool DurableFloor::ready(int timeoutMs) { return connection_->waitSynchronised(timeoutMs); }

void DurableFloor::intake()
{
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(intakeDb_, "INSERT INTO requests (panel, text) VALUES (?1, ?2)", -1, &insert, nullptr);
    const QByteArray empty = hmi::encodeVariablePayload(Value(QString()));
    std::unique_lock lock(mutex_);
    while (true) {
        received_.wait(lock, [&] { return stopping_ || !incoming_.empty(); });
        if (stopping_)
            break;
        // Takes the whole backlog at once, so one commit covers it: 20 waiting messages cost one
        // transaction, not 20.
        std::deque<hmi::BrokerConnection::Message> batch = std::exchange(incoming_, {});
        lock.unlock();
        std::vector<Request> taken;
        std::vector<QByteArray> topics;
        exec(intakeDb_, "BEGIN IMMEDIATE");
        for (const auto& m : batch) {
            const auto address = hmi::parseVariableTopic(m.topic);
            if (!address || m.payload.isEmpty())
                continue;
            const QString text = hmi::decodeVariablePayload(m.payload, address->name).toText();
            // An empty text is what intake itself publishes to clear a variable, so it is no
            // request.
            if (text.isEmpty())
                continue;
            const QByteArray panel = address->panel.toUtf8(), t = text.toUtf8();
            sqlite3_bind_text(insert, 1, panel.constData(), static_cast<int>(panel.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
            // The row id must be read before the next insert. Only this thread inserts through
            // intakeDb_, so it belongs to the row just written.
            taken.push_back(Request{sqlite3_last_insert_rowid(intakeDb_), address->panel, text});
            topics.push_back(m.topic);
        }
        exec(intakeDb_, "COMMIT");
        // The variables are cleared only after the COMMIT, so a request is on file before its
        // value disappears from the broker.
        for (const QByteArray& topic : topics)
            connection_->publish(topic, empty, true);
        lock.lock();
        for (Request& r : taken)
            toMail_.push_back(std::move(r));
        // Wakes no more threads than there are requests or connections: 3 requests wake 3, 20 wake
        // 8. The other 12 are found when a mail thread looks at the queue again before waiting.
        for (size_t i = 0; i < taken.size() && i < connections; ++i)
            handed_.notify_one();
    }
    lock.unlock();
    sqlite3_finalize(insert);
}

void DurableFloor::mail(int)
{
    CURL* c = curl_easy_init();
    curl_slist* recipients = curl_slist_append(nullptr, "<shift@plant.test>");
    std::unique_lock lock(mutex_);
    while (true) {
        handed_.wait(lock, [&] { return stopping_ || !toMail_.empty(); });
        if (stopping_)
            break;
        const Request r = std::move(toMail_.front());
        toMail_.pop_front();
        lock.unlock();
        Upload upload{QStringLiteral("From: <panels@plant.test>\r\nTo: <shift@plant.test>\r\nSubject: %1\r\n"
                                     "Message-ID: <%2@floor>\r\n\r\nPanel: %3\r\n")
                          .arg(r.text)
                          .arg(r.id)
                          .arg(r.panel)
                          .toUtf8()};
        // One handle per connection: libcurl keeps its connection to the server open between mails.
        curl_easy_setopt(c, CURLOPT_URL, smtpUrl_.constData());
        curl_easy_setopt(c, CURLOPT_MAIL_FROM, "<panels@plant.test>");
        curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients);
        curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(c, CURLOPT_READFUNCTION, readUpload);
        // upload is read during curl_easy_perform, so it has to live until that returns.
        curl_easy_setopt(c, CURLOPT_READDATA, &upload);
        // Keeps libcurl from using signals for timeouts, which would not work with several
        // threads.
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        const bool sent = curl_easy_perform(c) == CURLE_OK;
        lock.lock();
        if (sent) {
            sent_.push_back(r.id);
            confirmed_.notify_one();
        } else {
            // A failed mail goes to the back of the queue. No wake-up is needed, as this thread
            // checks the queue again before it waits.
            toMail_.push_back(r);
        }
    }
    lock.unlock();
    curl_slist_free_all(recipients);
    curl_easy_cleanup(c);
}

void DurableFloor::commitSent()
{
    sqlite3_stmt* sent = nullptr;
    sqlite3_prepare_v2(sentDb_, "UPDATE requests SET sent = 1 WHERE id = ?1", -1, &sent, nullptr);
    std::unique_lock lock(mutex_);
    while (true) {
        confirmed_.wait(lock, [&] { return stopping_ || !sent_.empty(); });
        if (stopping_)
            break;
        // Ids confirmed while the previous commit ran are gathered here and share the next one.
        const std::vector<std::int64_t> ids = std::exchange(sent_, {});
        lock.unlock();
        exec(sentDb_, "BEGIN IMMEDIATE");
        for (const std::int64_t id : ids) {
            sqlite3_bind_int64(sent, 1, id);
            sqlite3_step(sent);
            sqlite3_reset(sent);
        }
        exec(sentDb_, "COMMIT");
        lock.lock();
    }
    lock.unlock();
    sqlite3_finalize(sent);
}

}  // namespace tavro::bench
