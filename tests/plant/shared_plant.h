// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "tests/plant/plant_fixture.h"
#include "tests/plant/postgres_cluster.h"

#include <QHash>
#include <QSet>

#include <map>

namespace tavro::testing {

// A plant whose gateways share one outbox in a PostgreSQL cluster of the test's own: gateway i
// (from 0) is "gw-i", logs in as the role gw_i and writes its log to notify-i.log.
struct SharedPlant : Plant {
    PostgresCluster db{dir.path()};
    std::vector<std::unique_ptr<ChildProcess>> gateways;
    // How long a gateway's claim lasts; short, so that a dead gateway's work passes on soon.
    int leaseSeconds = 10;

    explicit SharedPlant(int count)
    {
        EXPECT_TRUE(db.start()) << db.log().toStdString();
        // Short attempts, so that the lease may be short.
        gatewayChanges.insert(QStringLiteral("retry"), QJsonObject{{QStringLiteral("first"), 0.2},
                                                                   {QStringLiteral("max"), 1},
                                                                   {QStringLiteral("attempts"), 1000},
                                                                   {QStringLiteral("timeout"), 5}});
        for (int i = 0; i < count; ++i) {
            const QString role = QStringLiteral("gw_%1").arg(i);
            const QString passwordFile = db.addGateway(role, QStringLiteral("secret-%1-pw").arg(i));
            const QJsonObject shared{{QStringLiteral("postgresql"), db.connection(role)},
                                     {QStringLiteral("password_file"), passwordFile},
                                     {QStringLiteral("gateway"), QStringLiteral("gw-%1").arg(i)},
                                     {QStringLiteral("lease"), leaseSeconds}};
            const QString config = writeGatewayConfig(
                QStringLiteral("notify-%1.json").arg(i),
                QJsonObject{{QStringLiteral("outbox"), QJsonValue::Null}, {QStringLiteral("shared_outbox"), shared}});
            gateways.push_back(std::make_unique<ChildProcess>(QStringLiteral(TAVRO_NOTIFY),
                                                              QStringList{QStringLiteral("--config"), config},
                                                              dir.filePath(QStringLiteral("notify-%1.log").arg(i))));
        }
    }

    // Starts gateway i and waits until it has logged its start.
    void start(int i)
    {
        ChildProcess& g = *gateways.at(static_cast<size_t>(i));
        const qsizetype before = g.log().count(QLatin1String("tavro.notify: outbox"));
        ASSERT_TRUE(g.start());
        ASSERT_TRUE(eventually([&] { return g.log().count(QLatin1String("tavro.notify: outbox")) > before; }))
            << g.log().toStdString();
    }
    void startAll()
    {
        for (int i = 0; i < static_cast<int>(gateways.size()); ++i)
            ASSERT_NO_FATAL_FAILURE(start(i));
    }

    QString logs() const
    {
        QString out;
        for (size_t i = 0; i < gateways.size(); ++i)
            out += QStringLiteral("--- gateway %1:\n%2\n").arg(i).arg(gateways[i]->log().right(3000));
        return out + QStringLiteral("--- database:\n%1\n--- broker:\n%2\n")
                         .arg(db.log().right(2000), broker.log().right(2000));
    }

    // What became of the mails owed: of each (subject, recipient) expected, how many arrived,
    // and whether all copies carried one message id.
    struct Tally {
        int delivered = 0;  // expected mails that arrived at least once
        int duplicates = 0;  // copies beyond the first, each with the first's message id
        int otherKey = 0;  // copies with a message id of their own: a duplicate the outbox should not allow
        int lost = 0;  // expected mails that never arrived
        QStringList missing;
    };
    Tally tally(const QStringList& subjects, const QStringList& recipients) const
    {
        std::map<std::pair<QString, QString>, QStringList> ids;
        for (const SmtpSink::Mail& m : smtp.mails())
            for (const QString& r : m.recipients)
                ids[{m.subject(), r}] << m.header("Message-ID");
        Tally t;
        for (const QString& s : subjects)
            for (const QString& r : recipients) {
                const auto it = ids.find({s, r});
                if (it == ids.end()) {
                    ++t.lost;
                    t.missing << s;
                    continue;
                }
                ++t.delivered;
                for (qsizetype i = 1; i < it->second.size(); ++i)
                    ++(it->second[i] == it->second[0] ? t.duplicates : t.otherKey);
            }
        return t;
    }
};

}  // namespace tavro::testing
