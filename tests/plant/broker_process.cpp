// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "tests/plant/broker_process.h"

#include "tests/plant/loopback.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tavro::testing {

bool waitForListener(std::uint16_t port, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(fd);
        if (ok)
            return true;
        QThread::msleep(20);
    }
    return false;
}

namespace {

// The log is kept across restarts: a start is confirmed by one more "running" line.
qsizetype runningLines(const ChildProcess& broker) { return broker.log().count(QLatin1String(" running\n")); }

bool waitForRunning(ChildProcess& broker, qsizetype before)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000 && broker.running()) {
        if (runningLines(broker) > before)
            return true;
        QThread::msleep(20);
    }
    return false;
}

}  // namespace

BrokerProcess::BrokerProcess(const QString& folder) : folder_(folder) {}

BrokerProcess::~BrokerProcess() { stop(); }

QString BrokerProcess::address() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }

bool BrokerProcess::start()
{
    // The first start picks the port; a restart keeps it, so clients find the broker again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (port_ == 0 || attempt > 0)
            port_ = freeLoopbackPort();
        const QString config = QDir(folder_).filePath(QStringLiteral("mosquitto.conf"));
        QFile f(config);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        QString listener = QStringLiteral("listener %1 127.0.0.1\nallow_anonymous true\n").arg(port_);
        if (!settings_.isEmpty())
            listener = QString(settings_).replace(QLatin1String("{port}"), QString::number(port_)) + u'\n';
        f.write(listener.toUtf8());
        f.write(QStringLiteral("persistence true\n"
                               "persistence_location %1/\n"
                               "log_type error\n"
                               "log_type warning\n"
                               "log_type information\n"
                               "log_dest stderr\n")
                    .arg(folder_)
                    .toUtf8());
        // Started as root, mosquitto would switch to its own user, which cannot write the test's
        // folder; it stays who it is when told so.
        if (::geteuid() == 0)
            f.write("user root\n");
        f.close();
        process_ = std::make_unique<ChildProcess>(QStringLiteral("/usr/sbin/mosquitto"),
                                                  QStringList{QStringLiteral("-c"), config},
                                                  QDir(folder_).filePath(QStringLiteral("mosquitto.log")));
        // Another test's broker may have taken the port in the meantime; this one is up only when
        // it says so itself.
        const qsizetype before = runningLines(*process_);
        if (process_->start() && waitForRunning(*process_, before) && waitForListener(port_, 5000))
            return true;
        process_->kill();
    }
    return false;
}

void BrokerProcess::stop()
{
    if (process_)
        process_->stop();
}

void BrokerProcess::crash()
{
    if (process_)
        process_->kill();
}

bool BrokerProcess::save()
{
    if (!process_)
        return false;
    const auto saves = [&] { return process_->log().count(QLatin1String("Saving in-memory database")); };
    const qsizetype before = saves();
    process_->signal(SIGUSR1);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
        if (saves() > before)
            return true;
        QThread::msleep(20);
    }
    return false;
}

QString BrokerProcess::log() const { return process_ ? process_->log() : QString(); }

}  // namespace tavro::testing
