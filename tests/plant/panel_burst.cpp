// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// Panels for bursts, in a process of their own (a client library waits on at most 1,024
// descriptors, so one process holds a few hundred connections): panel_burst ADDRESS PREFIX FIRST
// COUNT TEXT connects panels PREFIX<FIRST> ... PREFIX<FIRST+COUNT-1>, each its own client, and
// prints "ready" once every one has the broker's values. Each SIGUSR1 is a round of requests:
// every panel waits until its last request was taken (its request variable of machine M1 reads
// empty), then writes TEXT there. Each SIGRTMIN is the same with the request variable of machine
// F1, which no gateway is configured for: a benchmark's own pipeline takes it. Each SIGUSR2 writes
// TEXT to a variable nobody takes, for the broker alone. In TEXT, {panel} is the panel's number, {round} the round's, and {time} the
// monotonic clock's nanoseconds at the write. After each round it prints "round N written"; a
// panel whose last request is long in being taken it names ("waiting for PREFIX7: ...").
// SIGTERM ends it.
#include "platform/hmi/broker_variables.h"
#include "src/shared/failure.h"

#include <QThread>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

using namespace tavro;

int main(int argc, char** argv)
{
    if (argc != 6)
        return 64;
    sigset_t awaited;
    sigemptyset(&awaited);
    for (int s : {SIGUSR1, SIGUSR2, SIGRTMIN, SIGTERM})
        sigaddset(&awaited, s);
    pthread_sigmask(SIG_BLOCK, &awaited, nullptr);

    hmi::BrokerSettings settings;
    hmi::setBrokerAddress(settings, QString::fromLocal8Bit(argv[1]));
    const QString prefix = QString::fromLocal8Bit(argv[2]);
    const int first = std::atoi(argv[3]), count = std::atoi(argv[4]);
    const QString text = QString::fromLocal8Bit(argv[5]);
    const QString gatewayRequest = QStringLiteral("Ch-1.M1_T_sms<.mM1_sms>");
    const QString floorRequest = QStringLiteral("Ch-1.F1_T_sms<.mF1_sms>");
    QString request = gatewayRequest;
    const QString echo = QStringLiteral("Ch-1.M1_T_ech<.mM1_ech>");

    std::vector<std::unique_ptr<hmi::BrokerVariables>> panels;
    for (int i = first; i < first + count; ++i)
        panels.push_back(std::make_unique<hmi::BrokerVariables>(settings, prefix + QString::number(i)));
    for (auto& p : panels)
        if (!p->connection().waitSynchronised(30000))
            return 69;
    std::printf("ready\n");
    std::fflush(stdout);

    const auto taken = [&](hmi::BrokerVariables& p) {
        try {
            return p.read(request).toText().isEmpty();
        } catch (const Failure&) {
            return true;  // never written
        }
    };
    const auto reads = [&](hmi::BrokerVariables& p) {
        try {
            return p.read(request).toText();
        } catch (const Failure& f) {
            return f.description();
        }
    };
    for (int round = 0;; ++round) {
        int got = 0;
        sigwait(&awaited, &got);
        if (got == SIGTERM)
            return 0;
        request = got == SIGRTMIN ? floorRequest : gatewayRequest;
        for (int i = 0; i < count; ++i) {
            hmi::BrokerVariables& p = *panels[static_cast<size_t>(i)];
            if (got != SIGUSR2) {
                // Said once, for a test that fails: the panels still waiting and what they read.
                constexpr int namedAfterPolls = 3000;
                for (int polls = 0; !taken(p); ++polls) {
                    if (polls == namedAfterPolls) {
                        std::printf("waiting for %s: its request variable reads %s\n", qPrintable(p.panel()),
                                    qPrintable(reads(p)));
                        std::fflush(stdout);
                    }
                    QThread::msleep(1);
                }
            }
            const auto now = std::chrono::steady_clock::now().time_since_epoch();
            QString value = text;
            value.replace(QLatin1String("{panel}"), QString::number(first + i))
                .replace(QLatin1String("{round}"), QString::number(round))
                .replace(QLatin1String("{time}"),
                         QString::number(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
            p.write(got == SIGUSR2 ? echo : request, Value(value));
        }
        for (auto& p : panels)
            p->connection().waitPublished(30000);
        std::printf("round %d written\n", round);
        std::fflush(stdout);
    }
}
