#include "platform/hmi/broker_connection.h"

#include "src/shared/failure.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <chrono>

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

}  // namespace

BrokerConnection::BrokerConnection(BrokerSettings settings, const QString& clientId, std::vector<QByteArray> filters,
                                   MessageHandler onMessage, Options options)
    : settings_(std::move(settings)), clientId_(clientId.toUtf8()), filters_(std::move(filters)),
      handler_(std::move(onMessage)), options_(std::move(options))
{
    initialiseLibrary();
    // A topic only this connection uses: a marker sent there comes back after the retained
    // messages of the subscriptions made before it.
    syncTopic_ = "tavro-sync/" + clientId_.toPercentEncoding();
    client_ = mosquitto_new(clientId_.constData(), true, this);
    if (!client_)
        throw Failure(CannotCreateObject, QStringLiteral("cannot create a broker client"),
                      QStringLiteral("Tavro.Broker"));
    mosquitto_int_option(client_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    // The most a client may ask for: the broker sends whatever it has at once instead of queueing
    // it behind 20 unacknowledged messages, and a full queue (1,000 by default) loses messages.
    mosquitto_int_option(client_, MOSQ_OPT_RECEIVE_MAXIMUM, 65535);
    mosquitto_connect_callback_set(client_, &BrokerConnection::onConnect);
    mosquitto_disconnect_callback_set(client_, &BrokerConnection::onDisconnect);
    mosquitto_subscribe_callback_set(client_, &BrokerConnection::onSubscribe);
    mosquitto_message_callback_set(client_, &BrokerConnection::onMessage);
    mosquitto_publish_v5_callback_set(client_, &BrokerConnection::onPublish);
    mosquitto_reconnect_delay_set(client_, static_cast<unsigned>(settings_.reconnectMinSeconds),
                                  static_cast<unsigned>(settings_.reconnectMaxSeconds), true);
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
    rc = mosquitto_loop_start(client_);
    if (rc != MOSQ_ERR_SUCCESS)
        throw failed(QStringLiteral("cannot start the network thread"), rc);
}

BrokerConnection::~BrokerConnection()
{
    if (!client_)
        return;
    mosquitto_disconnect(client_);
    mosquitto_loop_stop(client_, true);
    mosquitto_destroy(client_);
}

void BrokerConnection::publish(const QByteArray& topic, const QByteArray& payload, bool retain)
{
    std::lock_guard lock(mutex_);
    int mid = 0;
    const int rc = connected_ ? mosquitto_publish(client_, &mid, topic.constData(), static_cast<int>(payload.size()),
                                                  payload.constData(), 1, retain)
                              : MOSQ_ERR_NO_CONN;
    if (rc != MOSQ_ERR_SUCCESS)
        throw Failure(
            BrokerNotReachable,
            QStringLiteral("the broker at %1 is not reachable (%2); nothing published to %3")
                .arg(settings_.address(), QString::fromUtf8(mosquitto_strerror(rc)), QString::fromUtf8(topic)),
            QStringLiteral("Tavro.Broker"));
    unacknowledged_.insert(mid, topic);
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

void BrokerConnection::onConnect(mosquitto* client, void* self, int rc)
{
    auto& me = *static_cast<BrokerConnection*>(self);
    if (rc != 0) {
        // Refused (bad login, not authorised): the library tries again after its back-off.
        qCWarning(lcHmi, "broker %s refused the connection: %s", qUtf8Printable(me.settings_.address()),
                  mosquitto_reason_string(rc));
        return;
    }
    std::vector<char*> filters;
    for (QByteArray& f : me.filters_)
        filters.push_back(f.data());
    char* sync = me.syncTopic_.data();
    std::lock_guard lock(me.mutex_);
    me.connected_ = true;
    me.synchronised_ = false;
    if (!filters.empty())
        mosquitto_subscribe_multiple(client, nullptr, static_cast<int>(filters.size()), filters.data(), 1,
                                     me.options_.ownMessagesReturned ? 0 : MQTT_SUB_OPT_NO_LOCAL, nullptr);
    // Subscribed after the filters, and always to what this connection sends there itself: the
    // marker comes back after the filters' retained messages.
    mosquitto_subscribe_multiple(client, &me.subscribeMid_, 1, &sync, 1, 0, nullptr);
}

void BrokerConnection::onDisconnect(mosquitto*, void* self, int)
{
    auto& me = *static_cast<BrokerConnection*>(self);
    std::lock_guard lock(me.mutex_);
    me.connected_ = false;
    me.synchronised_ = false;
    me.changed_.notify_all();
}

void BrokerConnection::onSubscribe(mosquitto* client, void* self, int mid, int, const int*)
{
    auto& me = *static_cast<BrokerConnection*>(self);
    std::lock_guard lock(me.mutex_);
    if (mid != me.subscribeMid_)
        return;
    const QByteArray marker = QByteArray::number(++me.syncGeneration_);
    mosquitto_publish(client, nullptr, me.syncTopic_.constData(), static_cast<int>(marker.size()), marker.constData(),
                      1, false);
}

void BrokerConnection::onMessage(mosquitto*, void* self, const mosquitto_message* message)
{
    auto& me = *static_cast<BrokerConnection*>(self);
    const QByteArray topic(message->topic);
    const QByteArray payload(static_cast<const char*>(message->payload), message->payloadlen);
    if (topic == me.syncTopic_) {
        std::lock_guard lock(me.mutex_);
        if (payload == QByteArray::number(me.syncGeneration_)) {
            me.synchronised_ = true;
            me.changed_.notify_all();
        }
        return;
    }
    me.handler_(Message{topic, payload, message->retain});
}

void BrokerConnection::onPublish(mosquitto*, void* self, int mid, int reason, const mosquitto_property*)
{
    auto& me = *static_cast<BrokerConnection*>(self);
    QByteArray topic;
    {
        std::lock_guard lock(me.mutex_);
        topic = me.unacknowledged_.take(mid);
        me.changed_.notify_all();
    }
    if (topic.isEmpty())
        return;
    if (reason >= 0x80) {
        // Answered, but not taken: the broker refused it (not authorised, a quota).
        qCWarning(lcHmi, "broker %s refused the message to %s: %s", qUtf8Printable(me.settings_.address()),
                  topic.constData(), mosquitto_reason_string(reason));
        return;
    }
    if (me.options_.onAcknowledged)
        me.options_.onAcknowledged(topic);
}

}  // namespace tavro::hmi
