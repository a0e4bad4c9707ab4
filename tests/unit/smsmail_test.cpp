// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// The notification control: request texts, the waiting state, set-up, frame and termination.
#include "help_fixture.h"
#include "platform/hmi/installation.h"
#include "platform/hmi/project_texts.h"

namespace tavro::testing {
namespace {

// Builds the notification control on recorded parts, with panel variables and a small project
// database, and drives it through its life. Call create() before start(), as the latter uses the
// control. A key press writes a request text into one variable; while that variable holds text the
// control shows its symbol and locks its keys, and a timer or a new start notices when it has been
// emptied. Tests play the HMI by emptying the variable themselves, then read the outcome from the
// variables, the log, the reports and the kit's recorded controls.
struct SMSMailFixture {
    TestModule tm;
    // Refers into the module declared above it, so that member has to stay first.
    CallLog& log = tm.env.log;
    RecordingKit kit{tm.env.log};
    hmi::Installation installation{tm.root};
    db::FileDatabaseEngine engine;
    // Declared after the module, the kit and the engine, so it is destroyed before them.
    std::unique_ptr<SMSMail> control;
    const QString request = QStringLiteral("Ch-1.M1_T_sms<.mM1_sms>");

    // Sets the state most tests start from: design width, left-to-right, fault 20007 and an empty
    // request variable. The variable must exist even when empty, since reading a missing one is a
    // reported failure.
    SMSMailFixture()
    {
        tm.env.setVariable(QStringLiteral("parameter<.aufloesung>"), Value(1280));
        tm.env.setVariable(QStringLiteral("Ch-1.param_client<.arabisch>"), Value(false));
        tm.env.setVariable(QStringLiteral("Ch-1.intern<.hilfe_fehler>"), Value(20007));
        tm.env.setVariable(request, Value(QString()));
        // The lambdas hold the fixture's address and use its engine and installation, so the
        // fixture must stay where it was built for as long as the control can ask for texts.
        tm.env.projectTexts = [this] {
            return std::make_unique<hmi::DatabaseProjectTexts>(
                engine, [this](const QString& p) { return hmi::projectFileInInstallation(installation, p); });
        };
        // The project file is an SQLite database under another extension. One key also has a
        // German text (1031), so a lookup that ignored the language could return "Rolle wechseln"
        // instead of the English text (1033).
        writeSqliteFile(tm.writeFile(QStringLiteral("Program/Kestrano.vws"), QByteArray()),
                        "CREATE TABLE Texts (TextKey TEXT, Language INTEGER, Text TEXT);"
                        "INSERT INTO Texts VALUES ('MaterialChange.M1.7', 1033, 'Change reel'),"
                        "('MaterialChange.M1.7', 1031, 'Rolle wechseln'), ('Warnings.M1.5', 1033, 'Door open'),"
                        "('Alarms.M1.123', 1033, 'Oil pressure low');");
    }
    void create() { control = createSMSMail(*tm.module, kit); }
    // Start takes an automation boolean, in which true is -1, so a plain C++ true would not do.
    void start(bool on) { control->Start(1, QStringLiteral("M1"), 0, on ? automationTrue : automationFalse); }
    // Looks the variable up by its lower-case name, the form in which the environment stores it.
    QString written() const { return tm.env.variables.value(request.toLower()).toText(); }
    RecordingPictureBox& symbol() { return *kit.pictureBoxes.front(); }
    // Keys count from 1 as in the control, the kit's list from 0.
    RecordingKey& key(int k) { return *kit.keys[static_cast<size_t>(k - 1)]; }
    // One digit for each key, key 1 first: "1101" would mean that key 3 alone is disabled.
    QString enabledKeys()
    {
        QString s;
        for (int k = 1; k <= 4; ++k)
            s += key(k).enabled ? u'1' : u'0';
        return s;
    }
    // An empty text is the sign that the request has been taken.
    void hmiTakesTheRequest() { tm.env.setVariable(request, Value(QString())); }
};

// The fault number shown on the panel, the key pressed, and the text expected in the request
// variable.
struct RequestCase {
    int fault;
    int key;
    const char* text;
};

class RequestTexts : public ::testing::TestWithParam<RequestCase> {};

// The text is made of a prefix chosen by the key, the kind of fault, its number within that kind,
// and the project's English text. Fault 20007 with key 3 gives "12|", then "BrandChange:7", then
// the text stored under MaterialChange.M1.7, where M1 is the name passed to Start.
TEST_P(RequestTexts, prefixKindNumberAndEnglishText)
{
    const RequestCase& c = GetParam();
    SMSMailFixture f;
    f.tm.env.setVariable(QStringLiteral("Ch-1.intern<.hilfe_fehler>"), Value(c.fault));
    f.create();
    f.start(true);
    f.control->Senden_Click(static_cast<std::int16_t>(c.key));
    EXPECT_EQ(f.written(), QString::fromUtf8(c.text));
    EXPECT_TRUE(f.tm.env.reports.empty());
}

// The bounds belong to no kind: 0, 10000, 20000, 30000 and negative numbers send the prefix alone.
// A number without a stored text keeps its kind, number and trailing space. Key 9 has no prefix,
// yet the rest of the text is still written.
INSTANTIATE_TEST_SUITE_P(Keys, RequestTexts,
                         ::testing::Values(RequestCase{20007, 3, "12|BrandChange:7 Change reel"},
                                           RequestCase{10005, 2, "21|Warning:5 Door open"},
                                           RequestCase{123, 1, "11|Alarm:123 Oil pressure low"},
                                           RequestCase{124, 4, "22|Alarm:124 "},  // a key the project lacks
                                           RequestCase{10000, 1, "11|"}, RequestCase{20000, 1, "11|"},
                                           RequestCase{0, 1, "11|"}, RequestCase{30000, 1, "11|"},
                                           RequestCase{-3, 1, "11|"}, RequestCase{7, 9, "Alarm:7 "}),
                         [](const auto& info) {
                             // Test names can't contain a minus sign, and one of the faults is -3,
                             // so the number goes through caseName.
                             return "fault" + caseName(QString::number(info.param.fault)) + "Key" +
                                    std::to_string(info.param.key);
                         });

TEST(SMSMailRequest, projectThatCannotBeOpenedSendsThePrefixAlone)
{
    SMSMailFixture f;
    // Removed before the control exists, so opening the project fails during the key press.
    QFile::remove(f.tm.path(QStringLiteral("Program/Kestrano.vws")));
    f.create();
    f.start(true);
    f.control->Senden_Click(3);
    EXPECT_EQ(f.written(), QStringLiteral("12|"));
    // Opening and the follow-up call are reported; the lookup fails silently.
    EXPECT_EQ(f.tm.env.reportProcedures(), (QStringList{"Senden_Click", "Senden_Click"}));
}

TEST(SMSMailRequest, failingLookupIsNotReported)
{
    SMSMailFixture f;
    // The project opens normally here and just the lookup throws. Unlike a text that is absent,
    // which keeps the kind and number, a throwing lookup leaves nothing but the prefix.
    f.tm.env.projectTexts = [] {
        struct Failing : ProjectTexts {
            void openProject(const QString&) override {}
            void followUp() override {}
            QString textByKey(std::int32_t, const QString&, std::int32_t) override
            {
                throw Failure(5, QStringLiteral("no"));
            }
            void closeProject() override {}
        };
        return std::make_unique<Failing>();
    };
    f.create();
    f.start(true);
    f.control->Senden_Click(1);
    EXPECT_EQ(f.written(), QStringLiteral("11|"));
    EXPECT_TRUE(f.tm.env.reports.empty());
}

TEST(SMSMailWaiting, requestTakenBeforeTheFirstTickShowsNoWaiting)
{
    SMSMailFixture f;
    f.create();
    f.start(true);
    EXPECT_TRUE(f.kit.timer(QStringLiteral("WartenTimer"))->enabled());
    // The hook runs within the write itself, so the variable is empty again by the time the key
    // handler goes on. The control must then look at the variable's present state and not assume
    // that it has to wait.
    f.tm.env.afterWrite = [&f](const QString&, const Value&) { f.hmiTakesTheRequest(); };
    f.control->Senden_Click(1);
    EXPECT_FALSE(f.symbol().visibleValue());
    EXPECT_EQ(f.enabledKeys(), QStringLiteral("1111"));
}

TEST(SMSMailWaiting, failedWriteIsReportedAndTheControlStaysReady)
{
    SMSMailFixture f;
    f.create();
    f.start(true);
    // Fails the very next write, however many writes were logged before it.
    f.log.failOn(QStringLiteral("variables.write"), f.log.counts[QStringLiteral("variables.write")] + 1);
    f.control->Senden_Click(2);
    EXPECT_EQ(f.tm.env.reportProcedures(), QStringList{"Senden_Click"});
    // The variable still holds its old, empty text, so there is nothing to wait for.
    EXPECT_FALSE(f.symbol().visibleValue());
}

TEST(SMSMailWaiting, waitsUntilTheHmiEmptiesTheVariable)
{
    SMSMailFixture f;
    f.create();
    f.start(true);
    f.control->Senden_Click(3);
    EXPECT_TRUE(f.symbol().visibleValue());
    EXPECT_EQ(f.enabledKeys(), QStringLiteral("0000"));
    // Stopping while waiting leaves symbol and keys.
    f.start(false);
    EXPECT_FALSE(f.kit.timer(QStringLiteral("WartenTimer"))->enabled());
    // Emptied after the stop, so the control can't have noticed it yet. The tick that follows
    // changes nothing while the control is stopped.
    f.hmiTakesTheRequest();
    f.kit.timer(QStringLiteral("WartenTimer"))->tick();
    EXPECT_TRUE(f.symbol().visibleValue());
    EXPECT_EQ(f.enabledKeys(), QStringLiteral("0000"));
    // The next start brings them up to date at once.
    f.log.clear();
    f.start(true);
    EXPECT_FALSE(f.symbol().visibleValue());
    EXPECT_EQ(f.enabledKeys(), QStringLiteral("1111"));
    // Each key is enabled exactly once, in order. The later tick finds no change of state and must
    // not write to the keys again.
    EXPECT_EQ(f.log.matching(QStringLiteral("Senden(")),
              (QStringList{"Senden(1).enabled=true", "Senden(2).enabled=true", "Senden(3).enabled=true",
                           "Senden(4).enabled=true"}));
    // Another tick changes nothing.
    f.log.clear();
    f.kit.timer(QStringLiteral("WartenTimer"))->tick();
    EXPECT_TRUE(f.log.matching(QStringLiteral("Senden(")).isEmpty());
}

TEST(SMSMailWaiting, booleanOtherThanMinusOneCountsAsFalse)
{
    SMSMailFixture f;
    f.create();
    // A 1 is true in C++ but not here, so the control stays stopped.
    f.control->Start(1, QStringLiteral("M1"), 0, 1);
    EXPECT_FALSE(f.kit.timer(QStringLiteral("WartenTimer"))->enabled());
    f.tm.env.setVariable(f.request, Value(QStringLiteral("11|")));
    // Calls the handler directly, past the disabled timer: even with a request in the variable, a
    // stopped control doesn't show that it is waiting.
    f.control->WartenTimer_Timer();
    EXPECT_FALSE(f.symbol().visibleValue());
}

TEST(SMSMailWaiting, unreadableRequestIsReportedAndChangesNothing)
{
    SMSMailFixture f;
    f.create();
    f.start(true);
    // Removed altogether, not emptied: a failed read must not be taken for a request that was
    // fulfilled or is pending.
    f.tm.env.variables.remove(f.request.toLower());
    f.control->WartenTimer_Timer();
    EXPECT_EQ(f.tm.env.reportProcedures(), QStringList{"WartenTimer_Timer"});
    EXPECT_EQ(f.enabledKeys(), QStringLiteral("1111"));
}

TEST(SMSMailSetUp, keysPicturesAndSymbolAtTheDesignWidth)
{
    SMSMailFixture f;
    f.create();
    // The middle part of each key's picture name, in key order; the first key at this width loads
    // Tavro_ESMS_1280.gif. The symbol's picture is loaded fifth, after those of the keys.
    const char* words[] = {"_ESMS_", "_MSMS_", "_EMail_", "_MMail_"};
    for (int k = 1; k <= 4; ++k) {
        EXPECT_FLOAT_EQ(f.key(k).leftValue(), 300);
        EXPECT_FLOAT_EQ(f.key(k).topValue(), 300 + 1680 * (k - 1));
        EXPECT_FLOAT_EQ(f.key(k).widthValue(), 1620);
        EXPECT_EQ(
            f.log.matching(QStringLiteral("pictures.load(")).at(k - 1),
            QStringLiteral("pictures.load(%1)")
                .arg(f.tm.path(QStringLiteral("Tavro/Tavro%1%2.gif").arg(QLatin1String(words[k - 1])).arg(1280))));
    }
    EXPECT_EQ(f.log.matching(QStringLiteral("pictures.load(")).at(4),
              QStringLiteral("pictures.load(%1)").arg(f.tm.path(QStringLiteral("Standard/Warten_1280.gif"))));
    // Centred on the screen's width and the control's height.
    EXPECT_FLOAT_EQ(f.symbol().leftValue(), (19200 - 675) / 2.0f);
    EXPECT_FLOAT_EQ(f.symbol().topValue(), (9315 - 735) / 2.0f);
    EXPECT_FALSE(f.kit.timer(QStringLiteral("WartenTimer"))->enabled());
}

TEST(SMSMailSetUp, keysScaleAt800AndAMissingPictureGivesOneMessage)
{
    SMSMailFixture f;
    f.tm.env.setVariable(QStringLiteral("parameter<.aufloesung>"), Value(800));
    // The symbol is centred by the screen's width and not by the resolution variable, so both have
    // to be changed: 800 * 15 = 12000 twips.
    f.tm.env.screenWidthPixels = 800;
    // Three of the four key pictures exist. The missing fourth leaves its key without a picture
    // but must not keep the others or the symbol from loading.
    for (const char* word : {"_ESMS_", "_MSMS_", "_EMail_"})
        f.tm.env.pictures.insert(
            f.tm.writeFile(QStringLiteral("Tavro/Tavro") + QLatin1String(word) + QStringLiteral("800.gif"), "g"),
            QSize(68, 68));
    f.tm.env.pictures.insert(f.tm.writeFile(QStringLiteral("Standard/Warten_800.gif"), "g"), QSize(40, 40));
    f.create();
    // 300 * 0.625 = 187.5 is 12.5 pixels, cut to 12, or 180. In the same way 1160.2 becomes 1155
    // and 1012.5 becomes 1005.
    EXPECT_FLOAT_EQ(f.key(2).leftValue(), 180);  // 300 x 0.625, on the pixel grid
    EXPECT_FLOAT_EQ(f.key(2).topValue(), 1155);  // 1980 x 600 / 1024
    EXPECT_FLOAT_EQ(f.key(2).widthValue(), 1005);
    EXPECT_EQ(f.tm.env.messages.size(), 1) << f.tm.env.messages.join(u'|').toStdString();
    EXPECT_TRUE(f.tm.env.messages.first().contains(QStringLiteral("Tavro_MMail_800.gif")));
    EXPECT_TRUE(f.key(4).picture.pixels.isEmpty());
    EXPECT_FALSE(f.key(3).picture.pixels.isEmpty());
    EXPECT_FLOAT_EQ(f.symbol().widthValue(), 600);
    EXPECT_FLOAT_EQ(f.symbol().leftValue(), (12000 - 600) / 2.0f);
}

TEST(SMSMailFrame, resizeClearsAndFramesTheControl)
{
    SMSMailFixture f;
    f.create();
    f.kit.surfaces.front()->setWidth(1500);
    f.kit.surfaces.front()->setHeight(3000);
    f.log.clear();
    f.control->UserControl_Resize();
    // The frame ends 30 twips above the control's height: 3000 gives a lower edge at 2970. White
    // lines run along the top and left, grey ones along the bottom and right, each side two lines
    // or one box of 15 twips.
    EXPECT_EQ(f.log.lines,
              (QStringList{"SMSMail.clear=", "SMSMail.box(0,0,1500,15,ffffff)", "SMSMail.box(0,2955,1500,2970,808080)",
                           "SMSMail.line(0,0,0,2955,ffffff)", "SMSMail.line(15,0,15,2940,ffffff)",
                           "SMSMail.line(1485,15,1485,2970,808080)", "SMSMail.line(1470,30,1470,2970,808080)"}));
    f.log.clear();
    // The same frame called directly uses the given measures in full, so its lower edge is at 150.
    f.control->Rahmen(0, 0, 300, 150);
    EXPECT_EQ(f.log.lines, (QStringList{"SMSMail.box(0,0,300,15,ffffff)", "SMSMail.box(0,135,300,150,808080)",
                                        "SMSMail.line(0,0,0,135,ffffff)", "SMSMail.line(15,0,15,120,ffffff)",
                                        "SMSMail.line(285,15,285,150,808080)", "SMSMail.line(270,30,270,150,808080)"}));
}

TEST(SMSMailTermination, secondTerminationAfterTheSinkWasReleasedDoesNothing)
{
    SMSMailFixture f;
    f.create();
    f.start(true);
    f.tm.env.variables.remove(f.request.toLower());
    // Makes a report before termination, so the count below can show that the second termination
    // adds none.
    f.control->WartenTimer_Timer();  // one report
    f.control->UserControl_Terminate();
    EXPECT_EQ(f.tm.env.closeMeCalls, 1);
    EXPECT_FALSE(f.kit.timer(QStringLiteral("WartenTimer"))->enabled());
    // The first call has released the sink. Another must neither announce the closing again nor
    // create a new sink to do so.
    f.control->UserControl_Terminate();
    EXPECT_EQ(f.tm.env.closeMeCalls, 1);
    EXPECT_EQ(f.tm.env.reports.size(), 1u);
    EXPECT_EQ(f.tm.env.sinksCreated, 1);
}

}  // namespace
}  // namespace tavro::testing
