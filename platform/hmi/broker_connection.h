#pragma once

#include "platform/hmi/broker_settings.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

struct mosquitto;
struct mosquitto_message;

namespace tavro::hmi {

// A failure number of the platform: the broker cannot be reached.
inline constexpr std::int32_t BrokerNotReachable = 462;

// One client connection to an MQTT broker, kept up by a network thread of its own: it connects
// in the background, subscribes to its filters on every (re)connection, and after a lost
// connection reconnects with a back-off that doubles from the settings' minimum to their
// maximum. Messages are handed to the handler on that network thread.
class BrokerConnection {
public:
    struct Message {
        QByteArray topic;
        QByteArray payload;
        bool retained = false;
    };
    using MessageHandler = std::function<void(const Message&)>;

    // Sets the connection up; start() begins connecting.
    BrokerConnection(BrokerSettings settings, const QString& clientId, std::vector<QByteArray> filters,
                     MessageHandler onMessage);
    // Disconnects and stops the network thread; no handler runs afterwards.
    ~BrokerConnection();
    BrokerConnection(const BrokerConnection&) = delete;
    BrokerConnection& operator=(const BrokerConnection&) = delete;

    // Makes the connection say whether its client is there, on a retained topic of its own: the
    // online payload after every connection, the offline one when the connection ends, by the
    // broker as the client's last will when it ends without a word (a crash, a lost network).
    // Call before start().
    void announcePresence(const QByteArray& topic, const QByteArray& online, const QByteArray& offline);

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
    static void onPublish(mosquitto*, void* self, int mid);

    BrokerSettings settings_;
    QByteArray clientId_;
    std::vector<QByteArray> filters_;
    QByteArray syncTopic_;
    MessageHandler handler_;
    mosquitto* client_ = nullptr;
    QByteArray presenceTopic_, online_, offline_;

    std::atomic<bool> connected_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    bool synchronised_ = false;
    int subscribeMid_ = -1;
    std::uint64_t syncGeneration_ = 0;
    std::vector<int> unacknowledged_;
};

}  // namespace tavro::hmi
