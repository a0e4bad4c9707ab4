// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// The notification view tells the operator what became of a request where the HMI side says it
// (the gateway's outcome variable and online state), in the panel's language; where the HMI
// says nothing of it, the view shows nothing more than before.
#include "tests/support/test_helpers.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace {

using tavro::testing::PrintTo;

// These names are used both as keys in the scenarios and in the expected list of reads, so they
// must match the panel's own spelling character for character.
const QString request = QStringLiteral("Ch-1.M1_T_sms<.mM1_sms>");
const QString outcome = QStringLiteral("Ch-1.M1_T_sms<.mM1_outcome>");
const QString online = QStringLiteral("Ch-1.intern<.notify_online>");

// One row of the table below: scenarioOf turns the flags and the outcome into steps, and the test
// compares the line drawn at the end.
struct OutcomeCase {
    const char* what;
    const char* language;
    bool gatewayOnline;
    bool taken;  // the HMI side empties the request
    const char* outcomeAfter;  // what the outcome variable says then; nullptr: unchanged
    const char* line;  // the line the view shows at the end; empty for none
};

// An empty dump means that the panel wrote none or that it was no JSON object; the log, its
// standard error, then tells why.
struct PanelRun {
    QJsonObject dump;
    QString log;
};

// Writes the scenario to a temporary file, runs the panel on it and reads the dump back before the
// directory is deleted with dir. There is no exit code in the result, so callers check first that
// the dump is not empty.
PanelRun runScenario(const QJsonObject& scenario, const char* language, const QString& screenshot = QString())
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("scenario.json")),
                  dump = dir.filePath(QStringLiteral("dump.json"));
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write(QJsonDocument(scenario).toJson());
    f.close();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Outcome times are given in UTC and shown as local time. With the zone fixed,
    // 2025-03-04T08:05:00Z reads 08:05 on every machine.
    env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    // The offscreen platform lets the panel draw without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    QStringList arguments{QStringLiteral("--headless"),
                          QStringLiteral("--root"),
                          QStringLiteral(TAVRO_EXAMPLE),
                          QStringLiteral("--language"),
                          QLatin1String(language),
                          QStringLiteral("--scenario"),
                          file,
                          QStringLiteral("--dump"),
                          dump};
    if (!screenshot.isEmpty())
        arguments << QStringLiteral("--screenshot") << screenshot;
    p.start(QStringLiteral(TAVRO_PANEL_BINARY), arguments);
    p.waitForFinished(60000);
    PanelRun r;
    r.log = QString::fromLocal8Bit(p.readAllStandardError());
    QFile in(dump);
    if (in.open(QIODevice::ReadOnly))
        r.dump = QJsonDocument::fromJson(in.readAll()).object();
    return r;
}

// The text last drawn on the notification view; empty when none was.
QString shownLine(const QJsonObject& dump)
{
    // The drawing operations are replayed in order: a clear empties the line and a later text
    // replaces an earlier one. Text A, clear, text B gives B; text A, clear gives an empty line.
    QString line;
    for (const QJsonValue& op : dump.value(QLatin1String("drawing")).toArray()) {
        const QJsonObject o = op.toObject();
        // The list holds the operations of other surfaces too, and their texts and clears must not
        // count here.
        if (o.value(QLatin1String("surface")).toString() != QLatin1String("SMSMail"))
            continue;
        if (o.value(QLatin1String("op")).toString() == QLatin1String("clear"))
            line.clear();
        else if (o.value(QLatin1String("op")).toString() == QLatin1String("text"))
            line = o.value(QLatin1String("text")).toString();
    }
    return line;
}

// Builds the steps of a case: open the notification view, send a request, let the HMI side react,
// then tick once so that the panel looks at the variables again.
QJsonObject scenarioOf(const OutcomeCase& c)
{
    // Both changes go into one set step, so the panel does not see the request emptied while the
    // outcome is still the old one.
    QJsonObject after;
    if (c.taken)
        after.insert(request, QString());
    // With nullptr the outcome of the earlier request, set at the start, stays in place; the view
    // must not show it as the outcome of this one.
    if (c.outcomeAfter)
        after.insert(outcome, QLatin1String(c.outcomeAfter));
    // Key 4 comes first because it opens the notification view; a notification key that cannot be
    // seen sends nothing.
    QJsonArray steps{QJsonObject{{QStringLiteral("press"), 4}}, QJsonObject{{QStringLiteral("smsmail"), 3}}};
    // When the HMI side does nothing, as in the rows where the request is not taken, the step is
    // left out.
    if (!after.isEmpty())
        steps.append(QJsonObject{{QStringLiteral("set"), after}});
    // The tick has to be last: the panel reads the variables on its timer, so a change after it
    // would not reach the view.
    steps.append(QJsonObject{{QStringLiteral("tick"), QStringLiteral("WartenTimer")}});
    return QJsonObject{
        {QStringLiteral("set"), QJsonObject{{online, c.gatewayOnline},
                                            {outcome, QStringLiteral(R"j({"request":"earlier","state":"sent"})j")}}},
        {QStringLiteral("steps"), steps}};
}

class NotificationOutcome : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(NotificationOutcome, isOneLineInThePanelsLanguage)
{
    const OutcomeCase& c = GetParam();
    const PanelRun r = runScenario(scenarioOf(c), c.language);
    // This must come before the comparison: an empty dump also gives an empty line, and the rows
    // that expect no line would pass without a panel run.
    ASSERT_FALSE(r.dump.isEmpty()) << r.log.toStdString();
    EXPECT_EQ(shownLine(r.dump), QString::fromUtf8(c.line)) << c.what;
    EXPECT_TRUE(r.dump.value(QLatin1String("errors")).toArray().isEmpty()) << c.what;
}

// The raw strings need the delimiter j because some reasons contain a closing parenthesis followed
// by a quote, as in (SMTP 535)", which would end a plain raw string. The panel translates its own
// words while names and reasons stay as the HMI side wrote them. The first text of each row
// becomes the test's name through caseName, so it must be unique. In the last three rows the
// outcome stays that of the earlier request, and a line appears just where no gateway is online.
INSTANTIATE_TEST_SUITE_P(
    States, NotificationOutcome,
    ::testing::Values(
        OutcomeCase{"sent", "1033", true, true, R"j({"request":"k","state":"sent"})j", "Notification sent"},
        OutcomeCase{"failed, with its reason", "1033", true, true,
                    R"j({"request":"k","state":"failed","reason":"Mail 1 #1: Login denied (SMTP 535)"})j",
                    "Notification failed: Mail 1 #1: Login denied (SMTP 535)"},
        OutcomeCase{"rejected", "1031", true, true,
                    R"j({"request":"k","state":"rejected","reason":"malformed request"})j",
                    "Anforderung abgewiesen: malformed request"},
        OutcomeCase{"acknowledged: who and when", "1033", true, true,
                    R"j({"request":"k","state":"acknowledged","by":"Lena Koch","at":"2025-03-04T08:05:00Z"})j",
                    "Acknowledged by Lena Koch at 08:05"},
        OutcomeCase{"acknowledged by a recipient without a name", "1033", true, true,
                    R"j({"request":"k","state":"acknowledged","by":"Mail 1 #2","at":"2025-03-04T08:05:00Z"})j",
                    "Acknowledged by Mail 1 #2 at 08:05"},
        OutcomeCase{
            "escalated: to which step", "1033", true, true,
            R"j({"request":"k","state":"escalated","reason":"escalation 1: 1 recipient(s)","step":"Shift lead"})j",
            "Escalated to Shift lead"},
        OutcomeCase{"escalated, in Arabic", "1025", true, true,
                    R"j({"request":"k","state":"escalated","step":"Shift lead"})j", "تم التصعيد إلى Shift lead"},
        // Whoever wrote the outcome, the panel draws the beginning of who acknowledged, as of a
        // reason: not 64 KiB across the notification keys.
        OutcomeCase{
            "acknowledged by a very long name", "1033", true, true,
            R"j({"request":"k","state":"acknowledged","by":")j"
            "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB"
            "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB"
            R"j(","at":"2025-03-04T08:05:00Z"})j",
            "Acknowledged by "
            "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB\u2026 at 08:05"},
        OutcomeCase{"acknowledged, in German", "1031", true, true,
                    R"j({"request":"k","state":"acknowledged","by":"Mail 1 #2","at":"2025-03-04T08:05:00Z"})j",
                    "Quittiert von Mail 1 #2 um 08:05"},
        OutcomeCase{"no gateway while the request waits", "1033", false, false, nullptr,
                    "No notification gateway is online: the request waits"},
        OutcomeCase{"the earlier request's outcome is not this one's", "1033", true, true, nullptr, ""},
        OutcomeCase{"a gateway online, the request not taken yet", "1033", true, false, nullptr, ""}),
    [](const auto& info) { return tavro::testing::caseName(QString::fromUtf8(info.param.what)); });

TEST(NotificationOutcome, withoutAGatewayStatusTheViewDrawsNoLineAndReportsNothing)
{
    // Neither the online state nor the outcome is set here, so the HMI does not know them. One
    // tick falls while the request waits and one after it was emptied, which covers both moments
    // at which a line could appear.
    const QJsonObject scenario{
        {QStringLiteral("steps"),
         QJsonArray{QJsonObject{{QStringLiteral("press"), 4}}, QJsonObject{{QStringLiteral("smsmail"), 3}},
                    QJsonObject{{QStringLiteral("tick"), QStringLiteral("WartenTimer")}},
                    QJsonObject{{QStringLiteral("set"), QJsonObject{{request, QString()}}}},
                    QJsonObject{{QStringLiteral("tick"), QStringLiteral("WartenTimer")}}}}};
    const PanelRun r = runScenario(scenario, "1033");
    ASSERT_FALSE(r.dump.isEmpty()) << r.log.toStdString();
    EXPECT_EQ(shownLine(r.dump), QString());
    EXPECT_TRUE(r.dump.value(QLatin1String("errors")).toArray().isEmpty());
}

// An HMI without a gateway is read exactly as the notification control reads any HMI: Start
// the fault code, each tick the request variable. The gateway's online state is asked for
// once, at the first tick, and the outcome never, once the HMI has said it does not know it.
TEST(NotificationOutcome, anHmiWithoutAGatewayIsReadOnlyForTheRequest)
{
    const QJsonObject scenario{
        {QStringLiteral("steps"),
         QJsonArray{QJsonObject{{QStringLiteral("press"), 4}},
                    QJsonObject{{QStringLiteral("tick"), QStringLiteral("WartenTimer")}},
                    QJsonObject{{QStringLiteral("smsmail"), 3}},
                    QJsonObject{{QStringLiteral("tick"), QStringLiteral("WartenTimer")}},
                    QJsonObject{{QStringLiteral("set"), QJsonObject{{request, QString()}}}},
                    QJsonObject{{QStringLiteral("tick"), QStringLiteral("WartenTimer")}}}}};
    const PanelRun r = runScenario(scenario, "1033");
    ASSERT_FALSE(r.dump.isEmpty()) << r.log.toStdString();
    QStringList reads;
    for (const QJsonValue& name : r.dump[QStringLiteral("hmi")][QStringLiteral("reads")].toArray())
        reads << name.toString();
    // From the notification key on: Start (key 4), its tick, the tick, the key's tick, two ticks.
    const qsizetype start = reads.lastIndexOf(QStringLiteral("Ch-1.intern<.hilfe_fehler>"));
    // Without this check a missing read would give -1, and the comparison below would start from
    // no meaningful place.
    ASSERT_GE(start, 0) << reads.join(u'\n').toStdString();
    // Traced through the steps: Start reads the fault code, its tick the request and the online
    // state, and the four ticks after it the request alone. That makes seven reads, five of them
    // of the request.
    const QStringList expected{QStringLiteral("Ch-1.intern<.hilfe_fehler>"), request, online, request, request,
                               request, request};
    // The comparison runs to the end of the list, so one extra read, of the outcome for instance,
    // fails the test.
    EXPECT_EQ(reads.mid(start), expected) << reads.mid(start).join(u'\n').toStdString();
}

}  // namespace
