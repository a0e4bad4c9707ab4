// Every port operation's k-th call fails in turn, over a help screen's whole life: nothing
// escapes, the failure is reported at most once and under a procedure of this system, and the
// help screen goes on working.
#include "help_fixture.h"

#include <set>

namespace tavro::testing {
namespace {

const std::set<QString> procedures{
    "UserControl_Initialize", "UserControl_Show", "UserControl_Resize", "UserControl_Terminate", "FußzeileAufbauen",
    "FußzeileFreigabe", "Fußzeile_TasteClick", "ActiveMovie_OpenComplete", "Activemovie_StateChange", "TextAnzeigen",
    "TexteDarstellen", "TimerWeiterSchalt_Timer", "BildAnzeigen", "VideoAnzeigen", "Untenanzeigen", "Rahmen",
    "Start", "Senden_Click", "WartenTimer_Timer", "BackColor", "HoleAufloesung", "PosObjekt", "KorrekturTwipPix",
    "HoleDateiNamen", "HoleDateiNamenOhneFehler", "HoleBild", "HoleOCXNamen", "OpenIni", "InputIniBoolean",
    "InputIniString", "LoadIniBoolean", "FindeIniEintrag", "CloseIni"};

enum class Topic { TextWithMedia, Html };

// A whole life: creation, show, keys in every view, timer ticks, player and browser events,
// notification requests and the host's destruction.
void live(HelpFixture& f, Topic topic)
{
    const QString base = QStringLiteral("Program/Help/M1/Alarms/");
    f.alarms[0].function = numberedLines(45);
    f.alarms[0].sensor = QStringLiteral("S1/S2");
    f.tm.env.pictures.insert(f.tm.writeFile(base + QStringLiteral("Picture/7.gif"), "p"), QSize(64, 48));
    f.tm.writeFile(base + QStringLiteral("Video/7.mpg"), "v");
    if (topic == Topic::Html)
        f.tm.writeFile(base + QStringLiteral("English/7.htm"), "<p/>");
    f.tm.env.afterWrite = [&f](const QString& name, const Value&) {
        if (name.contains(QStringLiteral("_sms")))
            f.setVariable("Ch-1.M1_T_sms<.mM1_sms>", Value(QStringLiteral("pending")));
    };
    f.createAndShow();
    auto& footer = f.footer();
    auto* stepTimer = f.kit.timer(QStringLiteral("TimerWeiterSchalt"));
    auto* waitTimer = f.kit.nested ? f.kit.nested->timer(QStringLiteral("WartenTimer")) : nullptr;
    const auto tick = [&] {
        if (stepTimer && stepTimer->tick)
            stepTimer->tick();
    };
    if (topic == Topic::Html && f.kit.browser && f.kit.browser->downloadComplete)
        f.kit.browser->downloadComplete();
    for (int k : {8, 7, 7, 5, 6})
        footer.click(static_cast<std::int16_t>(k));
    tick();
    if (f.kit.video && f.kit.video->openComplete)
        f.kit.video->openComplete();
    footer.click(1);
    footer.click(7);
    if (f.kit.video && f.kit.video->stateChange) {
        f.kit.video->stateChange(0, 2);
        f.kit.video->stateChange(2, 1);
    }
    footer.click(6);
    footer.click(8);
    tick();
    footer.click(2);
    tick();
    footer.click(4);
    if (f.kit.nested && !f.kit.nested->keys.empty() && f.kit.nested->keys[0]->click)
        f.kit.nested->keys[0]->click();
    if (waitTimer && waitTimer->tick)
        waitTimer->tick();
    f.setVariable("Ch-1.M1_T_sms<.mM1_sms>", Value(QString()));
    if (waitTimer && waitTimer->tick)
        waitTimer->tick();
    footer.click(3);
    bool lock = false, unlock = true;
    f.help().FußzeileFreigabe(lock);
    f.help().FußzeileFreigabe(unlock);
    f.help().UserControl_Resize();
    tick();
    footer.click(11);
    f.destroy();
}

std::map<QString, int> operationCounts(Topic topic, const QString& installation)
{
    HelpFixture f(Databases::Memory, installation);
    live(f, topic);
    EXPECT_EQ(f.tm.env.keyOperations.back(), 1111);
    for (const auto& r : f.tm.env.reports)
        ADD_FAILURE() << r.procedure.toStdString() << ": " << r.description.toStdString();
    return f.log.counts;
}

void injectEveryFailure(Topic topic)
{
    // One installation for every run: a life only reads it, and each run writes the same files.
    const QTemporaryDir installation;
    int runs = 0;
    for (const auto& [operation, count] : operationCounts(topic, installation.path())) {
        for (int k = 1; k <= count; ++k) {
            HelpFixture f(Databases::Memory, installation.path());
            f.log.failOn(operation, k);
            live(f, topic);
            ++runs;
            const QString injected = CallLog::injectedDescription(operation, k);
            int reported = 0;
            for (const auto& r : f.tm.env.reports) {
                if (r.description != injected)
                    continue;
                ++reported;
                EXPECT_TRUE(procedures.count(r.procedure)) << operation.toStdString() << " #" << k << " reported under "
                                                           << r.procedure.toStdString();
            }
            EXPECT_LE(reported, 1) << operation.toStdString() << " #" << k;
            // The help screen went on to the end of its life: the exit key still reached the
            // HMI, unless the failing call was that very hand-over. A failure may change the
            // topic (a text that cannot be read is short, so key 7 leaves the help before).
            if (operation != QLatin1String("application.keyOperation")) {
                ASSERT_FALSE(f.tm.env.keyOperations.empty()) << operation.toStdString() << " #" << k;
                EXPECT_EQ(f.tm.env.keyOperations.back(), 1111) << operation.toStdString() << " #" << k;
            }
        }
    }
    EXPECT_GT(runs, 500);
}

TEST(FailureInjection, textTopicWithVideoPictureAndNotification) { injectEveryFailure(Topic::TextWithMedia); }

TEST(FailureInjection, htmlTopic) { injectEveryFailure(Topic::Html); }

}  // namespace
}  // namespace tavro::testing
