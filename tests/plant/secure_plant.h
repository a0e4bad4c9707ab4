// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

// A plant's broker as an administrator sets it up: the shipped mosquitto settings with a password
// file made by mosquitto_passwd, the access list tavro-notify --print-acl makes, and TLS with a
// plant CA and a broker certificate that openssl makes here.
#include "tests/plant/plant_fixture.h"

#include "platform/hmi/broker_settings.h"

#include <QProcess>

namespace tavro::testing {

// Runs a program to its end; its standard output, or a failure with what it said.
inline QByteArray run(const QString& program, const QStringList& arguments, const QString& folder)
{
    // The checks here are EXPECT, since gtest's ASSERT macros need a function that returns void. A
    // failed command therefore marks the test failed, and the caller still gets whatever output
    // there was.
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(program, arguments);
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    // Standard output only: the error channel is kept apart, so warnings a program prints cannot
    // end up in a file made from this result, such as the access list.
    return p.readAllStandardOutput();
}

// Replaces the whole file if it exists, which lets the gateway's configuration be written twice.
// The text is flushed and the file closed on return, so a program started afterwards reads all of
// it. A failed open ends only this function; the caller goes on.
inline void writeFile(const QString& file, const QByteArray& text)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << file.toStdString();
    f.write(text);
}

// A file that cannot be opened reads as an empty string, the same as an empty file, so callers
// have to check for the content they need.
inline QString readFile(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Once constructed, the broker has been started and the configuration written, but the gateway
// runs only after startGateway(). The order of the members matters: broker takes its path from
// dir, and destruction in reverse order releases the gateway first and removes the folder last.
struct SecurePlant {
    QTemporaryDir dir;
    BrokerProcess broker{dir.path()};
    SmtpSink smtp;
    std::unique_ptr<ChildProcess> gateway;

    // The password goes only into the gateway's configuration; the broker's password file always
    // has "pw-notify" for notify. Passing "wrong", say, gives a gateway whose login does not
    // match.
    explicit SecurePlant(const QString& gatewayPassword = QStringLiteral("pw-notify"))
    {
        const QString d = dir.path();
        // The plant's CA, and the broker's certificate for its name and address.
        run(QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
             QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("3650"), QStringLiteral("-subj"),
             QStringLiteral("/CN=Plant CA"), QStringLiteral("-keyout"), QStringLiteral("plant-ca.key"),
             QStringLiteral("-out"), QStringLiteral("plant-ca.pem")},
            d);
        run(QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
             QStringLiteral("-nodes"), QStringLiteral("-subj"), QStringLiteral("/CN=plc-gw"), QStringLiteral("-addext"),
             QStringLiteral("subjectAltName=DNS:plc-gw,IP:127.0.0.1"), QStringLiteral("-keyout"),
             QStringLiteral("broker.key"), QStringLiteral("-out"), QStringLiteral("broker.csr")},
            d);
        // The CA signs the request. Without -copy_extensions the subjectAltName of the request
        // would be dropped from the certificate, and clients that check the host would refuse it.
        run(QStringLiteral("openssl"),
            {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), QStringLiteral("broker.csr"),
             QStringLiteral("-CA"), QStringLiteral("plant-ca.pem"), QStringLiteral("-CAkey"),
             QStringLiteral("plant-ca.key"), QStringLiteral("-CAcreateserial"), QStringLiteral("-days"),
             QStringLiteral("825"), QStringLiteral("-copy_extensions"), QStringLiteral("copy"), QStringLiteral("-out"),
             QStringLiteral("broker.pem")},
            d);
        const QString passwords = dir.filePath(QStringLiteral("tavro.passwd"));
        // -c creates the file afresh, so it belongs to this first call only; in the loop below it
        // would throw away the logins already added.
        run(QStringLiteral("mosquitto_passwd"),
            {QStringLiteral("-c"), QStringLiteral("-b"), passwords, QStringLiteral("notify"),
             QStringLiteral("pw-notify")},
            d);
        // Each password is "pw-" and the login, as in pw-line1; the one-argument login() relies on
        // that.
        for (const char* login : {"line1", "line2", "plc-gw"})
            run(QStringLiteral("mosquitto_passwd"),
                {QStringLiteral("-b"), passwords, QLatin1String(login), QStringLiteral("pw-") + QLatin1String(login)},
                d);
        // The access list is made from this configuration, so it has to exist before the broker
        // starts and its port is known.
        const QString config = writeGatewayConfig(gatewayPassword);
        writeFile(dir.filePath(QStringLiteral("tavro.acl")),
                  run(QStringLiteral(TAVRO_NOTIFY), {QStringLiteral("--print-acl"), config}, d));
        // The shipped settings, with the test's folder for /etc/mosquitto and a loopback port.
        QString settings = readFile(QStringLiteral(TAVRO_BROKER_SETTINGS));
        // replace() does nothing when it finds no match, so a changed listener line in the shipped
        // settings has to be caught here.
        EXPECT_TRUE(settings.contains(QLatin1String("listener 8883\n")));
        // The longer path goes first: the shorter one matches it too, and would turn
        // /etc/mosquitto/certs/x into certs/x under the test's folder, where no certs folder is
        // made.
        settings.replace(QLatin1String("listener 8883\n"), QLatin1String("listener {port} 127.0.0.1\n"))
            .replace(QLatin1String("/etc/mosquitto/certs/"), d + u'/')
            .replace(QLatin1String("/etc/mosquitto/"), d + u'/');
        // Each turned-away login is a line of the broker's log.
        broker.restrict(settings + QStringLiteral("log_type notice\n"));
        EXPECT_TRUE(broker.start()) << broker.log().toStdString();
        // Now with the port the broker took.
        writeGatewayConfig(gatewayPassword);
    }

    // Only fills in the settings and connects nothing, so a test may pass a wrong password on
    // purpose. The CA file lets the client verify the certificate made above. Equal reconnect
    // limits keep the wait at one second.
    hmi::BrokerSettings login(const QString& user, const QString& password) const
    {
        hmi::BrokerSettings s;
        hmi::setBrokerAddress(s, broker.address());
        s.username = user;
        s.password = password;
        s.caFile = dir.filePath(QStringLiteral("plant-ca.pem"));
        s.reconnectMinSeconds = 1;
        s.reconnectMaxSeconds = 1;
        return s;
    }
    hmi::BrokerSettings login(const QString& user) const { return login(user, QStringLiteral("pw-") + user); }

    // Uses the bare loopback address while the broker has no port, and its real address
    // afterwards. The logins under "access" are the ones in the password file, so a new panel or
    // feed has to be added in both places.
    QString writeGatewayConfig(const QString& password)
    {
        const QJsonObject config{
            {QStringLiteral("broker"),
             QJsonObject{
                 {QStringLiteral("address"), broker.port() ? broker.address() : QStringLiteral("127.0.0.1")},
                 {QStringLiteral("username"), QStringLiteral("notify")},
                 {QStringLiteral("password"), password},
                 {QStringLiteral("tls"), QJsonObject{{QStringLiteral("ca"), QStringLiteral("plant-ca.pem")}}},
                 {QStringLiteral("reconnect"), QJsonObject{{QStringLiteral("min"), 1}, {QStringLiteral("max"), 1}}}}},
            {QStringLiteral("outbox"), QStringLiteral("outbox.sqlite")},
            {QStringLiteral("mail"), QJsonObject{{QStringLiteral("url"), smtp.url()},
                                                 {QStringLiteral("from"), QStringLiteral("panels@plant.test")}}},
            {QStringLiteral("access"),
             QJsonObject{{QStringLiteral("panels"), QJsonArray{QStringLiteral("line1"), QStringLiteral("line2")}},
                         {QStringLiteral("feeds"), QJsonArray{QStringLiteral("plc-gw")}}}},
            {QStringLiteral("machines"),
             QJsonObject{{QStringLiteral("M1"),
                          QJsonObject{{QStringLiteral("Mail 1"), QJsonArray{QStringLiteral("shift@plant.test")}}}}}}};
        const QString file = dir.filePath(QStringLiteral("notify.json"));
        writeFile(file, QJsonDocument(config).toJson());
        return file;
    }

    // Uses the notify.json last written, so a changed configuration has to be written before this
    // call. Calling it again replaces the former process object.
    void startGateway()
    {
        gateway = std::make_unique<ChildProcess>(
            QStringLiteral(TAVRO_NOTIFY),
            QStringList{QStringLiteral("--config"), dir.filePath(QStringLiteral("notify.json"))},
            dir.filePath(QStringLiteral("notify.log")));
        ASSERT_TRUE(gateway->start());
    }

    // The broker has turned a login away this many times.
    qsizetype refusals() const { return broker.log().count(QLatin1String("not authorised")); }
};

}  // namespace tavro::testing
