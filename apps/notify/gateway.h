#pragma once

#include "platform/hmi/broker_connection.h"
#include "apps/notify/clock.h"
#include "apps/notify/delivery_sender.h"
#include "apps/notify/gateway_config.h"
#include "apps/notify/outbox.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace tavro::notify {

// The notification gateway: takes the requests of every panel on the broker into the outbox
// and empties their variables, then sends what they ask for, retrying with back-off until each
// delivery is sent or has failed for good. Outcomes go to the log and to the panel's status
// topic. Its times are the clock's, which outlives it.
class Gateway {
public:
    // Opens the outbox and starts the delivery thread and the broker connection. Throws a
    // Failure naming the outbox when it cannot be opened.
    Gateway(GatewayConfig config, const Clock& clock);
    ~Gateway();
    Gateway(const Gateway&) = delete;
    Gateway& operator=(const Gateway&) = delete;

private:
    void stopWorker();
    void receive(const hmi::BrokerConnection::Message& message);
    void takeRequest(const QString& panel, const QString& variable, const QString& designation, const QString& text);
    RequestPlan plan(const QString& panel, const QString& designation, const QString& text) const;
    void empty(const QString& panel, const QString& variable);
    void deliverAll();
    void report(const QString& panel, const QString& variable, const QString& key, const QString& state,
                const QString& reason);

    GatewayConfig config_;
    const Clock& clock_;
    Outbox intake_;
    std::unique_ptr<DeliverySender> mail_;
    std::unique_ptr<DeliverySender> sms_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool work_ = false;
    std::thread worker_;
    std::unique_ptr<hmi::BrokerConnection> connection_;
};

}  // namespace tavro::notify
