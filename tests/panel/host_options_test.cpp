// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// Reading tavro-panel's command line: the options, their values, and what is refused.
#include "apps/panel/host_options.h"
#include "tests/support/test_helpers.h"

#include <gtest/gtest.h>

#include <optional>

namespace tavro::panel {
namespace {

using tavro::testing::PrintTo;

// Hands the arguments to the parser without a program's name in front; an empty list stands for a
// start without arguments.
CommandLine parse(std::initializer_list<const char*> arguments)
{
    QStringList list;
    for (const char* a : arguments)
        list << QString::fromUtf8(a);
    return parseCommandLine(list);
}

TEST(HostOptions, defaultsWithoutArguments)
{
    const CommandLine c = parse({});
    // Ends the test otherwise, since the options are only worth reading when the outcome is Run.
    ASSERT_EQ(c.outcome, CommandLine::Outcome::Run);
    // The example installation: where it is installed beside the program, else the source tree's.
    EXPECT_EQ(c.options.root, QStringLiteral(TAVRO_EXAMPLE));
    EXPECT_EQ(c.options.language, 1033);
    EXPECT_FALSE(c.options.headless);
    EXPECT_EQ(c.options.notificationDelayMs, 3000);
    EXPECT_EQ(c.options.fontSubstitute, QStringLiteral("DejaVu Sans"));
    EXPECT_TRUE(c.options.sets.empty());
}

TEST(HostOptions, everyOptionReachesItsField)
{
    // Where the defaults are known from the test above, the values differ from them (1025 and not
    // 1033, a delay of 0 and not 3000), so an option that did not reach its field would be
    // noticed.
    const CommandLine c = parse({"--root", "/srv/panel", "--language", "1025", "--headless", "--scenario", "s.json",
                                 "--screenshot", "x.png", "--dump", "d.json", "--notification-delay", "0", "--font",
                                 "Noto Sans", "--project-file", "p.vws"});
    ASSERT_EQ(c.outcome, CommandLine::Outcome::Run) << c.text.toStdString();
    EXPECT_EQ(c.options.root, QStringLiteral("/srv/panel"));
    EXPECT_EQ(c.options.language, 1025);
    EXPECT_TRUE(c.options.headless);
    EXPECT_EQ(c.options.scenario, QStringLiteral("s.json"));
    EXPECT_EQ(c.options.screenshot, QStringLiteral("x.png"));
    EXPECT_EQ(c.options.dump, QStringLiteral("d.json"));
    // Zero is a permitted delay; -5 is among the refused values below.
    EXPECT_EQ(c.options.notificationDelayMs, 0);
    EXPECT_EQ(c.options.fontSubstitute, QStringLiteral("Noto Sans"));
    EXPECT_EQ(c.options.projectFile, QStringLiteral("p.vws"));
}

TEST(HostOptions, setsKeepTheirOrderAndSplitAtTheFirstEqualsSign)
{
    // In "--set=a=b=c" the first sign ends the option's name and leaves "a=b=c", which is split
    // once more at its first sign into "a" and "b=c". The last one, "x=", is valid and gives an
    // empty value, while a missing name or a missing sign is refused.
    const CommandLine c = parse({"--set", "Ch-1.intern<.hilfe_fehler>=12", "--set=a=b=c", "--set", "x="});
    ASSERT_EQ(c.outcome, CommandLine::Outcome::Run) << c.text.toStdString();
    const std::vector<std::pair<QString, QString>> expected = {
        {QStringLiteral("Ch-1.intern<.hilfe_fehler>"), QStringLiteral("12")},
        {QStringLiteral("a"), QStringLiteral("b=c")},
        {QStringLiteral("x"), QString()},
    };
    EXPECT_EQ(c.options.sets, expected);
}

struct Refused {
    const char* name;
    std::vector<const char*> arguments;
    // The complete text and not a part of it, as the test compares for equality.
    const char* message;
};

// Lets one test body run once for each refused command line.
class RefusedCommandLine : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedCommandLine, isAUsageErrorThatNamesTheProblem)
{
    QStringList list;
    for (const char* a : GetParam().arguments)
        list << QString::fromUtf8(a);
    const CommandLine c = parseCommandLine(list);
    EXPECT_EQ(c.outcome, CommandLine::Outcome::UsageError);
    EXPECT_EQ(c.text, QString::fromUtf8(GetParam().message));
}

// Several cases stand just past a limit: footer key 12 where 11 is accepted below, notification
// key 5 where the default map ends at 4, and language 0. The first field of a case becomes the
// test's name and has to be unique.
INSTANTIATE_TEST_SUITE_P(
    HostOptions, RefusedCommandLine,
    ::testing::Values(
        Refused{"unknownOption", {"--bogus"}, "Unknown option 'bogus'."},
        Refused{"missingValue", {"--root"}, "Missing value after '--root'."},
        Refused{"languageNotANumber", {"--language", "english"}, "invalid value 'english' for --language"},
        Refused{"languageZero", {"--language", "0"}, "invalid value '0' for --language"},
        Refused{"negativeDelay", {"--notification-delay", "-5"}, "invalid value '-5' for --notification-delay"},
        Refused{"setWithoutName", {"--set", "=12"}, "invalid value '=12' for --set"},
        Refused{"setWithoutEquals", {"--set", "novalue"}, "invalid value 'novalue' for --set"},
        Refused{"keyToFooterKeyTwelve", {"--keys", "F12=12"}, "invalid value 'F12=12' for --keys"},
        Refused{"keyToNotificationKeyFive", {"--keys", "F12=sms5"}, "invalid value 'F12=sms5' for --keys"},
        Refused{"keyThatIsNoKey", {"--keys", "Banana=1"}, "invalid value 'Banana=1' for --keys"},
        Refused{"positionalArgument", {"help.png"}, "unexpected argument 'help.png'"}),
    [](const ::testing::TestParamInfo<Refused>& info) { return std::string(info.param.name); });

TEST(HostOptions, keysChangeTheDefaultMapOneKeyAtATime)
{
    using hmi::PanelKey;
    const CommandLine defaults = parse({});
    // Eleven footer keys and then four notification keys. The order matters to the checks that
    // follow: index 10 is F11, and the last entry is Shift+F4.
    ASSERT_EQ(defaults.options.keys().size(), 15u);
    EXPECT_EQ(defaults.options.keys().front(),
              std::make_pair(QKeySequence(Qt::Key_F1), PanelKey{PanelKey::Target::Footer, 1}));
    EXPECT_EQ(defaults.options.keys()[10],
              std::make_pair(QKeySequence(Qt::Key_F11), PanelKey{PanelKey::Target::Footer, 11}));
    EXPECT_EQ(defaults.options.keys().back(),
              std::make_pair(QKeySequence(Qt::SHIFT | Qt::Key_F4), PanelKey{PanelKey::Target::Notification, 4}));

    // Both options work on the same map, one after the other. F12 is added, F11 loses its target
    // through the empty value, and F1 moves from footer key 1 to 2. The blank after the comma is
    // accepted.
    const CommandLine c = parse({"--keys", "F12=11, F11=", "--keys", "Ctrl+1=sms1,F1=2"});
    ASSERT_EQ(c.outcome, CommandLine::Outcome::Run) << c.text.toStdString();
    // Looks a key up in the resulting map; no value means that the key does nothing.
    const auto target = [&](QKeySequence key) -> std::optional<PanelKey> {
        for (const auto& [k, t] : c.options.keys())
            if (k == key)
                return t;
        return std::nullopt;
    };
    EXPECT_EQ(target(QKeySequence(Qt::Key_F12)), (PanelKey{PanelKey::Target::Footer, 11}));
    EXPECT_EQ(target(QKeySequence(Qt::Key_F11)), std::nullopt);
    EXPECT_EQ(target(QKeySequence(Qt::CTRL | Qt::Key_1)), (PanelKey{PanelKey::Target::Notification, 1}));
    EXPECT_EQ(target(QKeySequence(Qt::Key_F1)), (PanelKey{PanelKey::Target::Footer, 2}));
    // F2 was not named and keeps its default, so two keys may lead to the same footer key.
    EXPECT_EQ(target(QKeySequence(Qt::Key_F2)), (PanelKey{PanelKey::Target::Footer, 2}));
}

TEST(HostOptions, helpListsEveryOptionOfTheTable)
{
    const CommandLine c = parse({"--help"});
    ASSERT_EQ(c.outcome, CommandLine::Outcome::Help);
    EXPECT_TRUE(c.text.startsWith(QStringLiteral("Usage: ")));
    // Goes through the table itself, so an option added there is covered without a change here.
    // Only the first of an option's names is looked for.
    for (const HostOption& o : hostOptionTable())
        EXPECT_TRUE(c.text.contains(QStringLiteral("--") + o.names.first())) << o.names.first().toStdString();
    EXPECT_TRUE(c.text.contains(QStringLiteral("--version")));
}

TEST(HostOptions, versionIsTheProjectsAndNamesQt)
{
    const CommandLine c = parse({"--version"});
    ASSERT_EQ(c.outcome, CommandLine::Outcome::Version);
    // The text ends with its own newline, as command_line_test.cpp expects the same string on
    // standard output.
    EXPECT_EQ(
        c.text,
        QStringLiteral("tavro-panel %1 (Qt %2)\n").arg(QStringLiteral(TAVRO_VERSION), QString::fromLatin1(qVersion())));
}

}  // namespace
}  // namespace tavro::panel
