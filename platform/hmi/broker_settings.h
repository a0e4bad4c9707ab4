// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

// readBrokerSettings takes the "broker" object of a file that readConfigurationFile has read.
#include "platform/hmi/json_configuration.h"

#include <QJsonObject>
#include <QString>

namespace tavro::hmi {

// Where a broker is and how to log in to it. Host and port may come from a command line;
// credentials and TLS files only ever come from a configuration file, so that they never show
// in a process listing or a shell history.
struct BrokerSettings {
    QString host = QStringLiteral("127.0.0.1");
    int port = 1883;
    QString username;
    QString password;
    QString caFile;  // TLS is on when a CA file or CA folder is set
    QString caPath;
    QString certFile;  // client certificate and key, optional
    QString keyFile;
    int keepAliveSeconds = 30;
    int reconnectMinSeconds = 1;  // back-off after a lost connection: doubles up to the maximum
    int reconnectMaxSeconds = 30;

    bool tls() const { return !caFile.isEmpty() || !caPath.isEmpty(); }
    // "host:port" for messages; never the credentials.
    QString address() const { return QStringLiteral("%1:%2").arg(host).arg(port); }
};

// Parses "HOST[:PORT]" (an IPv6 address in brackets: "[::1]:1883") into the settings. Throws a
// Failure naming the text when it is not such an address.
void setBrokerAddress(BrokerSettings& settings, const QString& address);

// Reads the "broker" object of a configuration file: "address" ("HOST[:PORT]"), "username",
// "password", "tls" {"ca", "capath", "cert", "key"} (relative to the file's folder),
// "keepalive", "reconnect" {"min", "max"}.
// Throws a Failure naming the file and the entry that is wrong.
void readBrokerSettings(BrokerSettings& settings, const QJsonObject& broker, const QString& file);

}  // namespace tavro::hmi
