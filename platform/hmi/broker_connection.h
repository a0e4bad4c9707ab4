// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/hmi/broker_settings.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

struct mosquitto;
struct mosquitto_message;
struct mqtt5__property;
typedef struct mqtt5__property mosquitto_property;

namespace tavro::hmi {

// Failure numbers of the platform: the broker cannot be reached; the broker refused a message
// (its access list does not let this login write there: "Permission denied").
inline constexpr std::int32_t BrokerNotReachable = 462;
inline constexpr std::int32_t BrokerRefused = 70;

// One client connection to an MQTT broker (MQTT 5, so that the broker says why it refuses a
// login, a subscription or a message), kept up by a network thread of its own: it connects in
// the background, subscribes to its filters on every (re)connection, and after a lost
// connection, or an attempt that came to nothing (refused, or not connected within 10 s, over
// TLS as over TCP), reconnects with a back-off that doubles from the settings' minimum to their
// maximum. Messages are handed to the handler on that network thread. A refused login is one
// warning until the next successful one; a refused subscription or message one warning each.
// The broker may send as many messages at once as it has for the connection, so that a burst is
// never held in the broker's queue for the client, whose bound drops what does not fit.
// The MQTT 5 user property under which a write carries its identity: a text of its writer's that
// tells this write from every other, so that a retained value the broker sends again (after a
// reconnection, or restored from its last save after a crash) is known as the same write, and a
// new write of the same value as a new one.
inline constexpr char writeIdentityProperty[] = "tavro-write";

class BrokerConnection {
public:
    struct Message {
        QByteArray topic;
        QByteArray payload;
        bool retained = false;
        // The identity its writer gave this write (the MQTT 5 user property writeIdentityProperty),
        // which the broker keeps with a retained message and sends again with it: empty when the
        // writer gave none.
        QByteArray identity;
        // Which of this client's connections it came over, counted from 1.
        std::uint64_t connection = 0;
    };
    using MessageHandler = std::function<void(const Message&)>;

    struct Options {
        // False: what this connection publishes does not come back to it through its filters.
        bool ownMessagesReturned = true;
        // Called on the network thread, in order with the messages, once the broker has taken a
        // message this connection published (not when it refused it); with its topic and the
        // message id publish() returned for it.
        std::function<void(const QByteArray& topic, int id)> onAcknowledged;
        // Called on the network thread after every (re)connection, once the connection is up and
        // before any message of it is handed over: what was published on a connection that went
        // may never have reached the broker.
        std::function<void()> onConnected;
        // Called on the network thread once the broker has sent every retained message of the
        // filters after a connection was made, with that connection's number (as in Message).
        std::function<void(std::uint64_t connection)> onSynchronised;
        // Set: the filters are also subscribed as shared subscriptions of this group
        // ("$share/GROUP/FILTER"), so that the broker hands each message to one client of the
        // group; plainly only until the broker has sent what it retained, which a shared
        // subscription never gets. A broker that refuses shared subscriptions (ejabberd) is told
        // once, and the filters stay plain: each client of the group then gets every message.
        // What this connection publishes comes back through a shared subscription.
        QByteArray sharedGroup;
        // Subscribed plainly on every connection, whatever the group and withdraw() do: what the
        // client follows beside the messages it takes.
        std::vector<QByteArray> watched;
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

    // Publishes with QoS 1 (the library resends it until the broker acknowledges it), with the
    // write's identity when one is given, and returns the message's id, which onAcknowledged
    // names. Throws a Failure (BrokerNotReachable) naming the broker and the topic while there is
    // no connection.
    int publish(const QByteArray& topic, const QByteArray& payload, bool retain, const QByteArray& identity = {});
    // Publishes like publish() and waits for the broker's answer. Throws a Failure
    // (BrokerRefused) naming the broker, the topic and the broker's reason when it refuses the
    // message. False when no answer came within the time: the library still sends it.
    bool publishAcknowledged(const QByteArray& topic, const QByteArray& payload, bool retain, int timeoutMs,
                             const QByteArray& identity = {});

    // Has the broker send what it retains for the filters once more: with a shared group, they
    // are subscribed plainly again until it has. For a group one of whose clients went away
    // with messages in hand.
    void resynchronise();
    // Until rejoin(), across reconnections too: the filters are not subscribed and the presence
    // says offline, so that the broker hands the group's messages to the other clients. For a
    // client that cannot take what it would be sent.
    void withdraw();
    void rejoin();

    // Waits until the connection is up, the filters are subscribed and every retained message
    // the broker held for them at that moment has been handed to the handler. False when that
    // has not happened within the time.
    bool waitSynchronised(int timeoutMs);
    // Waits until the broker has acknowledged every message published so far. False when it has
    // not within the time.
    bool waitPublished(int timeoutMs);

private:
    static void onConnect(mosquitto*, void* self, int rc, int flags, const mosquitto_property*);
    static void onDisconnect(mosquitto*, void* self, int rc);
    static void onSubscribe(mosquitto*, void* self, int mid, int count, const int* granted, const mosquitto_property*);
    static void onMessage(mosquitto*, void* self, const mosquitto_message* message, const mosquitto_property* properties);
    static void onPublish(mosquitto*, void* self, int mid, int reason, const mosquitto_property*);
    // The network thread: runs the library's loop, and after a lost or refused connection
    // connects again after the back-off, until the connection is destroyed.
    void run();
    // Under the lock, on a connection.
    void sayPresence(bool online);
    void subscribePlainly();
    // Whether the connection attempt begun that long ago has come to nothing: the broker refused
    // it or went, or it has not connected within connectTimeLimit.
    bool attemptFailed(std::chrono::steady_clock::duration since) const;
    static constexpr std::chrono::seconds connectTimeLimit{10};
    // Sends under the lock and returns the message id; awaited: its answer is kept for the caller.
    int send(const QByteArray& topic, const QByteArray& payload, bool retain, bool awaited, const QByteArray& identity);

    BrokerSettings settings_;
    QByteArray clientId_;
    std::vector<QByteArray> filters_;
    std::vector<QByteArray> sharedFilters_;
    QByteArray syncTopic_;
    MessageHandler handler_;
    Options options_;
    mosquitto* client_ = nullptr;
    QByteArray presenceTopic_, online_, offline_;

    std::atomic<bool> connected_{false};
    std::atomic<bool> stopping_{false};
    std::thread network_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool synchronised_ = false;
    // The message ids of the filters' subscription and of the connection's own topic's.
    int subscribeMid_ = -1;
    int syncMid_ = -1;
    int sharedMid_ = -1;
    // The broker took the shared subscriptions on this connection; it refused them once.
    bool sharedTaken_ = false;
    bool sharedRefused_ = false;
    bool withdrawn_ = false;
    std::uint64_t syncGeneration_ = 0;
    // The number of the current connection; written on the network thread only.
    std::atomic<std::uint64_t> connections_{0};
    // The topic of each message the broker has not answered yet.
    std::map<int, QByteArray> unacknowledged_;
    // The broker's reason code for each awaited message it has answered, until the caller takes it.
    std::map<int, int> answers_;
    std::set<int> awaited_;
    // The reason of the last refused login, so that the back-off's attempts say it once.
    int refusedLogin_ = 0;
    // Connections the broker dropped since that was last said, and when it was (network thread).
    int drops_ = 0;
    std::chrono::steady_clock::time_point dropSaid_;
};

}  // namespace tavro::hmi
