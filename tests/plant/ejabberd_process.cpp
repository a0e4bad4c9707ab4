// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "tests/plant/ejabberd_process.h"

#include "tests/plant/broker_process.h"
#include "tests/plant/loopback.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavro::testing {

// Runs an ejabberd server in the foreground as a child process, with its configuration, spool and
// logs in one folder. The constructor makes the folder, start() writes the configuration for a
// free port and waits for the listener, and stop() asks the node to end and waits for the child.
// Starting and stopping share the arguments made by control(), so both address the same node. The
// process id and part of the object's address in the node's name help to keep servers of parallel
// tests apart.
EjabberdProcess::EjabberdProcess(const QString& folder)
    : folder_(QDir(folder).filePath(QStringLiteral("ejabberd"))),
      node_(QStringLiteral("tavro%1x%2@localhost").arg(::getpid()).arg(reinterpret_cast<quintptr>(this) % 100000))
{
    QDir().mkpath(folder_ + QStringLiteral("/spool"));
    QDir().mkpath(folder_ + QStringLiteral("/logs"));
    // Under root, ejabberdctl runs the server as the user ejabberd, who reaches its folder
    // through the test's.
    if (::geteuid() == 0) {
        ::chmod(QFile::encodeName(folder).constData(), 0711);
        // On a machine without that user the folders keep their owner.
        if (const passwd* pw = ::getpwnam("ejabberd"))
            for (const QString& f : {folder_, folder_ + QStringLiteral("/spool"), folder_ + QStringLiteral("/logs")})
                if (::chown(QFile::encodeName(f).constData(), pw->pw_uid, pw->pw_gid) != 0)
                    ::perror("chown");
    }
}

EjabberdProcess::~EjabberdProcess() { stop(); }

QStringList EjabberdProcess::control(const QString& command) const
{
    return {QStringLiteral("--config-dir"),
            folder_,
            QStringLiteral("--config"),
            folder_ + QStringLiteral("/ejabberd.yml"),
            QStringLiteral("--ctl-config"),
            folder_ + QStringLiteral("/ejabberdctl.cfg"),
            QStringLiteral("--spool"),
            folder_ + QStringLiteral("/spool"),
            QStringLiteral("--logs"),
            folder_ + QStringLiteral("/logs"),
            QStringLiteral("--node"),
            node_,
            command};
}

bool EjabberdProcess::start()
{
    // Chosen anew at each start, so address() has to be asked after start().
    port_ = freeLoopbackPort();
    QFile config(folder_ + QStringLiteral("/ejabberd.yml"));
    if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    config.write(QStringLiteral("hosts:\n  - localhost\nloglevel: info\ncertfiles: []\n"
                                "auth_method: [anonymous]\nanonymous_protocol: login_anon\n"
                                "allow_multiple_connections: true\n"
                                "listen:\n  -\n    port: %1\n    ip: \"127.0.0.1\"\n    module: mod_mqtt\n"
                                "    backlog: 1000\n"
                                "modules:\n  mod_mqtt:\n    access_publish:\n      \"#\":\n        - allow\n"
                                "    access_subscribe:\n      \"#\":\n        - allow\n")
                     .arg(port_)
                     .toUtf8());
    config.close();
    // Left empty, so that the file named by --ctl-config exists and sets nothing.
    QFile ctl(folder_ + QStringLiteral("/ejabberdctl.cfg"));
    ctl.open(QIODevice::WriteOnly | QIODevice::Truncate);
    ctl.close();
    // Written after the constructor's chown, these files belong to the test's own user; the
    // server's user reads them through the bits for others.
    for (const QString& f : {config.fileName(), ctl.fileName()})
        QFile::setPermissions(f, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                     QFileDevice::ReadOther);
    process_ =
        std::make_unique<ChildProcess>(QStringLiteral("/usr/sbin/ejabberdctl"), control(QStringLiteral("foreground")),
                                       QDir(folder_).filePath(QStringLiteral("console.log")));
    // On failure process_ stays set, so stop() and the destructor still end a server that came up
    // too late.
    return process_->start() && waitForListener(port_, 60000);
}

void EjabberdProcess::stop()
{
    // Lets the destructor follow an explicit stop(), or a start() that never made the process.
    if (!process_)
        return;
    // The server runs under ejabberdctl as another user: asked to stop by its own control.
    QProcess::execute(QStringLiteral("/usr/sbin/ejabberdctl"), control(QStringLiteral("stop")));
    // The control command only asks; the child gets up to 20 s to end before its object goes.
    process_->wait(20000);
    process_.reset();
}

QString EjabberdProcess::address() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }

QString EjabberdProcess::log() const
{
    QFile f(QDir(folder_).filePath(QStringLiteral("logs/ejabberd.log")));
    // Empty also while the server has not made its log yet.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace tavro::testing
