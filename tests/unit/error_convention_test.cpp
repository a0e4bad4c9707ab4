#include "src/shared/procedure.h"
#include "test_module.h"

#include <gtest/gtest.h>

using namespace tavro;
using namespace tavro::testing;

TEST(ErrorConvention, reportsAFailingStepAndGoesOnWithTheNext)
{
    TestModule t;
    Procedure p(t.module->global, QStringLiteral("TextAnzeigen"));
    int value = 1;
    p([&] { value = Value("x").toInt16(); });  // fails before the assignment
    p([&] { value += 1; });
    EXPECT_EQ(value, 2);
    ASSERT_EQ(t.env.reports.size(), 1u);
    EXPECT_EQ(t.env.reports[0].number, 13);
    EXPECT_EQ(t.env.reports[0].procedure, QStringLiteral("TextAnzeigen"));
    EXPECT_TRUE(t.env.reports[0].first);
}

TEST(ErrorConvention, aFailingConditionTakesTheThenBranch)
{
    TestModule t;
    Procedure p(t.module->global, QStringLiteral("P"));
    EXPECT_TRUE(p.test([] { return Value::null().toBool(); }));
    EXPECT_FALSE(p.test([] { return false; }));
    EXPECT_EQ(t.env.reports.size(), 1u);
}

TEST(ErrorConvention, ignoredStretchesReportNothing)
{
    TestModule t;
    Procedure::ignoringErrors([] { throw Failure(5, QStringLiteral("x")); });
    Procedure::ignoringErrors([] { throw std::runtime_error("y"); });
    EXPECT_TRUE(t.env.reports.empty());
}

TEST(FehlerMelden, firstReportCreatesTheSinkAndLaterOnesReuseIt)
{
    TestModule t;
    auto& g = t.module->global;
    g.FehlerMelden(6, QStringLiteral("Overflow"), QStringLiteral("Tavro"), QStringLiteral("A"));
    g.FehlerMelden(9, QStringLiteral("Subscript"), QStringLiteral("Tavro"), QStringLiteral("B"));
    ASSERT_EQ(t.env.reports.size(), 2u);
    EXPECT_TRUE(t.env.reports[0].first);
    EXPECT_FALSE(t.env.reports[1].first);
    EXPECT_EQ(t.env.sinksCreated, 1);
    EXPECT_EQ(g.FehlerAnzahl, 2);

    // A termination closes and releases the sink; the next report makes a new one.
    g.closeErrorSink();
    EXPECT_EQ(t.env.closeMeCalls, 1);
    EXPECT_EQ(g.FehlerObjekt, nullptr);
    g.FehlerMelden(6, QStringLiteral("Overflow"), QStringLiteral("Tavro"), QStringLiteral("C"));
    EXPECT_EQ(t.env.sinksCreated, 2);
    EXPECT_TRUE(t.env.reports.back().first);

    // A second termination after the release: no sink held, CloseMe not called again.
    g.closeErrorSink();
    g.closeErrorSink();
    EXPECT_EQ(t.env.closeMeCalls, 2);
    EXPECT_EQ(g.FehlerAnzahl, 3);
}

TEST(FehlerMelden, aFailingSinkIsSwallowedAndTheCountStopsAtItsLimit)
{
    TestModule t;
    auto& g = t.module->global;
    t.env.sinkFails = true;
    g.FehlerMelden(6, QStringLiteral("Overflow"), QStringLiteral("Tavro"), QStringLiteral("A"));
    EXPECT_EQ(g.FehlerAnzahl, 0);
    t.env.sinkFails = false;
    g.FehlerAnzahl = 32767;
    g.FehlerMelden(6, QStringLiteral("Overflow"), QStringLiteral("Tavro"), QStringLiteral("A"));
    EXPECT_EQ(g.FehlerAnzahl, 32767);
}

TEST(FehlerMelden, noSinkAtAllNeverEndsTheHost)
{
    FakeEnvironment env;
    ModuleServices services = env.services();
    services.createErrorSink = [] { return std::unique_ptr<ErrorSink>(); };
    Module module(std::move(services));
    module.global.FehlerMelden(6, QStringLiteral("Overflow"), QStringLiteral("Tavro"), QStringLiteral("A"));
    EXPECT_EQ(module.global.FehlerAnzahl, 0);
}
