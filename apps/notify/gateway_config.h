// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/hmi/broker_settings.h"
#include "apps/notify/duty_roster.h"
#include "apps/notify/notification_request.h"
#include "apps/notify/outbox.h"
#include "apps/notify/outbox_settings.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <vector>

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

// How many requests each panel may have taken: `requests` at once, and as many more each
// `seconds`; the rest are rejected.
struct RateSettings {
    int requests = 10;
    int seconds = 60;
};

// Who logs in to the broker, for its access list (tavro-notify --print-acl): each panel under its
// own name, and the machine feeds (a PLC gateway) under theirs. A login name is made of letters,
// digits, ".", "_" and "-", so that it is the panel's topic level as it stands and mosquitto's
// "%u" in a pattern.
struct AccessSettings {
    QStringList panels;
    QStringList feeds;
    // The logins of the plant's other gateways, which the access list gives the gateway's rights:
    // where the broker binds client ids to logins, each gateway needs a login of its own.
    QStringList gateways;
};

// What a mail list's recipient must be: one address, name@domain.
bool isMailAddress(const QString& address);
// What an SMS list's recipient must be: an optional "+", then digits that blanks and hyphens may
// group.
bool isPhoneNumber(const QString& number);
// A name to log in to the broker with: 1 to 64 letters, digits, ".", "_" and "-".
bool isLoginName(const QString& name);
// The range of "acknowledgement.expiry", in seconds: a minute to 30 days.
inline constexpr int minimumExpiry = 60;
inline constexpr int maximumExpiry = 30 * 86400;

// Where recipients acknowledge a notification: the gateway's HTTP endpoint. Off while listen is
// not set.
struct AcknowledgementSettings {
    QString host;  // what the endpoint listens on
    int port = 0;
    QString url;  // how recipients reach it, the links' base: "https://notify.plant:8443"
    int expirySeconds = 86400;  // how long a link or reply code works, a minute to 30 days
    // What the SMS gateway's inbound webhook sends as "Authorization: Bearer <token>".
    QString webhookToken;
    // With both, the endpoint speaks HTTPS itself (PEM files).
    QString tlsCertificate, tlsKey;
    // What one client can hold of the endpoint: connections at once, in all and from one
    // address; seconds a connection may idle and one request may take from its first byte to its
    // last; bytes of memory a connection has for its request line and headers; bytes of a body.
    int connections = 64;
    int connectionsPerClient = 8;
    int idleTimeoutSeconds = 10;
    int requestTimeoutSeconds = 10;
    int connectionMemory = 16384;
    int bodyLimit = 4096;
    // Wrong reply codes in a row from one number before its replies are refused, and for how
    // long the first time (doubling with each further lock-out, up to an hour).
    int replyMisses = 5;
    int lockoutSeconds = 60;
    bool enabled() const { return !host.isEmpty(); }
};

// One step of an escalation chain: notified `afterSeconds` after the step before it (the first
// after the request's own list) while nobody has acknowledged. Its recipients are the step's
// own, or those on duty on a roster then; the request's channel picks mail addresses or
// phone numbers.
struct EscalationStep {
    QString name;  // what the panel says it escalated to: "Shift lead"; "step N" without one
    double afterSeconds = 0;
    QStringList mail, sms;
    QString roster;
};

// The configuration file of the gateway (JSON):
//   "broker":   see readBrokerSettings
//   "outbox":   the SQLite file of taken requests, for a gateway of its own; or
//   "shared_outbox": {"postgresql", "password_file", "gateway", "lease"}: the PostgreSQL database
//               the plant's gateways share (a libpq connection string without the password; the
//               file holding the password, readable by its owner only; this gateway's name, its
//               own among the plant's; how long a claim lasts, in seconds, 60 by default)
//   "mail":     {"url", "from", "username", "password", "starttls", "ca", "connections"}
//   "sms":      {"url", "token", "ca", "connections"} or {"command": [program, arguments...], "connections"}
//   "retry":    {"first", "max", "attempts", "timeout"} in seconds
//   "machines": {designation: {"SMS 1": [...], "SMS 2": [...], "Mail 1": [...], "Mail 2": [...]}}
//               a key "panel/designation" applies to that panel only and comes first.
//   "access":   {"panels": [login names], "feeds": [login names]}; with "panels", every panel of
//               a "panel/designation" key must be one of them.
//   "machines": {designation: {"SMS 1": [...], "SMS 2": [...], "Mail 1": [...], "Mail 2": [...],
//                              "escalation": [{"after", "Mail", "SMS"} or {"after", "roster"}]}}
//               a key "panel/designation" applies to that panel only and comes first, as a whole:
//               what it lacks is not taken from the machine's entry. Each recipient, here and in
//               steps and rosters, is an address or number, or {"to", "name", "language"}.
//   "timezone": the plant's time zone, an IANA name ("Europe/Berlin"), for the rosters
//   "rosters":  {name: {"shifts": [{"days", "from", "to", "Mail", "SMS"}],
//                       "exceptions": [{"date", "from", "to", "Mail", "SMS"}]}}
//   "acknowledgement": {"listen", "url", "expiry", "webhook_token"}
//   "comment":  in any object, a text or a list of texts the gateway does not read (so no
//               machine and no list is called "comment").
// Any other key is a problem, so that a misspelt one does not leave its entry out unnoticed.
struct GatewayConfig {
    hmi::BrokerSettings broker;
    OutboxSettings outbox;
    MailSettings mail;
    SmsSettings sms;
    RetrySettings retry;
    RateSettings rate;
    // Days a settled request's rows (recipients, texts, credentials) stay in the outbox.
    int retentionDays = 30;
    QHash<QString, QHash<QString, QStringList>> machines;
    AccessSettings access;
    // By the key of machines: each entry's escalation chain, when it has one.
    QHash<QString, std::vector<EscalationStep>> escalations;
    QTimeZone zone = QTimeZone::systemTimeZone();
    QHash<QString, DutyRoster> rosters;
    AcknowledgementSettings acknowledgement;
    // The recipients that lists, steps and rosters give a name or language ({"to", "name",
    // "language"} in place of an address), by address.
    QHash<QString, Recipient> people;

    // The key of machines that holds the lists of a machine of a panel: "panel/designation"
    // when there is one, else the designation's; empty when neither is configured.
    QString entry(const QString& panel, const QString& designation) const;
    // The recipients of a list for a machine of a panel; empty when none are configured.
    QStringList recipients(const QString& panel, const QString& designation, const QString& listName) const;
    // The escalation chain of an entry; empty when it has none.
    const std::vector<EscalationStep>& escalation(const QString& entry) const;
    // The name of step n (from 1) of an entry's chain: its own, or "step n".
    QString stepName(const QString& entry, int step) const;
    // Who step n (from 1) of an entry's chain notifies at an instant on a channel.
    std::vector<Recipient> stepRecipients(const QString& entry, int step, Channel channel, std::int64_t utcMs) const;
    // A mail address or phone number with the name and language the configuration gives it.
    Recipient recipient(const QString& address) const;
};

// Reads the configuration and adds every problem it has to problems, one line each, naming the
// file and the entry: `notify.json: "retry.first" must be a number`.
GatewayConfig readGatewayConfig(const QString& file, QStringList& problems);
// Throws a Failure holding those lines, one per problem, when the configuration has any.
GatewayConfig readGatewayConfig(const QString& file);

// Warnings, one line each, for the files holding the configuration's secrets (the file itself
// with its passwords and tokens, the endpoint's TLS key) that users other than their owner may
// read; none when there are no such files.
QStringList readableSecrets(const GatewayConfig& config, const QString& file);

}  // namespace tavro::notify
