// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// What a panel on the broker learns from the gateway: whether one is online (its retained
// presence, and its last will when it goes without a word), and what became of each request
// (the machine's outcome variable).
#include "src/shared/notification_outcome.h"
#include "tests/plant/plant_fixture.h"
#include "tests/plant/shared_gateways.h"

namespace tavro::testing {
namespace {

bool gatewayOnline(hmi::BrokerVariables& panel) { return panel.read(gatewayOnlineVariable()).toBool(); }

TEST(GatewayPresence, isOnlineWhileItRunsAndGoneWhenKilledOrStopped)
{
    Plant plant;
    auto panel = plant.panel(QStringLiteral("line1"));
    // Read before the first start, so the later true can come only from the gateway started here.
    EXPECT_FALSE(gatewayOnline(*panel));
    ASSERT_NO_FATAL_FAILURE(plant.startGateway());
    ASSERT_TRUE(eventually([&] { return gatewayOnline(*panel); }));
    // A killed process can publish nothing more, so it is the broker that has to replace the
    // retained true by sending the last will.
    plant.gateway->kill();
    ASSERT_TRUE(eventually([&] { return !gatewayOnline(*panel); })) << "the last will";
    // The second gateway meets the state its predecessor's last will left and has to overwrite it.
    ASSERT_NO_FATAL_FAILURE(plant.startGateway());
    ASSERT_TRUE(eventually([&] { return gatewayOnline(*panel); }));
    plant.gateway->stop();
    ASSERT_TRUE(eventually([&] { return !gatewayOnline(*panel); })) << "a clean stop";
    // A panel that connects later reads the retained state.
    EXPECT_FALSE(gatewayOnline(*plant.panel(QStringLiteral("line2"))));
}

struct OutcomeCase {
    const char* request;
    const char* state;
    const char* reasonBegins;
};

class RequestOutcome : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(RequestOutcome, isInTheMachinesOutcomeVariableOnceSettled)
{
    const OutcomeCase& c = GetParam();
    Plant plant;
    ASSERT_TRUE(plant.smtp.start());
    ASSERT_NO_FATAL_FAILURE(plant.startGateway());
    auto panel = plant.panel(QStringLiteral("line1"));
    panel->write(requestVariable(QStringLiteral("M1")), Value(QString::fromUtf8(c.request)));
    std::optional<NotificationOutcome> outcome;
    ASSERT_TRUE(eventually([&] {
        // decodeOutcome throws a Failure on a text it cannot decode; counting that as not settled
        // yet keeps the polling going. outcome keeps the last decoded state for the failure
        // message.
        try {
            outcome = decodeOutcome(panel->read(outcomeVariable(QStringLiteral("M1"))).toText());
        } catch (const Failure&) {
            return false;
        }
        return outcome && outcome->state == QLatin1String(c.state);
    })) << c.request
        << (outcome ? outcome->state.toStdString() : std::string());
    const QString begins = QString::fromUtf8(c.reasonBegins);
    // Only as many characters as reasonBegins has are compared, so the rest of the reason may
    // vary: "malformed request" checks the first 17.
    EXPECT_EQ(outcome->reason.left(begins.size()), begins) << outcome->reason.toStdString();
    EXPECT_FALSE(outcome->request.isEmpty());
}

// Without the colon in Alarm:7 the text is rejected as malformed; with 11 in place of 12 it is
// well formed but fails on the list SMS 1, for which M1 has no recipients.
INSTANTIATE_TEST_SUITE_P(States, RequestOutcome,
                         ::testing::Values(OutcomeCase{"12|Alarm:7 Oil pressure low", "sent", ""},
                                           OutcomeCase{"12|Alarm7", "rejected", "malformed request"},
                                           OutcomeCase{"11|Alarm:7 Oil pressure low", "failed",
                                                       "no recipients configured for machine M1, list SMS 1"}));

}  // namespace
}  // namespace tavro::testing

namespace tavro::testing {
namespace {

// Gateways sharing an outbox each say they are there; a panel reads the plant online while any is.
TEST(GatewayPresence, countsTheGatewaysThatAreUpSoOneOfTwoStoppingOrKilledLeavesThePlantOnline)
{
    Plant plant;
    SharedGateways gateways(plant, 2);
    auto panel = plant.panel(QStringLiteral("line1"));
    ASSERT_TRUE(gateways.startAll()) << gateways.logs().toStdString();
    ASSERT_TRUE(eventually([&] { return gatewayOnline(*panel); }));
    gateways[0].stop();
    QThread::msleep(1000);
    EXPECT_TRUE(gatewayOnline(*panel)) << "a clean stop of one";
    ASSERT_TRUE(gateways.start(0));
    gateways[1].kill();
    QThread::msleep(1000);
    EXPECT_TRUE(gatewayOnline(*panel)) << "the last will of one";
    gateways[0].kill();
    ASSERT_TRUE(eventually([&] { return !gatewayOnline(*panel); })) << "both gone";
    EXPECT_FALSE(gatewayOnline(*plant.panel(QStringLiteral("line2"))));
}

}  // namespace
}  // namespace tavro::testing
