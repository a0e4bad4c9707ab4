// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// Where a panel's variables live: the configuration file, and --broker and --panel over it.
#include "apps/panel/panel_broker.h"
#include "src/shared/failure.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tavro::panel {
namespace {

// The file is flushed and closed when f goes out of scope, before the caller uses the path. It
// lives as long as dir, and a second call with the same dir overwrites it.
QString writeConfig(const QTemporaryDir& dir, const QByteArray& json)
{
    const QString file = dir.filePath(QStringLiteral("panel.json"));
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write(json);
    return file;
}

TEST(PanelBroker, withoutBrokerTheStoreServes)
{
    EXPECT_FALSE(panelBroker(HostOptions{}));
    QTemporaryDir dir;
    HostOptions o;
    // A panel name alone does not ask for a broker, so the result is still empty.
    o.config = writeConfig(dir, R"({"panel": "line1"})");
    EXPECT_FALSE(panelBroker(o));
}

TEST(PanelBroker, theCommandLineGoesOverTheConfigurationFile)
{
    QTemporaryDir dir;
    HostOptions o;
    o.config = writeConfig(dir, R"({"panel": "line1", "broker": {"address": "plc-gw:8883", "username": "panel",
                                    "password": "secret", "tls": {"ca": "/etc/ssl/plant-ca.pem"}}})");
    auto b = panelBroker(o);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->settings.address(), QStringLiteral("plc-gw:8883"));
    EXPECT_EQ(b->settings.password, QStringLiteral("secret"));
    EXPECT_TRUE(b->settings.tls());
    EXPECT_EQ(b->panel, QStringLiteral("line1"));

    // Each option replaces just its own entry: address and panel now come from the command line,
    // while the username below still comes from the file.
    o.broker = QStringLiteral("127.0.0.1:1884");
    o.panel = QStringLiteral("line2");
    b = panelBroker(o);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->settings.address(), QStringLiteral("127.0.0.1:1884"));
    EXPECT_EQ(b->settings.username, QStringLiteral("panel"));
    EXPECT_EQ(b->panel, QStringLiteral("line2"));
}

TEST(PanelBroker, aBrokerWithoutPanelNameOrABadEntryIsNamed)
{
    HostOptions o;
    o.broker = QStringLiteral("127.0.0.1");
    try {
        panelBroker(o);
        // Reached when nothing was thrown, which would otherwise let the test pass silently.
        ADD_FAILURE();
    } catch (const Failure& f) {
        EXPECT_TRUE(f.description().contains(QLatin1String("--panel"))) << f.description().toStdString();
    }
    QTemporaryDir dir;
    // The broker option is still set, and the file now supplies the panel name, so the first
    // failure cannot occur again and the bad keepalive is what gets reported.
    o.config = writeConfig(dir, R"({"panel": "p", "broker": {"keepalive": "often"}})");
    try {
        panelBroker(o);
        ADD_FAILURE();
    } catch (const Failure& f) {
        EXPECT_TRUE(f.description().contains(o.config));
        // The entry is named by its path in the JSON, keepalive inside broker, next to the file it
        // stands in.
        EXPECT_TRUE(f.description().contains(QLatin1String("broker.keepalive")));
    }
}

}  // namespace
}  // namespace tavro::panel
