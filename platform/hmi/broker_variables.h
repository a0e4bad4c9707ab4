// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/hmi/broker_connection.h"
#include "src/shared/hmi_services.h"
#include "platform/hmi/variable_store.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>

namespace tavro::hmi {

// The process variables of one panel on an MQTT broker (topics and payload in
// variable_topics.h). Every value the broker sends is kept, so reads are answered at once and
// keep the last values while the broker is away. Names keep the spelling the broker first sent
// and match without regard to case; a name the broker has never sent is a failure naming it.
// Whether any of the plant's notification gateways is online (their presence topics) reads as
// gatewayOnlineVariable(), false until the broker says one is.
class BrokerVariables {
public:
    BrokerVariables(const BrokerSettings& settings, const QString& panel);

    const QString& panel() const { return panel_; }
    BrokerConnection& connection() { return *connection_; }

    Value read(const QString& name) const;
    // Publishes the value retained with QoS 1, under an identity of this write's own (the
    // connection's writeIdentityProperty), and keeps it, unless the broker has meanwhile sent
    // the variable (its own echo of the write, or a newer value: another client's that followed
    // it). Throws a Failure naming the variable and the broker while the broker is not reachable;
    // the kept value stays.
    //
    // A broker that crashes loses what it took since its last save. So after every new
    // connection the panel looks at what the broker sent back: a variable whose last word was
    // this panel's write and that the broker no longer holds (it sent nothing of it, or a value
    // from before the write) is written again, with the same identity, so that a request that
    // waited is taken after all, and one the gateway took already is known to it as the same.
    void write(const QString& name, const Value& value);
    // Publishes a key operation as a momentary event (keyEventTopic), QoS 1, not retained.
    // Throws a Failure naming the broker while it is not reachable.
    void publishKeyOperation(std::int32_t code);

private:
    void receive(const BrokerConnection::Message& message);
    void writeAgainWhatTheBrokerLost(std::uint64_t connection);

    struct Entry {
        QString name;
        Value value;
        QString problem;  // a payload that is not of the documented form
        QByteArray identity;  // of the value the broker last sent
        std::uint64_t heardOn = 0;  // the connection it came over; 0: not heard yet
        // This panel's last write of the variable, and the connection over which a message of
        // another writer was first heard after it (0: none), which ends the write's claim.
        Value own;
        QByteArray ownIdentity;
        std::uint64_t othersSince = 0;
    };
    QString panel_;
    mutable std::mutex mutex_;
    QHash<QString, Entry> entries_;  // keyed by the lower-case name
    // Counts what the broker sent; for each lower-case name, the count at its last message
    // (a removal included), so that a write keeps its value only where the broker has said
    // nothing newer of that variable meanwhile.
    std::uint64_t heard_ = 0;
    QHash<QString, std::uint64_t> lastHeard_;
    // The presence topics of the gateways that say they are online.
    QSet<QByteArray> gatewaysOnline_;
    std::unique_ptr<BrokerConnection> connection_;
};

// The module's variable service over a broker. Reads and writes of the controls are also
// recorded in the store, for the host's dump.
class BrokerVariableService : public VariableService {
public:
    BrokerVariableService(BrokerVariables& variables, VariableStore& record) : variables_(variables), record_(record) {}
    Value read(const QString& name) override
    {
        record_.recordControlRead(name);
        return variables_.read(name);
    }
    void write(const QString& name, const Value& value) override;

private:
    BrokerVariables& variables_;
    VariableStore& record_;
};

}  // namespace tavro::hmi
