// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// Help screens built from the example installation through the real database engine, INI
// reader, variable store and file services, with recording controls.
#include "module/in_process_module.h"
#include "platform/db/file_database_engine.h"
#include "src/packaging/control_assembly.h"
#include "platform/hmi/panel_platform.h"
#include "tests/support/recording_controls.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

namespace tavro::testing {
namespace {

// Builds one help screen per test over an installation directory and lets the tests look at the
// result. The constructor writes the fault, width and machine into the variable store, creates the
// module with a real file database engine, then shows the control, so a finished object already
// holds a built screen. The tests then read the control's state, the recorded texts and keys, the
// operator messages and the error reports, and some click footer keys to go further. The last
// suite repeats this for several faults, widths and machines.
struct ExampleHelp {
    hmi::PanelPlatform platform;
    hmi::OperatorMessages messages;
    hmi::FixedScreen screen{15, 1280};
    std::unique_ptr<Module> module;
    // Declared before the kit, whose initializer takes it. Members are built in this order and
    // destroyed in reverse, so the control goes first, before the kit and module it was made from.
    CallLog log;
    RecordingKit kit{log};
    std::unique_ptr<HelpControl> control;

    // A test that passes another root swaps only the installation directory; the module file stays
    // the same.
    explicit ExampleHelp(int fault, int width = 1280, int machine = 1,
                         const QString& root = QStringLiteral(TAVRO_EXAMPLE))
        : platform(root, QStringLiteral(TAVRO_MODULE_FILE))
    {
        // The three variables must be in the store before UserControl_Show runs below, because the
        // screen is built during that call.
        platform.variables.write(QStringLiteral("Ch-1.intern<.hilfe_fehler>"), Value(fault));
        platform.variables.write(QStringLiteral("parameter<.aufloesung>"), Value(width));
        platform.variables.write(QStringLiteral("Ch-1.intern<.aktuelle_maschine>"), Value(machine));
        // Keeps the screen's width equal to the resolution variable, so 800 in one is never paired
        // with 1280 in the other.
        screen.setWidthPixels(static_cast<float>(width));
        module = module::makeInProcessModule(
            platform, [] { return std::make_unique<db::FileDatabaseEngine>(); }, messages, screen);
        control = std::make_unique<HelpControl>(*module, kit);
        control->help().UserControl_Show();
    }
    const HelpState& state() const { return control->help().state(); }
    // The name goes through UTF-8 because control names such as Überschrift are not ASCII. It must
    // be one the kit has created, since the result is dereferenced at once.
    RecordingText& text(const char* name, int index = -1) { return *kit.text(QString::fromUtf8(name), index); }
    // One line per report, so comparing with an empty string both proves there were none and
    // prints them all on failure.
    QString reports() const
    {
        QStringList l;
        for (const auto& r : platform.errors.reports())
            l << r.procedure + QStringLiteral(": ") + r.description;
        return l.join(u'\n');
    }
};

TEST(ExampleInstallation, alarmSevenBuildsItsTextScreenWithDetailGroups)
{
    ExampleHelp h(7);
    EXPECT_EQ(h.reports(), QString());
    EXPECT_TRUE(h.messages.texts().isEmpty()) << h.messages.texts().join(u'\n').toStdString();
    EXPECT_EQ(h.state().OCXName, QStringLiteral("Tavro"));
    EXPECT_EQ(h.state().SprachName, QStringLiteral("English"));
    EXPECT_EQ(h.text("Überschrift").text, QStringLiteral("@Alarms.M1.7"));
    EXPECT_GT(h.state().ZeilenAnzahl, 20);
    EXPECT_TRUE(h.text("TextAusgabe", 1).text.startsWith(QStringLiteral("The oil pressure")));
    EXPECT_EQ(h.text("Sensor", 1).textOff, QStringLiteral("B12"));
    EXPECT_EQ(h.text("Sensor", 2).textOff, QStringLiteral("B13"));
    EXPECT_EQ(h.text("Service", 1).textOff, QString());  // the service group hides a zero
    EXPECT_EQ(h.text("Service", 2).textOff, QStringLiteral("12"));
    EXPECT_TRUE(h.state().VideoVorhanden);
    EXPECT_TRUE(h.state().BildVorhanden);
    EXPECT_TRUE(h.state().SMSMailVorhanden);
    EXPECT_EQ(h.platform.variables.read(QStringLiteral("Ch-1.intern<.ocxname>")).toText(), QStringLiteral("Tavro"));
}

TEST(ExampleInstallation, germanPanelReadsTheGermanText)
{
    ExampleHelp h(7);
    // The language comes from the selector; the recording one answers 1033, so read the
    // German row through the engine directly.
    db::FileDatabaseEngine engine;
    auto database = engine.defaultWorkspace().OpenDatabase(
        h.platform.installation.resolve(QStringLiteral("program\\HelpText.mdb")));
    // The values fill the question marks in order: Alarm_ID 1, then Language 1031 for German. The
    // ID is the key of this table, not the fault number 7.
    auto rs =
        database->OpenRecordset(QStringLiteral("SELECT AlarmText.* FROM AlarmText WHERE Alarm_ID = ? AND Language = ?"),
                                {Value(1), Value(1031)});
    EXPECT_TRUE(rs->fieldValue(QStringLiteral("function")).toText().startsWith(QStringLiteral("Der Öldruck")));
}

TEST(ExampleInstallation, notificationRequestUsesTheProjectTexts)
{
    ExampleHelp h(7);
    h.kit.footer->click(4);
    // An assertion that ends the test, as the next line dereferences the nested kit.
    ASSERT_TRUE(h.kit.nested);
    h.kit.nested->keys[0]->click();
    EXPECT_EQ(h.platform.variables.read(QStringLiteral("Ch-1.M1_T_sms<.mM1_sms>")).toText(),
              QStringLiteral("11|Alarm:7 Alarm 7: Oil pressure low"));
    EXPECT_TRUE(h.kit.nested->pictureBoxes.front()->visibleValue());
    EXPECT_EQ(h.reports(), QString());
}

TEST(ExampleInstallation, aMissingDatabaseIsReportedWithItsInstallationName)
{
    QTemporaryDir empty;
    // Construction has to complete even without databases, because the failures are read from the
    // reports afterwards.
    ExampleHelp h(7, 1280, 1, empty.path());
    QStringList databaseReports;
    for (const auto& r : h.platform.errors.reports())
        if (r.source == QStringLiteral("Tavro.Database"))
            databaseReports << r.description;
    // Comparing whole lists fixes the order and the count too: HelpText.mdb is expected twice.
    EXPECT_EQ(databaseReports,
              QStringList({QStringLiteral("cannot open: program\\Tools\\Languages.mdb (not in the installation)"),
                           QStringLiteral("cannot open: program\\HelpText.mdb (not in the installation)"),
                           QStringLiteral("cannot open: program\\HelpText.mdb (not in the installation)")}));
}

struct Screen {
    int fault, width, machine;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Screen.
void PrintTo(const Screen& s, std::ostream* os)
{
    *os << "fault " << s.fault << " at " << s.width << " on machine " << s.machine;
}

class EveryExampleScreen : public ::testing::TestWithParam<Screen> {};

TEST_P(EveryExampleScreen, everyPictureItNamesExists)
{
    const Screen s = GetParam();
    ExampleHelp h(s.fault, s.width, s.machine);
    // The operator can press only enabled keys.
    for (int view : {1, 2, 4, 3})
        if (h.kit.footer->keys[static_cast<size_t>(view)].enabled)
            h.kit.footer->click(static_cast<std::int16_t>(view));
    // Checked after the clicks, so it covers the views visited as well as the first build.
    EXPECT_EQ(h.reports(), QString());
    EXPECT_TRUE(h.messages.texts().isEmpty()) << h.messages.texts().join(u'\n').toStdString();
    for (int k = 1; k <= 11; ++k) {
        const QString picture = h.kit.footer->keys[static_cast<size_t>(k)].picture;
        // A key may have no picture; only a name that is given must resolve to an existing file.
        if (!picture.isEmpty()) {
            EXPECT_TRUE(QFileInfo::exists(h.platform.installation.resolve(picture))) << picture.toStdString();
        }
    }
    for (auto* key : h.kit.nested->keys)
        EXPECT_FALSE(key->picture.pixels.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Faults, EveryExampleScreen,
                         ::testing::Values(Screen{7, 1280, 1}, Screen{7, 1024, 1}, Screen{7, 800, 1},
                                           Screen{12, 1280, 1}, Screen{10003, 1024, 1}, Screen{20002, 800, 1},
                                           Screen{7, 1280, 2}),
                         [](const auto& info) {
                             // Names must be unique and alphanumeric. Fault 7 occurs at three
                             // widths and on two machines, so all three values are needed, as in
                             // fault7At1280Machine2.
                             return "fault" + std::to_string(info.param.fault) + "At" +
                                    std::to_string(info.param.width) + "Machine" + std::to_string(info.param.machine);
                         });

}  // namespace
}  // namespace tavro::testing
