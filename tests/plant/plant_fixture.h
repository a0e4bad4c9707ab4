// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/hmi/broker_connection.h"
#include "tests/plant/broker_process.h"
#include "platform/hmi/broker_variables.h"
#include "tests/plant/child_process.h"
#include "src/shared/failure.h"
#include "src/shared/notification_outcome.h"
#include "tests/plant/loopback.h"
#include "tests/plant/smtp_sink.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

namespace tavro::testing {

// Polls until the condition holds; false when the time ran out. Broker round trips take
// milliseconds, but a loaded test machine may need seconds.
template <class Condition>
bool eventually(Condition condition, int timeoutMs = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(20);
    }
    return true;
}

// What the gateway reports on the status topics of every panel.
class StatusWatcher {
public:
    explicit StatusWatcher(const hmi::BrokerSettings& broker)
        : connection_(broker, QStringLiteral("status-watcher"), {QByteArray("tavro/+/notify/status")},
                      [this](const hmi::BrokerConnection::Message& m) {
                          std::lock_guard lock(mutex_);
                          reports_.push_back(QJsonDocument::fromJson(m.payload).object());
                      })
    {
        connection_.start();
    }
    bool ready(int timeoutMs = 10000) { return connection_.waitSynchronised(timeoutMs); }
    std::vector<QJsonObject> reports(const QString& state) const
    {
        std::lock_guard lock(mutex_);
        std::vector<QJsonObject> out;
        for (const QJsonObject& r : reports_)
            if (r.value(QLatin1String("state")).toString() == state)
                out.push_back(r);
        return out;
    }

private:
    mutable std::mutex mutex_;
    std::vector<QJsonObject> reports_;
    hmi::BrokerConnection connection_;
};

// A client's settings for a test's broker: a quick reconnect and keep-alive.
inline hmi::BrokerSettings testBrokerSettings(const BrokerProcess& broker)
{
    hmi::BrokerSettings s;
    hmi::setBrokerAddress(s, broker.address());
    s.reconnectMinSeconds = 1;
    s.reconnectMaxSeconds = 2;
    s.keepAliveSeconds = 5;
    return s;
}

// A plant on loopback ports: a mosquitto broker, an SMTP sink, an HTTP sink for SMS and the
// gateway, all started by the test and ended with it.
struct Plant {
    QTemporaryDir dir;
    BrokerProcess broker{dir.path()};
    SmtpSink smtp;
    HttpSink sms;
    std::unique_ptr<ChildProcess> gateway;
    QString gatewayLog = dir.filePath(QStringLiteral("notify.log"));
    // Entries of the gateway's configuration that a test wants otherwise: each replaces the
    // entry of that name as a whole.
    QJsonObject gatewayChanges;
    // A program the gateway runs under, with its arguments (prlimit and its limits, say).
    QStringList gatewayUnder;

    Plant()
    {
        EXPECT_TRUE(broker.start()) << broker.log().toStdString();
        EXPECT_TRUE(sms.start());
    }

    hmi::BrokerSettings settings() const { return testBrokerSettings(broker); }

    // Recipients: machine M1 mails to two, machine M2 sends SMS to two. In the file of that name;
    // the entries of `more` after the test's changes, an entry that is null left out.
    QString writeGatewayConfig(const QString& name = QStringLiteral("notify.json"), const QJsonObject& more = {})
    {
        QJsonObject machines{
            {QStringLiteral("M1"),
             QJsonObject{{QStringLiteral("Mail 1"),
                          QJsonArray{QStringLiteral("shift@plant.test"), QStringLiteral("chief@plant.test")}},
                         {QStringLiteral("Mail 2"), QJsonArray{QStringLiteral("service@plant.test")}}}},
            {QStringLiteral("M2"), QJsonObject{{QStringLiteral("SMS 2"), QJsonArray{QStringLiteral("+4917000001"),
                                                                                    QStringLiteral("+4917000002")}}}}};
        QJsonObject config{
            {QStringLiteral("broker"),
             QJsonObject{
                 {QStringLiteral("address"), broker.address()},
                 {QStringLiteral("reconnect"), QJsonObject{{QStringLiteral("min"), 1}, {QStringLiteral("max"), 2}}}}},
            {QStringLiteral("outbox"), QStringLiteral("outbox.sqlite")},
            {QStringLiteral("mail"), QJsonObject{{QStringLiteral("url"), smtp.url()},
                                                 {QStringLiteral("from"), QStringLiteral("panels@plant.test")},
                                                 {QStringLiteral("password"), QStringLiteral("mail-secret-1")}}},
            {QStringLiteral("sms"),
             QJsonObject{{QStringLiteral("url"), sms.url()}, {QStringLiteral("token"), QStringLiteral("sms-token-1")}}},
            {QStringLiteral("retry"), QJsonObject{{QStringLiteral("first"), 0.2},
                                                  {QStringLiteral("max"), 1},
                                                  {QStringLiteral("attempts"), 1000},
                                                  {QStringLiteral("timeout"), 10}}},
            {QStringLiteral("machines"), machines}};
        for (const QJsonObject& changes : {gatewayChanges, more})
            for (auto it = changes.begin(); it != changes.end(); ++it) {
                if (it.value().isNull())
                    config.remove(it.key());
                else
                    config.insert(it.key(), it.value());
            }
        const QString file = dir.filePath(name);
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(QJsonDocument(config).toJson());
        return file;
    }

    void startGateway()
    {
        if (!gateway) {
            QStringList command = gatewayUnder;
            command << QStringLiteral(TAVRO_NOTIFY) << QStringLiteral("--config") << writeGatewayConfig();
            const QString program = command.takeFirst();
            gateway = std::make_unique<ChildProcess>(program, command, gatewayLog);
        }
        ASSERT_TRUE(gateway->start());
        // Up once it has subscribed: it logs its start before connecting, so wait for the line
        // and then for the broker to have it.
        ASSERT_TRUE(eventually([&] { return gateway->log().contains(QLatin1String("tavro.notify: outbox")); }))
            << gateway->log().toStdString();
    }

    std::unique_ptr<hmi::BrokerVariables> panel(const QString& name)
    {
        auto p = std::make_unique<hmi::BrokerVariables>(settings(), name);
        EXPECT_TRUE(p->connection().waitSynchronised(10000));
        return p;
    }

    // The panel's request variable reads empty again: the gateway has taken the request.
    static bool taken(hmi::BrokerVariables& panel, const QString& designation)
    {
        try {
            return panel.read(requestVariable(designation)).toText().isEmpty();
        } catch (const Failure&) {
            return false;
        }
    }

    std::vector<SmtpSink::Mail> mailsWithSubject(const QString& subject) const
    {
        std::vector<SmtpSink::Mail> out;
        for (const SmtpSink::Mail& m : smtp.mails())
            if (m.subject() == subject)
                out.push_back(m);
        return out;
    }
};

}  // namespace tavro::testing
