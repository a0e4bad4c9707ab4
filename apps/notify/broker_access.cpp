// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/notify/broker_access.h"

#include "platform/hmi/variable_topics.h"
#include "src/shared/failure.h"
#include "src/shared/notification_outcome.h"

namespace tavro::notify {

namespace {

// Builds the text of mosquitto's access list from the gateway's configuration. brokerAccessList
// checks the login, gathers the panels and the gateway's write topics from the machine entries,
// and then appends a block for each gateway login, each panel and each feed. A topic line belongs
// to the user line above it, so the order within a block matters. Panel names and variables go
// through level before they become part of a topic.
QString level(const QString& text) { return hmi::escapeTopicLevel(text); }

}  // namespace

QString brokerAccessList(const GatewayConfig& config, const QString& file)
{
    // Makes the Failure but does not throw it; the callers do, so the throw stays visible at each
    // check.
    const auto missing = [&](const QString& what) {
        return Failure(TypeMismatch, QStringLiteral("%1: %2").arg(file, what), QStringLiteral("Tavro.Configuration"));
    };
    if (config.broker.username.isEmpty())
        throw missing(QStringLiteral("\"broker.username\" (the gateway's login) is missing; the access list needs it"));
    // The login is copied as it is into a "user" line, where a line break would start another
    // rule.
    if (!isLoginName(config.broker.username))
        throw missing(
            QStringLiteral("\"broker.username\" is not a login name (1 to 64 letters, digits, \".\", \"_\" or "
                           "\"-\"); the access list needs one"));
    QStringList panels = config.access.panels;
    QStringList gatewayWrites;
    for (auto it = config.machines.begin(); it != config.machines.end(); ++it) {
        // The key is split at its last slash: "hall/M1" gives panel "hall" and designation "M1",
        // while "M1" alone gives an empty panel and the whole key as designation.
        const QString panel = it.key().section(u'/', 0, -2);
        const QString designation = it.key().section(u'/', -1);
        if (!panel.isEmpty() && !panels.contains(panel))
            panels << panel;
        // An entry without a panel holds for every panel, so it gets the "+" wildcard, which
        // bypasses level because it is not a name.
        const QString panelLevel = panel.isEmpty() ? QStringLiteral("+") : level(panel);
        // Both places are filled by one arg call, so a "%2" that came in with a panel's name is
        // not filled in turn.
        gatewayWrites << QStringLiteral("tavro/%1/var/%2")
                             .arg(panelLevel, level(QStringLiteral("Ch-1.%1_T_sms<.m%1_sms>").arg(designation)))
                      << QStringLiteral("tavro/%1/notify/outcome/%2").arg(panelLevel, level(outcomeVariable(designation)));
    }
    // Entries without a panel add none, so a configuration with only such entries and an empty
    // "access.panels" stops here.
    if (panels.isEmpty())
        throw missing(QStringLiteral("no panel to log in: list them in \"access.panels\""));
    // Sorted so that the order in which panels are listed does not change the text.
    panels.sort();
    gatewayWrites.sort();
    gatewayWrites.removeDuplicates();

    QString acl =
        QStringLiteral("# mosquitto's access list for tavro's panels, gateway and machine feeds (acl_file),\n"
                       "# made by tavro-notify --print-acl %1.\n"
                       "# A login reaches only the topics listed under its name; a login not named here, none.\n\n"
                       "# Every login: its own synchronisation topic.\n"
                       "pattern readwrite tavro-sync/%u/#\n\n")
            .arg(file);
    const QString presence = QString::fromLatin1(hmi::gatewayPresenceFilter());
    acl += QStringLiteral("# The gateways: each says it is online (%1, also its last will), reads every panel's\n"
                          "# variables, empties the requests of the configured machines and reports their outcome.\n")
               .arg(presence);
    // The broker's own login comes first; one that is listed again under "access.gateways" still
    // gets a single block.
    QStringList gateways{config.broker.username};
    for (const QString& g : config.access.gateways)
        if (!gateways.contains(g))
            gateways << g;
    for (const QString& gateway : gateways) {
        acl += QStringLiteral("user %1\n"
                              "topic readwrite %2\n"
                              "topic read tavro/+/var/+\n")
                   .arg(gateway, presence);
        // Every gateway login gets the same write topics, so any of them can serve all configured
        // machines.
        for (const QString& topic : gatewayWrites)
            acl += QStringLiteral("topic write %1\n").arg(topic);
        acl += QStringLiteral("topic write tavro/+/notify/status\n");
    }
    // What the gateway says (outcomes, statuses, its presence) only the gateway may write: a
    // panel or a feed reads it.
    for (const QString& panel : panels)
        acl += QStringLiteral("\n# Panel %1: its own variables and key events; reads the gateway's word on its\n"
                              "# requests; nothing of another panel.\n"
                              "user %1\n"
                              "topic readwrite tavro/%2/var/#\n"
                              "topic readwrite tavro/%2/event/#\n"
                              "topic read tavro/%2/notify/#\n"
                              "topic read %3\n")
                   .arg(panel, level(panel), presence);
    for (const QString& feed : config.access.feeds)
        acl += QStringLiteral("\n# Machine feed %1: every panel's variables; reads their key events, statuses and\n"
                              "# outcomes.\n"
                              "user %1\n"
                              "topic readwrite tavro/+/var/+\n"
                              "topic read tavro/+/event/key\n"
                              "topic read tavro/+/notify/status\n"
                              "topic read tavro/+/notify/outcome/+\n"
                              "topic read %2\n")
                   .arg(feed, presence);
    return acl;
}

}  // namespace tavro::notify
