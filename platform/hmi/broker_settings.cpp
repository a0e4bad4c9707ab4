// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "platform/hmi/broker_settings.h"

#include "src/shared/failure.h"

#include <QDir>
#include <QFileInfo>

namespace tavro::hmi {

// Splits the text into host and port, then checks both before storing either, so a failure leaves
// the settings as they were. Only a single colon separates a port: "plc:1884" gives plc and 1884,
// while an unbracketed "::1" has two colons and is taken whole as the host.
void setBrokerAddress(BrokerSettings& settings, const QString& address)
{
    QString host = address;
    QString port;
    if (address.startsWith(u'[')) {
        const qsizetype close = address.indexOf(u']');
        if (close < 0)
            throw Failure(TypeMismatch, QStringLiteral("not a broker address: %1").arg(address),
                          QStringLiteral("Tavro.Broker"));
        // For "[::1]:1883" the bracket closes at index 4, so the host is the three characters
        // "::1" and the rest is ":1883". Anything but a colon after the bracket is refused.
        host = address.mid(1, close - 1);
        const QString rest = address.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(u':'))
                throw Failure(TypeMismatch, QStringLiteral("not a broker address: %1").arg(address),
                              QStringLiteral("Tavro.Broker"));
            port = rest.mid(1);
        }
    } else if (address.count(u':') == 1) {
        host = address.section(u':', 0, 0);
        port = address.section(u':', 1);
    }
    bool ok = true;
    // No port, or nothing after the colon as in "plc:", keeps the port already in the settings,
    // which must pass the same range check.
    const int p = port.isEmpty() ? settings.port : port.toInt(&ok);
    if (host.isEmpty() || !ok || p < 1 || p > 65535)
        throw Failure(TypeMismatch, QStringLiteral("not a broker address (HOST[:PORT]): %1").arg(address),
                      QStringLiteral("Tavro.Broker"));
    settings.host = host;
    settings.port = p;
}

// Entries are stored as they are read, so a failure further down leaves the earlier ones already
// changed.
void readBrokerSettings(BrokerSettings& settings, const QJsonObject& object, const QString& file)
{
    const JsonConfiguration broker(object, file, QStringLiteral("broker"));
    const QString address = broker.text(QStringLiteral("address"));
    // Without an address the host and port set before the call stand.
    if (!address.isEmpty()) {
        try {
            setBrokerAddress(settings, address);
        } catch (const Failure&) {
            // Replaces the parser's failure with one that names the file and the entry.
            throw broker.failure(QStringLiteral("address"), QStringLiteral("is not HOST[:PORT]: %1").arg(address));
        }
    }
    settings.username = broker.text(QStringLiteral("username"));
    settings.password = broker.text(QStringLiteral("password"));
    const JsonConfiguration tls = broker.object(QStringLiteral("tls"));
    // Like every file a configuration names, relative to the configuration's own folder.
    const auto path = [&](const char* key) {
        const QString p = tls.text(QLatin1String(key));
        // An empty entry must stay empty: resolved against the folder it would become a path, and
        // a non-empty CA path turns TLS on. With the file /etc/tavro/panel.json, "ca.pem" becomes
        // /etc/tavro/ca.pem.
        return p.isEmpty() || QFileInfo(p).isAbsolute()
                   ? p
                   : QFileInfo(QFileInfo(file).absoluteDir(), p).absoluteFilePath();
    };
    settings.caFile = path("ca");
    settings.caPath = path("capath");
    settings.certFile = path("cert");
    settings.keyFile = path("key");
    if (settings.certFile.isEmpty() != settings.keyFile.isEmpty())
        throw tls.failure(QStringLiteral("needs both cert and key, or neither"));
    // The check above leaves certificate and key both set or both empty, so testing the
    // certificate covers the key too. tls() looks at the CA entries alone.
    if (!settings.certFile.isEmpty() && !settings.tls())
        throw tls.failure(QStringLiteral("has a client certificate but no ca or capath"));
    settings.keepAliveSeconds = broker.wholeNumber(QStringLiteral("keepalive"), settings.keepAliveSeconds, 5, 3600);
    const JsonConfiguration reconnect = broker.object(QStringLiteral("reconnect"));
    settings.reconnectMinSeconds = reconnect.wholeNumber(QStringLiteral("min"), settings.reconnectMinSeconds, 1, 3600);
    // The minimum just read is the lower bound here, so it has to be read first: a minimum of 10
    // limits the maximum to 10 to 3600.
    settings.reconnectMaxSeconds =
        reconnect.wholeNumber(QStringLiteral("max"), settings.reconnectMaxSeconds, settings.reconnectMinSeconds, 3600);
}

}  // namespace tavro::hmi
