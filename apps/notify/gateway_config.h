#pragma once

#include "platform/hmi/broker_settings.h"
#include "apps/notify/notification_request.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace tavro::notify {

struct MailSettings {
    QString url;  // "smtp://host:port" or "smtps://host:port"
    QString from;
    QString username, password;
    bool startTls = false;  // insist on STARTTLS for an smtp:// URL
    QString caFile;
    int connections = 8;  // to the server at once, each kept open between mails
};

struct SmsSettings {
    // Either an HTTP endpoint that takes {"to", "text", "id"} as JSON, or a command run with
    // its arguments as a list (no shell), "{to}", "{text}" and "{id}" replaced in each.
    QString url;
    QString token;  // sent as "Authorization: Bearer <token>"
    QStringList command;
    QString caFile;
    int connections = 8;  // requests to the endpoint, or commands, at once
};

struct RetrySettings {
    double firstSeconds = 5;  // wait after the first failed attempt; doubles each time
    double maxSeconds = 600;
    int attempts = 12;  // then the delivery has failed for good
    int timeoutSeconds = 30;  // one attempt
};

// The configuration file of the gateway (JSON):
//   "broker":   see readBrokerSettings
//   "outbox":   the SQLite file of taken requests
//   "mail":     {"url", "from", "username", "password", "starttls", "ca", "connections"}
//   "sms":      {"url", "token", "ca", "connections"} or {"command": [program, arguments...], "connections"}
//   "retry":    {"first", "max", "attempts", "timeout"} in seconds
//   "machines": {designation: {"SMS 1": [...], "SMS 2": [...], "Mail 1": [...], "Mail 2": [...]}}
//               a key "panel/designation" applies to that panel only and comes first.
//   "comment":  in any object, a text or a list of texts the gateway does not read (so no
//               machine and no list is called "comment").
// Any other key is a problem, so that a misspelt one does not leave its entry out unnoticed.
struct GatewayConfig {
    hmi::BrokerSettings broker;
    QString outbox;
    MailSettings mail;
    SmsSettings sms;
    RetrySettings retry;
    QHash<QString, QHash<QString, QStringList>> machines;

    // The recipients of a list for a machine of a panel; empty when none are configured.
    QStringList recipients(const QString& panel, const QString& designation, const QString& listName) const;
};

// Reads the configuration and adds every problem it has to problems, one line each, naming the
// file and the entry: `notify.json: "retry.first" must be a number`.
GatewayConfig readGatewayConfig(const QString& file, QStringList& problems);
// Throws a Failure holding those lines, one per problem, when the configuration has any.
GatewayConfig readGatewayConfig(const QString& file);

}  // namespace tavro::notify
