// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "platform/hmi/broker_connection.h"

#include "src/shared/failure.h"
#include "src/shared/logging.h"
#include "src/shared/thread_name.h"

#include <QFileInfo>

#include <mosquitto.h>
#include <poll.h>
#include <mqtt_protocol.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace tavro::hmi {

namespace {

// The library is initialised once per process and never cleaned up: other connections may
// still be alive when one goes.
void initialiseLibrary()
{
    static const int once = mosquitto_lib_init();
    (void)once;
}

QByteArray orNull(const QString& s) { return s.isEmpty() ? QByteArray() : s.toUtf8(); }
const char* c(const QByteArray& b) { return b.isEmpty() ? nullptr : b.constData(); }

std::vector<char*> pointersOf(std::vector<QByteArray>& filters)
{
    std::vector<char*> out;
    for (QByteArray& f : filters)
        out.push_back(f.data());
    return out;
}

}  // namespace

BrokerConnection::BrokerConnection(BrokerSettings settings, const QString& clientId, std::vector<QByteArray> filters,
                                   MessageHandler onMessage, Options options)
    : settings_(std::move(settings)), clientId_(clientId.toUtf8()), filters_(std::move(filters)),
      handler_(std::move(onMessage)), options_(std::move(options))
{
    initialiseLibrary();
    if (!options_.sharedGroup.isEmpty())
        for (const QByteArray& f : filters_)
            sharedFilters_.push_back("$share/" + options_.sharedGroup + "/" + f);
    // A topic only this connection uses: a marker sent there comes back after the retained
    // messages of the subscriptions made before it. Under its login's name, so that an access
    // list can give each login its own ("pattern readwrite tavro-sync/%u/#").
    syncTopic_ = "tavro-sync/" +
                 (settings_.username.isEmpty() ? QByteArray() : settings_.username.toUtf8().toPercentEncoding() + "/") +
                 clientId_.toPercentEncoding();
    client_ = mosquitto_new(clientId_.constData(), true, this);
    if (!client_)
        throw Failure(CannotCreateObject, QStringLiteral("cannot create a broker client"),
                      QStringLiteral("Tavro.Broker"));
    mosquitto_int_option(client_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    // The most a client may ask for: the broker sends whatever it has at once instead of queueing
    // it behind 20 unacknowledged messages, and a full queue (1,000 by default) loses messages.
    mosquitto_int_option(client_, MOSQ_OPT_RECEIVE_MAXIMUM, 65535);
    mosquitto_connect_v5_callback_set(client_, &BrokerConnection::onConnect);
    mosquitto_disconnect_callback_set(client_, &BrokerConnection::onDisconnect);
    mosquitto_subscribe_v5_callback_set(client_, &BrokerConnection::onSubscribe);
    mosquitto_message_v5_callback_set(client_, &BrokerConnection::onMessage);
    mosquitto_publish_v5_callback_set(client_, &BrokerConnection::onPublish);
    // The network thread is this connection's own (run), so that a refused login, which the
    // library's own thread would end with, is tried again like a lost connection.
    mosquitto_threaded_set(client_, true);
    const auto failed = [&](const QString& what, int rc) {
        const QString why = QString::fromUtf8(mosquitto_strerror(rc));
        mosquitto_destroy(client_);
        client_ = nullptr;
        return Failure(CannotCreateObject, QStringLiteral("broker %1: %2: %3").arg(settings_.address(), what, why),
                       QStringLiteral("Tavro.Broker"));
    };
    if (!settings_.username.isEmpty()) {
        const int rc =
            mosquitto_username_pw_set(client_, settings_.username.toUtf8().constData(), c(orNull(settings_.password)));
        if (rc != MOSQ_ERR_SUCCESS)
            throw failed(QStringLiteral("cannot set the login"), rc);
    }
    if (settings_.tls()) {
        for (const QString& f : {settings_.caFile, settings_.caPath, settings_.certFile, settings_.keyFile})
            if (!f.isEmpty() && !QFileInfo(f).isReadable())
                throw failed(QStringLiteral("cannot read the TLS file %1").arg(f), MOSQ_ERR_INVAL);
        const QByteArray ca = orNull(settings_.caFile), caPath = orNull(settings_.caPath),
                         cert = orNull(settings_.certFile), key = orNull(settings_.keyFile);
        const int rc = mosquitto_tls_set(client_, c(ca), c(caPath), c(cert), c(key), nullptr);
        if (rc != MOSQ_ERR_SUCCESS)
            throw failed(QStringLiteral("cannot use the TLS files"), rc);
    }
}

BrokerConnection::BrokerConnection(BrokerSettings settings, const QString& clientId, std::vector<QByteArray> filters,
                                   MessageHandler onMessage)
    : BrokerConnection(std::move(settings), clientId, std::move(filters), std::move(onMessage), Options())
{
}

void BrokerConnection::announcePresence(const QByteArray& topic, const QByteArray& online, const QByteArray& offline)
{
    presenceTopic_ = topic;
    online_ = online;
    offline_ = offline;
    const int rc =
        mosquitto_will_set(client_, topic.constData(), static_cast<int>(offline.size()), offline.constData(), 1, true);
    if (rc != MOSQ_ERR_SUCCESS)
        throw Failure(CannotCreateObject,
                      QStringLiteral("broker %1: cannot set the last will: %2")
                          .arg(settings_.address(), QString::fromUtf8(mosquitto_strerror(rc))),
                      QStringLiteral("Tavro.Broker"));
}

void BrokerConnection::start()
{
    const auto failed = [&](const QString& what, int rc) {
        return Failure(CannotCreateObject,
                       QStringLiteral("broker %1: %2: %3")
                           .arg(settings_.address(), what, QString::fromUtf8(mosquitto_strerror(rc))),
                       QStringLiteral("Tavro.Broker"));
    };
    int rc = mosquitto_connect_async(client_, settings_.host.toUtf8().constData(), settings_.port,
                                     settings_.keepAliveSeconds);
    // A broker that is down now is no reason to give up: the network thread keeps trying.
    if (rc != MOSQ_ERR_SUCCESS && rc != MOSQ_ERR_ERRNO && rc != MOSQ_ERR_EAI)
        throw failed(QStringLiteral("cannot connect"), rc);
    try {
        network_ = std::thread([this] {
            nameThisThread("broker-network");
            run();
        });
    } catch (const std::system_error&) {
        throw failed(QStringLiteral("cannot start the network thread"), MOSQ_ERR_ERRNO);
    }
}

void BrokerConnection::run()
{
    // Short rounds, so that a message published from another thread and the end go out soon.
    constexpr int roundMs = 100;
    // After the end: until the goodbye has gone out, at most this many rounds.
    int closing = 20;
    int wait = settings_.reconnectMinSeconds;
    auto attempt = std::chrono::steady_clock::now();
    while (true) {
        const int rc = mosquitto_loop(client_, roundMs, 1);
        if (stopping_) {
            if (rc != MOSQ_ERR_SUCCESS || --closing == 0)
                return;
            continue;
        }
        if (rc == MOSQ_ERR_SUCCESS) {
            if (connected_) {
                wait = settings_.reconnectMinSeconds;
                continue;
            }
            if (!attemptFailed(std::chrono::steady_clock::now() - attempt))
                continue;
        }
        std::unique_lock lock(mutex_);
        if (changed_.wait_for(lock, std::chrono::seconds(wait), [&] { return stopping_.load(); }))
            return;
        lock.unlock();
        wait = std::min(wait * 2, settings_.reconnectMaxSeconds);
        // Closes what is left of the last attempt first.
        mosquitto_reconnect_async(client_);
        attempt = std::chrono::steady_clock::now();
    }
}

bool BrokerConnection::attemptFailed(std::chrono::steady_clock::duration since) const
{
    // The library takes a TLS handshake whose connection the broker refused for one still under
    // way, and would only give it up a keep-alive later; the socket knows better: a connection
    // that has ended, or never came about, hangs up.
    if (since > connectTimeLimit)
        return true;
    pollfd socket{mosquitto_socket(client_), POLLOUT, 0};
    if (socket.fd < 0)
        return true;
    return ::poll(&socket, 1, 0) > 0 && (socket.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

BrokerConnection::~BrokerConnection()
{
    if (!client_)
        return;
    // A clean disconnect drops the last will, so the offline state is said first.
    if (!presenceTopic_.isEmpty() && connected_) {
        try {
            publish(presenceTopic_, offline_, true);
            waitPublished(2000);
        } catch (const Failure&) {
            // Gone meanwhile: the broker publishes the last will instead.
        }
    }
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    mosquitto_disconnect(client_);
    if (network_.joinable())
        network_.join();
    mosquitto_destroy(client_);
}

int BrokerConnection::publish(const QByteArray& topic, const QByteArray& payload, bool retain,
                              const QByteArray& identity)
{
    std::lock_guard lock(mutex_);
    return send(topic, payload, retain, false, identity);
}

bool BrokerConnection::publishAcknowledged(const QByteArray& topic, const QByteArray& payload, bool retain,
                                           int timeoutMs, const QByteArray& identity)
{
    std::unique_lock lock(mutex_);
    const int mid = send(topic, payload, retain, true, identity);
    const bool answered =
        changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return answers_.contains(mid); });
    awaited_.erase(mid);
    if (!answered)
        return false;
    const int reason = answers_[mid];
    answers_.erase(mid);
    if (reason >= MQTT_RC_UNSPECIFIED)
        throw Failure(BrokerRefused,
                      QStringLiteral("the broker at %1 refused the message to %2: %3")
                          .arg(settings_.address(), printable(QString::fromUtf8(topic)),
                               QString::fromUtf8(mosquitto_reason_string(reason))),
                      QStringLiteral("Tavro.Broker"));
    return true;
}

int BrokerConnection::send(const QByteArray& topic, const QByteArray& payload, bool retain, bool awaited,
                           const QByteArray& identity)
{
    int mid = 0;
    mosquitto_property* properties = nullptr;
    if (!identity.isEmpty())
        mosquitto_property_add_string_pair(&properties, MQTT_PROP_USER_PROPERTY, writeIdentityProperty,
                                           identity.constData());
    const int rc = connected_ ? mosquitto_publish_v5(client_, &mid, topic.constData(), static_cast<int>(payload.size()),
                                                     payload.constData(), 1, retain, properties)
                              : MOSQ_ERR_NO_CONN;
    mosquitto_property_free_all(&properties);
    if (rc != MOSQ_ERR_SUCCESS)
        throw Failure(
            BrokerNotReachable,
            QStringLiteral("the broker at %1 is not reachable (%2); nothing published to %3")
                .arg(settings_.address(), QString::fromUtf8(mosquitto_strerror(rc)), QString::fromUtf8(topic)),
            QStringLiteral("Tavro.Broker"));
    // The lock is held: the answer cannot come before its message is known here.
    unacknowledged_.emplace(mid, topic);
    if (awaited)
        awaited_.insert(mid);
    return mid;
}

bool BrokerConnection::waitSynchronised(int timeoutMs)
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return synchronised_; });
}

bool BrokerConnection::waitPublished(int timeoutMs)
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return unacknowledged_.empty(); });
}

void BrokerConnection::onConnect(mosquitto* client, void* self, int rc, int, const mosquitto_property*)
{
    auto& me = *static_cast<BrokerConnection*>(self);
    if (rc != 0) {
        // Refused (a wrong password, a login the broker does not know or allow): the library
        // tries again after its back-off, and the reason is told once.
        if (rc != me.refusedLogin_)
            qCWarning(lcHmi).noquote() << QStringLiteral("the broker at %1 refused the login%2: %3")
                                              .arg(me.settings_.address(),
                                                   me.settings_.username.isEmpty()
                                                       ? QStringLiteral(" without a user name")
                                                       : QStringLiteral(" as %1").arg(printable(me.settings_.username)),
                                                   QString::fromUtf8(mosquitto_reason_string(rc)));
        me.refusedLogin_ = rc;
        return;
    }
    me.refusedLogin_ = 0;
    ++me.connections_;
    {
        std::lock_guard lock(me.mutex_);
        me.connected_ = true;
        me.synchronised_ = false;
        me.sharedTaken_ = false;
        me.sayPresence(!me.withdrawn_);
        if (!me.options_.watched.empty())
            mosquitto_subscribe_multiple(client, nullptr, static_cast<int>(me.options_.watched.size()),
                                         pointersOf(me.options_.watched).data(), 1, 0, nullptr);
        if (!me.withdrawn_) {
            // Shared first, so that nothing published meanwhile falls between them and the plain
            // ones they replace. No Local is not allowed on a shared subscription.
            if (!me.sharedFilters_.empty() && !me.sharedRefused_)
                mosquitto_subscribe_multiple(client, &me.sharedMid_, static_cast<int>(me.sharedFilters_.size()),
                                             pointersOf(me.sharedFilters_).data(), 1, 0, nullptr);
            me.subscribePlainly();
        }
    }
    // Outside the lock: the handler may publish.
    if (me.options_.onConnected)
        me.options_.onConnected();
}

void BrokerConnection::sayPresence(bool online)
{
    const QByteArray& payload = online ? online_ : offline_;
    if (!presenceTopic_.isEmpty())
        mosquitto_publish(client_, nullptr, presenceTopic_.constData(), static_cast<int>(payload.size()),
                          payload.constData(), 1, true);
}

void BrokerConnection::subscribePlainly()
{
    if (!filters_.empty())
        mosquitto_subscribe_multiple(client_, &subscribeMid_, static_cast<int>(filters_.size()),
                                     pointersOf(filters_).data(), 1,
                                     options_.ownMessagesReturned ? 0 : MQTT_SUB_OPT_NO_LOCAL, nullptr);
    // Subscribed after the filters, and always to what this connection sends there itself: the
    // marker comes back after the filters' retained messages.
    char* sync = syncTopic_.data();
    mosquitto_subscribe_multiple(client_, &syncMid_, 1, &sync, 1, 0, nullptr);
}

void BrokerConnection::resynchronise()
{
    std::lock_guard lock(mutex_);
    if (!connected_ || withdrawn_)
        return;
    synchronised_ = false;
    subscribePlainly();
}

void BrokerConnection::withdraw()
{
    std::lock_guard lock(mutex_);
    if (withdrawn_)
        return;
    withdrawn_ = true;
    if (!connected_)
        return;
    sayPresence(false);
    if (!sharedFilters_.empty() && sharedTaken_)
        mosquitto_unsubscribe_multiple(client_, nullptr, static_cast<int>(sharedFilters_.size()),
                                       pointersOf(sharedFilters_).data(), nullptr);
    if (!filters_.empty())
        mosquitto_unsubscribe_multiple(client_, nullptr, static_cast<int>(filters_.size()), pointersOf(filters_).data(),
                                       nullptr);
    sharedTaken_ = false;
}

void BrokerConnection::rejoin()
{
    std::lock_guard lock(mutex_);
    if (!withdrawn_)
        return;
    withdrawn_ = false;
    if (!connected_)
        return;
    synchronised_ = false;
    sayPresence(true);
    if (!sharedFilters_.empty() && !sharedRefused_)
        mosquitto_subscribe_multiple(client_, &sharedMid_, static_cast<int>(sharedFilters_.size()),
                                     pointersOf(sharedFilters_).data(), 1, 0, nullptr);
    subscribePlainly();
}

void BrokerConnection::onDisconnect(mosquitto*, void* self, int rc)
{
    auto& me = *static_cast<BrokerConnection*>(self);
    // A broker that takes no shared subscriptions may end the connection for one (ejabberd does):
    // the next connection subscribes plainly.
    if (rc == MQTT_RC_SHARED_SUBS_NOT_SUPPORTED && !me.sharedFilters_.empty()) {
        std::lock_guard lock(me.mutex_);
        if (!me.sharedRefused_)
            qCWarning(lcHmi).noquote()
                << QStringLiteral("the broker at %1 takes no shared subscriptions: the plain subscription stays, and "
                                  "every client of the group gets every message")
                       .arg(me.settings_.address());
        me.sharedRefused_ = true;
        me.connected_ = false;
        me.synchronised_ = false;
        me.changed_.notify_all();
        return;
    }
    // Dropped by the broker rather than ended here: most often another client connected with
    // this one's client id (or, where the broker binds ids to logins, with this login) and took
    // its session over, which repeats for as long as both try. Said once a minute at most, with
    // how often it happened meanwhile.
    if (rc != 0) {
        const auto now = std::chrono::steady_clock::now();
        ++me.drops_;
        if (me.dropSaid_ == std::chrono::steady_clock::time_point() || now - me.dropSaid_ >= std::chrono::minutes(1)) {
            qCWarning(lcHmi).noquote()
                << QStringLiteral("the broker at %1 dropped the connection%2 (client id %3%4): another client "
                                  "with its client id or login took over its session, or the broker or the network "
                                  "went away; the broker should bind client ids to logins (use_username_as_clientid)")
                       .arg(me.settings_.address(),
                            me.drops_ > 1 ? QStringLiteral(" %1 times within a minute").arg(me.drops_) : QString(),
                            printable(QString::fromUtf8(me.clientId_)),
                            me.settings_.username.isEmpty()
                                ? QString()
                                : QStringLiteral(", login %1").arg(printable(me.settings_.username)));
            me.drops_ = 0;
            me.dropSaid_ = now;
        }
    }
    std::lock_guard lock(me.mutex_);
    me.connected_ = false;
    me.synchronised_ = false;
    me.changed_.notify_all();
}

void BrokerConnection::onSubscribe(mosquitto* client, void* self, int mid, int count, const int* granted,
                                   const mosquitto_property*)
{
    auto& me = *static_cast<BrokerConnection*>(self);
    std::lock_guard lock(me.mutex_);
    if (mid == me.sharedMid_) {
        bool refused = false;
        for (int i = 0; i < count; ++i)
            if (granted[i] >= MQTT_RC_UNSPECIFIED && !refused) {
                refused = true;
                qCWarning(lcHmi).noquote()
                    << QStringLiteral("the broker at %1 refused the shared subscription %2 (%3): the plain "
                                      "subscription stays, and every client of the group gets every message")
                           .arg(me.settings_.address(), printable(QString::fromUtf8(me.sharedFilters_[i])),
                                QString::fromUtf8(mosquitto_reason_string(granted[i])));
            }
        me.sharedRefused_ = refused;
        me.sharedTaken_ = !refused;
        if (refused)
            mosquitto_unsubscribe_multiple(client, nullptr, static_cast<int>(me.sharedFilters_.size()),
                                           pointersOf(me.sharedFilters_).data(), nullptr);
        return;
    }
    if (mid == me.subscribeMid_) {
        // The filters in the order subscribed.
        for (int i = 0; i < count && i < static_cast<int>(me.filters_.size()); ++i)
            if (granted[i] >= MQTT_RC_UNSPECIFIED)
                qCWarning(lcHmi).noquote()
                    << QStringLiteral("the broker at %1 refused the subscription to %2: %3")
                           .arg(me.settings_.address(), printable(QString::fromUtf8(me.filters_[i])),
                                QString::fromUtf8(mosquitto_reason_string(granted[i])));
        return;
    }
    if (mid != me.syncMid_)
        return;
    const QByteArray marker = QByteArray::number(++me.syncGeneration_);
    mosquitto_publish(client, nullptr, me.syncTopic_.constData(), static_cast<int>(marker.size()), marker.constData(),
                      1, false);
}

void BrokerConnection::onMessage(mosquitto*, void* self, const mosquitto_message* message,
                                 const mosquitto_property* properties)
{
    auto& me = *static_cast<BrokerConnection*>(self);
    const QByteArray topic(message->topic);
    const QByteArray payload(static_cast<const char*>(message->payload), message->payloadlen);
    if (topic == me.syncTopic_) {
        bool synchronised = false;
        {
            std::lock_guard lock(me.mutex_);
            if (payload == QByteArray::number(me.syncGeneration_) && !me.synchronised_) {
                synchronised = me.synchronised_ = true;
                me.changed_.notify_all();
                // The retained messages are in: from now on the shared subscriptions alone.
                if (me.sharedTaken_ && !me.filters_.empty())
                    mosquitto_unsubscribe_multiple(me.client_, nullptr, static_cast<int>(me.filters_.size()),
                                                   pointersOf(me.filters_).data(), nullptr);
            }
        }
        // Outside the lock: the callback may publish.
        if (synchronised && me.options_.onSynchronised)
            me.options_.onSynchronised(me.connections_);
        return;
    }
    Message m{topic, payload, message->retain, QByteArray(), me.connections_};
    // The first identity the writer gave; another user property is someone else's business.
    bool skipFirst = false;
    for (const mosquitto_property* p = properties; p;) {
        char* name = nullptr;
        char* value = nullptr;
        p = mosquitto_property_read_string_pair(p, MQTT_PROP_USER_PROPERTY, &name, &value, skipFirst);
        skipFirst = true;
        const bool ours = p && name && std::strcmp(name, writeIdentityProperty) == 0;
        if (ours)
            m.identity = QByteArray(value);
        std::free(name);
        std::free(value);
        if (ours)
            break;
    }
    me.handler_(m);
}

void BrokerConnection::onPublish(mosquitto*, void* self, int mid, int reason, const mosquitto_property*)
{
    auto& me = *static_cast<BrokerConnection*>(self);
    QByteArray taken;
    int id = 0;
    {
        std::lock_guard lock(me.mutex_);
        const auto it = me.unacknowledged_.find(mid);
        if (it == me.unacknowledged_.end())
            return;
        if (me.awaited_.contains(mid))
            me.answers_[mid] = reason;
        else if (reason >= MQTT_RC_UNSPECIFIED)
            qCWarning(lcHmi).noquote() << QStringLiteral("the broker at %1 refused the message to %2: %3")
                                              .arg(me.settings_.address(), printable(QString::fromUtf8(it->second)),
                                                   QString::fromUtf8(mosquitto_reason_string(reason)));
        if (reason < MQTT_RC_UNSPECIFIED) {
            taken = it->second;
            id = mid;
        }
        me.unacknowledged_.erase(it);
        me.changed_.notify_all();
    }
    // Outside the lock: the callback takes locks of its own.
    if (!taken.isNull() && me.options_.onAcknowledged)
        me.options_.onAcknowledged(taken, id);
}

}  // namespace tavro::hmi
