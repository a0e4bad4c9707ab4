// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "platform/hmi/broker_variables.h"

#include "src/shared/failure.h"
#include "src/shared/notification_outcome.h"
#include "platform/hmi/variable_topics.h"

#include <QUuid>

#include <unistd.h>

namespace tavro::hmi {

namespace {

// How long a write waits for the broker to take or refuse it; a broker this slow to answer
// gets the value all the same.
constexpr int writeAnswerMs = 2000;

}  // namespace

BrokerVariables::BrokerVariables(const BrokerSettings& settings, const QString& panel) : panel_(panel)
{
    if (panel.isEmpty())
        throw Failure(TypeMismatch, QStringLiteral("a panel on a broker needs a panel name"),
                      QStringLiteral("Tavro.BrokerVariables"), lcHmi);
    const QString clientId = QStringLiteral("tavro-panel-%1-%2").arg(escapeTopicLevel(panel)).arg(::getpid());
    // On a broker the gateway is the HMI side that takes the requests: until it says it is online,
    // it is not.
    const QString online = gatewayOnlineVariable();
    entries_.insert(online.toLower(), Entry{online, Value(false), QString()});
    BrokerConnection::Options options;
    options.onSynchronised = [this](std::uint64_t connection) { writeAgainWhatTheBrokerLost(connection); };
    connection_ = std::make_unique<BrokerConnection>(
        settings, clientId,
        std::vector<QByteArray>{panelVariablesFilter(panel), panelOutcomesFilter(panel), gatewayPresenceFilter()},
        [this](const BrokerConnection::Message& m) { receive(m); }, std::move(options));
    connection_->start();
}

void BrokerVariables::receive(const BrokerConnection::Message& message)
{
    if (message.topic.startsWith(gatewayPresenceFilter().chopped(1))) {
        // Online while any gateway says it is: one that stops leaves the others' word standing. A
        // presence removed from the broker, or one that cannot be read, is a gateway not online.
        bool online = false;
        try {
            online =
                !message.payload.isEmpty() && decodeVariablePayload(message.payload, gatewayOnlineVariable()).toBool();
        } catch (const Failure&) {
        }
        const QString name = gatewayOnlineVariable();
        std::lock_guard lock(mutex_);
        if (online)
            gatewaysOnline_.insert(message.topic);
        else
            gatewaysOnline_.remove(message.topic);
        entries_.insert(name.toLower(), Entry{name, Value(!gatewaysOnline_.isEmpty()), QString()});
        lastHeard_.insert(name.toLower(), ++heard_);
        return;
    }
    auto address = parseVariableTopic(message.topic);
    // An outcome is the gateway's word only: one written among the panel's own variables (which
    // anyone with the panel's login could) is not read.
    if (address && isOutcomeVariable(address->name))
        return;
    if (!address)
        address = parseOutcomeTopic(message.topic);
    if (!address || address->panel != panel_)
        return;
    std::lock_guard lock(mutex_);
    const QString key = address->name.toLower();
    lastHeard_.insert(key, ++heard_);
    if (message.payload.isEmpty()) {
        // The variable was removed from the broker.
        entries_.remove(key);
        return;
    }
    auto it = entries_.find(key);
    if (it == entries_.end())
        it = entries_.insert(key, Entry{address->name, Value(), QString()});
    it->identity = message.identity;
    it->heardOn = message.connection;
    if (!it->ownIdentity.isEmpty()) {
        // The write's own echo is later than anything the broker took before it.
        if (message.identity == it->ownIdentity)
            it->othersSince = 0;
        else if (it->othersSince == 0)
            it->othersSince = message.connection;
    }
    try {
        it->value = decodeVariablePayload(message.payload, it->name);
        it->problem.clear();
    } catch (const Failure& f) {
        it->problem = f.description();
    }
}

Value BrokerVariables::read(const QString& name) const
{
    std::lock_guard lock(mutex_);
    const auto it = entries_.constFind(name.toLower());
    if (it == entries_.constEnd()) {
        const QString why =
            connection_->connected()
                ? QStringLiteral("the broker at %1 has no value under %2")
                      .arg(connection_->settings().address(), QString::fromLatin1(variableTopic(panel_, name)))
                : QStringLiteral("the broker at %1 is not reachable").arg(connection_->settings().address());
        throw Failure(ItemNotFound, QStringLiteral("unknown process variable: %1 (%2)").arg(name, why),
                      QStringLiteral("Tavro.BrokerVariables"), lcHmi);
    }
    if (!it->problem.isEmpty())
        throw Failure(TypeMismatch, it->problem, QStringLiteral("Tavro.BrokerVariables"), lcHmi);
    return it->value;
}

void BrokerVariables::publishKeyOperation(std::int32_t code)
{
    try {
        connection_->publish(keyEventTopic(panel_), encodeKeyEventPayload(code), false);
    } catch (const Failure& f) {
        throw Failure(f.number(), QStringLiteral("key operation %1 not published: %2").arg(code).arg(f.description()),
                      QStringLiteral("Tavro.BrokerVariables"), lcHmi);
    }
}

void BrokerVariables::write(const QString& name, const Value& value)
{
    // One topic per variable, whatever the letter case of the caller's name.
    const QString key = name.toLower();
    QString stored = name;
    std::uint64_t before = 0;
    const QByteArray identity = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    {
        std::lock_guard lock(mutex_);
        auto it = entries_.find(key);
        if (it == entries_.end())
            it = entries_.insert(key, Entry{name, Value(), QString()});
        stored = it->name;
        before = heard_;
        // Known before the broker's echo can come back.
        it->own = value;
        it->ownIdentity = identity;
        it->othersSince = 0;
    }
    try {
        // Not under the lock: the network thread hands over what the broker sends meanwhile.
        // Answered within the time or not, the value stands; a refusal (a login that may not
        // write this panel's variables) is the write's failure.
        connection_->publishAcknowledged(variableTopic(panel_, stored), encodeVariablePayload(value), true,
                                         writeAnswerMs, identity);
    } catch (const Failure& f) {
        {
            // Not written: nothing of it is to be written again.
            std::lock_guard lock(mutex_);
            const auto it = entries_.find(key);
            if (it != entries_.end() && it->ownIdentity == identity) {
                it->ownIdentity.clear();
                if (it->heardOn == 0)
                    entries_.erase(it);
            }
        }
        throw Failure(f.number(), QStringLiteral("process variable %1 not written: %2").arg(name, f.description()),
                      QStringLiteral("Tavro.BrokerVariables"), lcHmi);
    }
    std::lock_guard lock(mutex_);
    // What the broker sent of the variable since the write went out is the write coming back (a
    // panel hears its own variables), what another client wrote after it (the gateway empties a
    // request the moment it has taken it, and that may arrive before this thread runs again), or
    // what came just before it, which the write's coming back follows. The broker's word is the
    // later one: keeping the written value over it would hold a value the broker no longer has.
    if (lastHeard_.value(key) > before)
        return;
    auto it = entries_.find(key);
    if (it == entries_.end())
        it = entries_.insert(key, Entry{stored, value, QString()});
    it->value = value;
    it->identity = identity;
    it->problem.clear();
}

void BrokerVariables::writeAgainWhatTheBrokerLost(std::uint64_t connection)
{
    // On the network thread, once the broker has sent what it holds after a new connection.
    std::vector<std::pair<QString, Entry>> lost;
    {
        std::lock_guard lock(mutex_);
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            const Entry& e = it.value();
            const bool claimed = !e.ownIdentity.isEmpty() && (e.othersSince == 0 || e.othersSince == connection);
            const bool held = e.heardOn == connection && e.identity == e.ownIdentity;
            if (claimed && !held)
                lost.emplace_back(it.key(), e);
        }
    }
    for (const auto& [key, e] : lost) {
        qCWarning(lcHmi).noquote() << QStringLiteral("the broker at %1 lost %2 of panel %3: written again")
                                          .arg(connection_->settings().address(), printable(e.name), printable(panel_));
        try {
            connection_->publish(variableTopic(panel_, e.name), encodeVariablePayload(e.own), true, e.ownIdentity);
        } catch (const Failure& f) {
            qCWarning(lcHmi).noquote() << f.description();
        }
        std::lock_guard lock(mutex_);
        const auto it = entries_.find(key);
        if (it != entries_.end() && it->ownIdentity == e.ownIdentity) {
            it->value = e.own;
            it->problem.clear();
        }
    }
}

void BrokerVariableService::write(const QString& name, const Value& value)
{
    variables_.write(name, value);
    record_.recordControlWrite(name, value);
}

}  // namespace tavro::hmi
