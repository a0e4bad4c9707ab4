// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// One host showing one help after another, as a panel does all day: each help's dump holds
// what that help drew, not what every help before it drew.
#include "apps/panel/panel_host.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QJsonArray>
#include <QJsonObject>

namespace tavro::panel {
namespace {

TEST(RepeatedHelp, eachHelpsDrawingRecordIsItsOwn)
{
    HostOptions o;
    o.root = QStringLiteral(TAVRO_EXAMPLE);
    o.headless = true;
    o.language = 1033;
    PanelHost host(o);
    std::vector<qsizetype> drawn;
    for (int i = 0; i < 3; ++i) {
        host.createHelp();
        host.showHelp();
        QCoreApplication::processEvents();
        drawn.push_back(host.dump().value(QStringLiteral("drawing")).toArray().size());
        host.destroyHelp();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_GT(drawn[0], 0);
    EXPECT_EQ(drawn[1], drawn[0]);
    EXPECT_EQ(drawn[2], drawn[0]);
}

}  // namespace
}  // namespace tavro::panel
