#pragma once

#include "platform/hmi/broker_settings.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

struct mosquitto;
struct mosquitto_message;
typedef struct mqtt5__property mosquitto_property;

namespace tavro::hmi {

// A failure number of the platform: the broker cannot be reached.
inline constexpr std::int32_t BrokerNotReachable = 462;

// One client connection to an MQTT broker (MQTT 5), kept up by a network thread of its own: it
// connects in the background, subscribes to its filters on every (re)connection, and after a
// lost connection reconnects with a back-off that doubles from the settings' minimum to their
// maximum. Messages are handed to the handler on that network thread. The broker may send as many
// messages at once as it has for the connection, so that a burst is never held in the broker's
// queue for the client, whose bound drops what does not fit.
class BrokerConnection {
public:
    struct Message {
        QByteArray topic;
        QByteArray payload;
        bool retained = false;
    };
    using MessageHandler = std::function<void(const Message&)>;

    struct Options {
        // False: what this connection publishes does not come back to it through its filters.
        bool ownMessagesReturned = true;
        // Called on the network thread, in order with the messages, once the broker has taken a
        // message this connection published; with its topic.
        std::function<void(const QByteArray& topic)> onAcknowledged;
    };

    // Sets the connection up; start() begins connecting.
    BrokerConnection(BrokerSettings settings, const QString& clientId, std::vector<QByteArray> filters,
                     MessageHandler onMessage, Options options);
    BrokerConnection(BrokerSettings settings, const QString& clientId, std::vector<QByteArray> filters,
                     MessageHandler onMessage);
    // Disconnects and stops the network thread; no handler runs afterwards.
    ~BrokerConnection();
    BrokerConnection(const BrokerConnection&) = delete;
    BrokerConnection& operator=(const BrokerConnection&) = delete;

    // Starts the network thread, which connects in the background: never blocks on the broker.
    // The handler may run from here on. Throws a Failure naming the broker when the thread cannot
    // start.
    void start();

    bool connected() const { return connected_; }
    const BrokerSettings& settings() const { return settings_; }

    // Publishes with QoS 1 (the library resends it until the broker acknowledges it). Throws a
    // Failure (BrokerNotReachable) naming the broker and the topic while there is no connection.
    void publish(const QByteArray& topic, const QByteArray& payload, bool retain);

    // Waits until the connection is up, the filters are subscribed and every retained message
    // the broker held for them at that moment has been handed to the handler. False when that
    // has not happened within the time.
    bool waitSynchronised(int timeoutMs);
    // Waits until the broker has acknowledged every message published so far. False when it has
    // not within the time.
    bool waitPublished(int timeoutMs);

private:
    static void onConnect(mosquitto*, void* self, int rc);
    static void onDisconnect(mosquitto*, void* self, int rc);
    static void onSubscribe(mosquitto*, void* self, int mid, int count, const int* granted);
    static void onMessage(mosquitto*, void* self, const mosquitto_message* message);
    static void onPublish(mosquitto*, void* self, int mid, int reason, const mosquitto_property*);

    BrokerSettings settings_;
    QByteArray clientId_;
    std::vector<QByteArray> filters_;
    QByteArray syncTopic_;
    MessageHandler handler_;
    Options options_;
    mosquitto* client_ = nullptr;

    std::atomic<bool> connected_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    bool synchronised_ = false;
    int subscribeMid_ = -1;
    std::uint64_t syncGeneration_ = 0;
    // The topic of each message published and not yet acknowledged, by message id.
    QHash<int, QByteArray> unacknowledged_;
};

}  // namespace tavro::hmi
