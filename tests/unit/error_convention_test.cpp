// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "src/shared/procedure.h"
#include "test_module.h"

#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QStringList>

using namespace tavro;
using namespace tavro::testing;

// Checks how failures inside Procedure steps and direct FehlerMelden calls become reports, counts
// and log lines. The tests drive a module built on a fake environment, then read back what that
// environment recorded, such as reports, sinks created and messages shown. Tests of log text also
// hold a CapturedMessages, which takes over Qt's message handler for its lifetime. In this first
// test the failing step leaves value at 1, so the final 2 proves that the next step still ran.
TEST(ErrorConvention, reportsAFailingStepAndGoesOnWithTheNext)
{
    TestModule t;
    Procedure p(t.module->global, lcHelp, QStringLiteral("TextAnzeigen"));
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
    Procedure p(t.module->global, lcHelp, QStringLiteral("P"));
    // The null cannot become a bool, so the condition throws; test reports that and answers true.
    // The plain false below passes through unreported, which keeps the total at one.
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
    g.FehlerMelden(6, QStringLiteral("Overflow"), QStringLiteral("Tavro"), QStringLiteral("A"), lcHelp);
    g.FehlerMelden(9, QStringLiteral("Subscript"), QStringLiteral("Tavro"), QStringLiteral("B"), lcHelp);
    ASSERT_EQ(t.env.reports.size(), 2u);
    EXPECT_TRUE(t.env.reports[0].first);
    EXPECT_FALSE(t.env.reports[1].first);
    EXPECT_EQ(t.env.sinksCreated, 1);
    // The count belongs to the module, not to the sink: it goes on over closeErrorSink, from 2
    // here to 3 at the end.
    EXPECT_EQ(g.FehlerAnzahl, 2);

    // A termination closes and releases the sink; the next report makes a new one.
    g.closeErrorSink();
    EXPECT_EQ(t.env.closeMeCalls, 1);
    EXPECT_EQ(g.FehlerObjekt, nullptr);
    g.FehlerMelden(6, QStringLiteral("Overflow"), QStringLiteral("Tavro"), QStringLiteral("C"), lcHelp);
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
    g.FehlerMelden(6, QStringLiteral("Overflow"), QStringLiteral("Tavro"), QStringLiteral("A"), lcHelp);
    // A report that the sink fails to take is not counted, and its exception must not leave
    // FehlerMelden.
    EXPECT_EQ(g.FehlerAnzahl, 0);
    t.env.sinkFails = false;
    // Starting at the limit lets one successful report show that the count stays at 32767 instead
    // of going on to 32768.
    g.FehlerAnzahl = 32767;
    g.FehlerMelden(6, QStringLiteral("Overflow"), QStringLiteral("Tavro"), QStringLiteral("A"), lcHelp);
    EXPECT_EQ(g.FehlerAnzahl, 32767);
}

TEST(FehlerMelden, noSinkAtAllNeverEndsTheHost)
{
    FakeEnvironment env;
    ModuleServices services = env.services();
    // The factory must be replaced before services is moved into the module. It yields a null
    // sink, so the report is dropped and the count stays 0.
    services.createErrorSink = [] { return std::unique_ptr<ErrorSink>(); };
    Module module(std::move(services));
    module.global.FehlerMelden(6, QStringLiteral("Overflow"), QStringLiteral("Tavro"), QStringLiteral("A"), lcHelp);
    EXPECT_EQ(module.global.FehlerAnzahl, 0);
}

namespace {

// Qt's messages while it lives, as "category|text".
struct CapturedMessages {
    // Static because the handler is a lambda without captures, as Qt takes a plain function
    // pointer, and so cannot reach an instance. Two captures alive at once would share and clear
    // the same list.
    static inline QStringList lines;
    QtMessageHandler previous;
    CapturedMessages()
    {
        lines.clear();
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& c, const QString& m) {
            lines << QString::fromLatin1(c.category) + u'|' + m;
        });
    }
    ~CapturedMessages()
    {
        qInstallMessageHandler(previous);
        // Filter rules hold for the whole process; without this, a category turned off by one test
        // would stay off for later ones.
        QLoggingCategory::setFilterRules(QString());
    }
};

}  // namespace

// The area that raised a failure names the category its report is logged under; a failure of
// no area goes under the area of the procedure that reports it. Each is one line.
TEST(FehlerMelden, eachReportIsOneWarningOfTheAreaThatRaisedIt)
{
    // Declared before the module, so it is destroyed after it and still captures what the module
    // logs while being torn down.
    CapturedMessages captured;
    TestModule t;
    const struct {
        LogArea procedure;
        // Null stands for a failure of no area: lcSmsMail with nullptr is expected under
        // tavro.smsmail, while lcHelp with lcDb goes under tavro.db.
        LogArea raisedBy;
        const char* category;
    } cases[] = {
        {lcHelp, lcDb, "tavro.db"},          {lcHelp, lcHmi, "tavro.hmi"},          {lcHelp, lcMedia, "tavro.media"},
        {lcHelp, lcWeb, "tavro.web"},        {lcSmsMail, nullptr, "tavro.smsmail"}, {lcHelp, nullptr, "tavro.help"},
        {lcShared, nullptr, "tavro.shared"},
    };
    for (const auto& c : cases) {
        Procedure p(t.module->global, c.procedure, QStringLiteral("P"));
        p([&] { throw Failure(3024, QStringLiteral("cannot open:\nx.mdb"), QStringLiteral("S"), c.raisedBy); });
    }
    // Must be an ASSERT: the loop below uses the line's index to look up its case, so a surplus
    // line would read past the array.
    ASSERT_EQ(captured.lines.size(), static_cast<qsizetype>(std::size(cases)));
    for (qsizetype i = 0; i < captured.lines.size(); ++i) {
        EXPECT_TRUE(captured.lines[i].startsWith(QString::fromUtf8(cases[i].category) + u'|'))
            << captured.lines[i].toStdString();
        // The line break in the description has to arrive as a backslash and an n, which keeps
        // each report on one log line.
        EXPECT_TRUE(captured.lines[i].contains(QStringLiteral("error 3024: cannot open:\\nx.mdb [source S] in P")))
            << captured.lines[i].toStdString();
    }
    // The logging rules turn an area off; the report still reaches the sink.
    QLoggingCategory::setFilterRules(QStringLiteral("tavro.db.warning=false"));
    captured.lines.clear();
    Procedure p(t.module->global, lcHelp, QStringLiteral("P"));
    p([] { throw Failure(3024, QStringLiteral("x"), QStringLiteral("Tavro.Database"), lcDb); });
    p([] { throw Failure(91, QStringLiteral("y")); });
    // Only the second failure is logged: it has no area, so it falls to tavro.help, and with no
    // source given it shows Tavro.
    EXPECT_EQ(captured.lines, QStringList{QStringLiteral("tavro.help|error 91: y [source Tavro] in P")});
    // Seven cases plus these two make nine reports, the one missing from the log included.
    EXPECT_EQ(t.env.reports.size(), std::size(cases) + 2);
}

// Operator messages are logged by the code that shows them, one line each, and still shown.
TEST(OperatorMessages, areLoggedUnderTheShowingArea)
{
    CapturedMessages captured;
    TestModule t;
    t.module->showMessage(lcShared, QStringLiteral("File 'a\nb' not found"));
    EXPECT_EQ(captured.lines, QStringList{QStringLiteral("tavro.shared|message: File 'a\\nb' not found")});
    // Only the log line escapes the line break; the operator's text keeps the real one.
    EXPECT_EQ(t.env.messages, QStringList{QStringLiteral("File 'a\nb' not found")});
}
