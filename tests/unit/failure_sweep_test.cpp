// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// The failure sweep: over the whole life of each control, every port operation's k-th call
// fails, once or from then on, one trial each. Nothing escapes to the host, each injected
// failure is reported at most once and under a procedure of this system, and at the end the
// help's exit keys still reach the HMI.
//
// A trial's name says what fails: HelpTextTopic/Sweep.trial/footer_key_enabled_12_once is the
// text topic's life with the 12th call of "footer.key.enabled" failing once; run it alone
// with --gtest_filter='HelpTextTopic/Sweep.trial/footer_key_enabled_12_once'.
#include "help_fixture.h"

#include "src/smsmail/smsmail.h"

#include <set>

namespace tavro::testing {
namespace {

const std::set<QString> procedures{"UserControl_Initialize",
                                   "UserControl_Show",
                                   "UserControl_Resize",
                                   "UserControl_Terminate",
                                   "FußzeileAufbauen",
                                   "FußzeileFreigabe",
                                   "Fußzeile_TasteClick",
                                   "ActiveMovie_OpenComplete",
                                   "Activemovie_StateChange",
                                   "ActiveMovie_Error",
                                   "TextAnzeigen",
                                   "TexteDarstellen",
                                   "TimerWeiterSchalt_Timer",
                                   "BildAnzeigen",
                                   "VideoAnzeigen",
                                   "Untenanzeigen",
                                   "Rahmen",
                                   "Start",
                                   "Senden_Click",
                                   "WartenTimer_Timer",
                                   "BackColor",
                                   "HoleAufloesung",
                                   "PosObjekt",
                                   "KorrekturTwipPix",
                                   "HoleDateiNamen",
                                   "HoleDateiNamenOhneFehler",
                                   "HoleBild",
                                   "HoleOCXNamen",
                                   "OpenIni",
                                   "InputIniBoolean",
                                   "InputIniString",
                                   "LoadIniBoolean",
                                   "FindeIniEintrag",
                                   "CloseIni"};

// Operations whose failures may go unreported: the picture loader's resolving, loading and
// message (it reports to no sink), the optional fields and the search flag read with errors
// ignored, and the notification timer stopped with errors ignored at termination.
const std::set<QString> unreportedOperations{"application.path", "pictures.load", "messages.show",
                                             "rs.field",         "rs.noMatch",    "WartenTimer.enabled"};

enum class Life { HelpTextTopic, HelpPageTopic, SMSMail };

const char* lifeName(Life life)
{
    switch (life) {
    case Life::HelpTextTopic: return "HelpTextTopic";
    case Life::HelpPageTopic: return "HelpPageTopic";
    case Life::SMSMail: return "SMSMail";
    }
    return "";
}

// One installation per process for every trial: a life only reads it, and each trial writes
// the same files again.
QString sharedInstallation()
{
    static const QTemporaryDir dir;
    return dir.path();
}

const QString requestVariable = QStringLiteral("Ch-1.M1_T_sms<.mM1_sms>");
constexpr std::int32_t playerFailure = 5;

void tick(RecordingTimer* timer)
{
    if (timer && timer->tick)
        timer->tick();
}

// A help screen's whole life: creation, show, keys in every view, timer ticks, player and
// browser events, a notification request, the public methods, the exit key 11, and leaving
// with key 7 (the termination routine), after which the host destroys the control (the
// termination routine again).
void liveHelp(HelpFixture& f, Life life)
{
    const QString base = QStringLiteral("Program/Help/M1/Alarms/");
    f.alarms[0].function = numberedLines(45);
    f.alarms[0].sensor = QStringLiteral("S1/S2");
    f.tm.env.pictures.insert(f.tm.writeFile(base + QStringLiteral("Picture/7.gif"), "p"), QSize(64, 48));
    f.tm.writeFile(base + QStringLiteral("Video/7.mpg"), "v");
    if (life == Life::HelpPageTopic)
        f.tm.writeFile(base + QStringLiteral("English/7.htm"), "<p/>");
    f.tm.env.afterWrite = [&f](const QString& name, const Value&) {
        if (name.contains(QStringLiteral("_sms")))
            f.setVariable("Ch-1.M1_T_sms<.mM1_sms>", Value(QStringLiteral("pending")));
    };
    f.createAndShow();
    auto& footer = f.footer();
    auto* stepTimer = f.kit.timer(QStringLiteral("TimerWeiterSchalt"));
    auto* waitTimer = f.kit.nested ? f.kit.nested->timer(QStringLiteral("WartenTimer")) : nullptr;
    if (life == Life::HelpPageTopic && f.kit.browser && f.kit.browser->downloadComplete)
        f.kit.browser->downloadComplete();
    for (int k : {8, 7, 7, 5, 6})
        footer.click(static_cast<std::int16_t>(k));
    tick(stepTimer);
    if (f.kit.video && f.kit.video->openComplete)
        f.kit.video->openComplete();
    footer.click(1);
    footer.click(7);
    if (f.kit.video && f.kit.video->stateChange) {
        f.kit.video->stateChange(0, 2);
        f.kit.video->stateChange(2, 1);
    }
    // The player's own failure, as a stream that breaks off would raise it.
    if (f.kit.video && f.kit.video->error)
        f.kit.video->error(playerFailure, QStringLiteral("the stream broke off"), QStringLiteral("ActiveMovie"));
    footer.click(6);
    footer.click(8);
    tick(stepTimer);
    footer.click(2);
    tick(stepTimer);
    footer.click(4);
    if (f.kit.nested && !f.kit.nested->keys.empty() && f.kit.nested->keys[0]->click)
        f.kit.nested->keys[0]->click();
    tick(waitTimer);
    f.tm.env.setVariable(requestVariable, Value(QString()));
    tick(waitTimer);
    footer.click(3);
    bool lock = false, unlock = true;
    f.help().FusszeileFreigabe(lock);
    f.help().FusszeileFreigabe(unlock);
    f.help().Rahmen(100, 100, 2000, 1500, 0xFFFFFF, 0x808080);
    f.help().Untenanzeigen(QStringLiteral("Sensor"), QStringLiteral("Sensor"));
    f.help().UserControl_Resize();
    tick(stepTimer);
    footer.click(11);
    footer.click(2);
    footer.click(7);
    f.destroy();
}

// A notification control of its own: creation, show, colour, frame, start, each of the four
// keys with the HMI taking the request, stop, and the termination routine run twice.
void liveSMSMail(HelpFixture& f)
{
    f.writeInstallation();
    f.tm.env.afterWrite = [&f](const QString& name, const Value&) {
        if (name.contains(QStringLiteral("_sms")))
            f.setVariable("Ch-1.M1_T_sms<.mM1_sms>", Value(QStringLiteral("pending")));
    };
    std::unique_ptr<SMSMail> control = createSMSMail(*f.tm.module, f.kit);
    auto* waitTimer = f.kit.timer(QStringLiteral("WartenTimer"));
    control->UserControl_Show();
    control->UserControl_Resize();
    control->BackColor(0xC0C0C0);
    control->Rahmen(0, 0, 300, 150);
    control->Start(1, QStringLiteral("M1"), 7, automationTrue);
    for (std::int16_t key = 1; key <= 4; ++key) {
        control->Senden_Click(key);
        tick(waitTimer);
        f.tm.env.setVariable(requestVariable, Value(QString()));
        tick(waitTimer);
    }
    control->Start(1, QStringLiteral("M1"), 7, automationFalse);
    control->UserControl_Terminate();
    control->UserControl_Terminate();
}

void live(HelpFixture& f, Life life)
{
    if (life == Life::SMSMail)
        liveSMSMail(f);
    else
        liveHelp(f, life);
}

// The calls each port operation receives in a life without failures.
const std::map<QString, int>& operationCounts(Life life)
{
    static std::map<Life, std::map<QString, int>> counts;
    if (!counts.count(life)) {
        HelpFixture f(Databases::Memory, sharedInstallation());
        live(f, life);
        counts[life] = f.log.counts;
    }
    return counts[life];
}

struct Trial {
    Life life;
    QString operation;
    int k;
    CallLog::Injection mode;

    std::string label() const
    {
        // Test names are ASCII letters, digits and underscores.
        QString op;
        for (const QChar c : operation) {
            static const std::map<QChar, const char*> umlauts{{u'ä', "ae"}, {u'ö', "oe"}, {u'ü', "ue"}, {u'Ä', "Ae"},
                                                              {u'Ö', "Oe"}, {u'Ü', "Ue"}, {u'ß', "ss"}};
            if (const auto it = umlauts.find(c); it != umlauts.end())
                op += QLatin1String(it->second);
            else
                op += c.unicode() < 128 && c.isLetterOrNumber() ? c : u'_';
        }
        return QStringLiteral("%1_%2_%3")
            .arg(op)
            .arg(k)
            .arg(mode == CallLog::Injection::Once ? QStringLiteral("once") : QStringLiteral("fromThenOn"))
            .toStdString();
    }
};

void PrintTo(const Trial& t, std::ostream* os) { *os << lifeName(t.life) << '/' << t.label(); }

std::vector<Trial> trials(Life life)
{
    std::vector<Trial> out;
    for (const auto mode : {CallLog::Injection::Once, CallLog::Injection::FromThenOn})
        for (const auto& [operation, count] : operationCounts(life))
            for (int k = 1; k <= count; ++k)
                out.push_back({life, operation, k, mode});
    return out;
}

// The notification view reads what the HMI side may tell of a request (its outcome, whether a
// gateway is online) with errors ignored: an HMI without that news reports nothing.
bool readOfOptionalNews(const CallLog& log, const Trial& t)
{
    if (t.operation != QLatin1String("variables.read"))
        return false;
    const QStringList reads = log.matching(QStringLiteral("variables.read("));
    if (t.k > reads.size())
        return false;
    const QString& read = reads[t.k - 1];
    return read.contains(QLatin1String("_outcome>")) || read.contains(QLatin1String("notify_online"));
}

class Sweep : public ::testing::TestWithParam<Trial> {};

TEST_P(Sweep, trial)
{
    const Trial& t = GetParam();
    HelpFixture f(Databases::Memory, sharedInstallation());
    f.log.failOn(t.operation, t.k, t.mode);
    // Every entry of the controls is noexcept: a failure that escaped one would end the
    // process here.
    live(f, t.life);
    EXPECT_GT(f.log.injected(), 0) << "the life no longer makes that call";

    std::map<QString, int> reported;
    for (const auto& r : f.tm.env.reports) {
        if (!r.description.startsWith(QLatin1String("injected failure of ")))
            continue;
        ++reported[r.description];
        EXPECT_TRUE(procedures.count(r.procedure))
            << r.description.toStdString() << " reported under " << r.procedure.toStdString();
    }
    for (const auto& [description, times] : reported)
        EXPECT_LE(times, 1) << description.toStdString();
    // The first injected failure is reported, unless the operation is one that only the
    // stretches run with errors ignored and the picture loader (which answers with a message)
    // call without a report.
    if (!unreportedOperations.count(t.operation) && !readOfOptionalNews(f.log, t)) {
        EXPECT_EQ(reported[CallLog::injectedDescription(t.operation, t.k)], 1) << "not reported";
    }

    if (t.life == Life::SMSMail)
        return;
    // The help screen went on to the end of its life: the exit key 11 and the leaving key 7
    // still reached the HMI, unless the failing call was that very hand-over. A failure may
    // change the topic (a text that cannot be read is short, so key 7 leaves the help before).
    if (t.operation == QLatin1String("application.keyOperation"))
        return;
    const auto& codes = f.tm.env.keyOperations;
    ASSERT_GE(codes.size(), 2u);
    EXPECT_EQ(codes[codes.size() - 2], 1111);
    EXPECT_EQ(codes.back(), 1107);
}

std::string trialName(const ::testing::TestParamInfo<Trial>& info) { return info.param.label(); }

INSTANTIATE_TEST_SUITE_P(HelpTextTopic, Sweep, ::testing::ValuesIn(trials(Life::HelpTextTopic)), trialName);
INSTANTIATE_TEST_SUITE_P(HelpPageTopic, Sweep, ::testing::ValuesIn(trials(Life::HelpPageTopic)), trialName);
INSTANTIATE_TEST_SUITE_P(SMSMail, Sweep, ::testing::ValuesIn(trials(Life::SMSMail)), trialName);

// The lives themselves run clean, and reach far: each makes hundreds of calls to fail.
class CleanLife : public ::testing::TestWithParam<Life> {};

TEST_P(CleanLife, reportsNothingAndReachesEveryPart)
{
    HelpFixture f(Databases::Memory, sharedInstallation());
    live(f, GetParam());
    // The only report is the player's own failure, once, under its event.
    for (const auto& r : f.tm.env.reports)
        if (r.procedure != QLatin1String("ActiveMovie_Error") || r.number != playerFailure)
            ADD_FAILURE() << r.procedure.toStdString() << ": " << r.description.toStdString();
    EXPECT_EQ(f.tm.env.reportProcedures().count(QStringLiteral("ActiveMovie_Error")),
              GetParam() == Life::SMSMail ? 0 : 1);
    int calls = 0;
    for (const auto& [operation, count] : f.log.counts)
        calls += count;
    if (GetParam() == Life::SMSMail) {
        EXPECT_GT(calls, 100);
        EXPECT_EQ(f.tm.env.variables.value(requestVariable.toLower()).toText(), QString());
        return;
    }
    EXPECT_GT(calls, 500);
    const auto& codes = f.tm.env.keyOperations;
    ASSERT_GE(codes.size(), 2u);
    EXPECT_EQ(std::vector<int>(codes.end() - 2, codes.end()), (std::vector<int>{1111, 1107}));
}

INSTANTIATE_TEST_SUITE_P(Lives, CleanLife, ::testing::Values(Life::HelpTextTopic, Life::HelpPageTopic, Life::SMSMail),
                         [](const ::testing::TestParamInfo<Life>& info) { return std::string(lifeName(info.param)); });

}  // namespace
}  // namespace tavro::testing
