// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "tests/plant/plant_fixture.h"
#include "tests/plant/postgres_cluster.h"

#include <functional>

namespace tavro::testing {

// Gateways of a plant that share one outbox in a PostgreSQL cluster of the test's own, each a
// process: gateway i (from 0) is "gw-i", logs in to the database as the role gw_i and writes its
// log to notify-i.log. Their configuration is the plant's (its changes included), with the shared
// outbox in place of the SQLite file and an acknowledgement endpoint on a port of each one's own;
// `each` adds what else differs from gateway to gateway.
struct SharedGateways {
    Plant& plant;
    PostgresCluster db{plant.dir.path()};
    std::vector<std::unique_ptr<ChildProcess>> gateways;

    // How long a gateway's claim lasts: short, so that a dead gateway's work passes on soon; twice
    // the attempts' time-out, which is short for that.
    static constexpr int leaseSeconds = 10;

    SharedGateways(Plant& p, int count, const std::function<QJsonObject(int)>& each = {}) : plant(p)
    {
        EXPECT_TRUE(db.start()) << db.log().toStdString();
        plant.gatewayChanges.insert(QStringLiteral("retry"), QJsonObject{{QStringLiteral("first"), 0.2},
                                                                         {QStringLiteral("max"), 1},
                                                                         {QStringLiteral("attempts"), 1000},
                                                                         {QStringLiteral("timeout"), 5}});
        for (int i = 0; i < count; ++i) {
            const QString role = QStringLiteral("gw_%1").arg(i);
            const QString passwordFile = db.addGateway(role, QStringLiteral("secret-%1-pw").arg(i));
            QJsonObject more{{QStringLiteral("outbox"), QJsonValue::Null},
                             {QStringLiteral("shared_outbox"),
                              QJsonObject{{QStringLiteral("postgresql"), db.connection(role)},
                                          {QStringLiteral("password_file"), passwordFile},
                                          {QStringLiteral("gateway"), QStringLiteral("gw-%1").arg(i)},
                                          {QStringLiteral("lease"), leaseSeconds}}}};
            // Each gateway's acknowledgement endpoint on a port of its own.
            if (plant.gatewayChanges.contains(QStringLiteral("acknowledgement"))) {
                QJsonObject endpoint = plant.gatewayChanges.value(QStringLiteral("acknowledgement")).toObject();
                endpoint.insert(QStringLiteral("listen"), QStringLiteral("127.0.0.1:%1").arg(freeLoopbackPort()));
                more.insert(QStringLiteral("acknowledgement"), endpoint);
            }
            if (each) {
                const QJsonObject own = each(i);
                for (auto it = own.begin(); it != own.end(); ++it)
                    more.insert(it.key(), it.value());
            }
            const QString config = plant.writeGatewayConfig(QStringLiteral("notify-%1.json").arg(i), more);
            gateways.push_back(std::make_unique<ChildProcess>(
                QStringLiteral(TAVRO_NOTIFY), QStringList{QStringLiteral("--config"), config},
                plant.dir.filePath(QStringLiteral("notify-%1.log").arg(i))));
        }
    }

    ChildProcess& operator[](int i) { return *gateways.at(static_cast<size_t>(i)); }

    // Starts gateway i and waits until it has logged its start.
    bool start(int i)
    {
        ChildProcess& g = (*this)[i];
        const qsizetype before = g.log().count(QLatin1String("tavro.notify: outbox"));
        return g.start() && eventually([&] {
                   return g.log().count(QLatin1String("tavro.notify: outbox")) > before || !g.running();
               }) &&
               g.running();
    }
    bool startAll()
    {
        for (int i = 0; i < static_cast<int>(gateways.size()); ++i)
            if (!start(i))
                return false;
        return true;
    }

    // Cuts gateway i off from the database (its role may not log in, and its sessions end) while
    // it keeps the broker; and lets it in again.
    void cutOff(int i)
    {
        db.sql(QStringLiteral("ALTER ROLE gw_%1 NOLOGIN; SELECT pg_terminate_backend(pid) FROM pg_stat_activity"
                              " WHERE usename = 'gw_%1'")
                   .arg(i));
    }
    void letIn(int i) { db.sql(QStringLiteral("ALTER ROLE gw_%1 LOGIN").arg(i)); }

    QString logs() const
    {
        QString out;
        for (size_t i = 0; i < gateways.size(); ++i)
            out += QStringLiteral("--- gateway %1:\n%2\n").arg(i).arg(gateways[i]->log().right(3000));
        return out + QStringLiteral("--- database:\n%1\n").arg(db.log().right(2000));
    }
};

}  // namespace tavro::testing
