// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// The in-memory database engine that the failure sweep runs on answers as the file engine
// does: a help screen over the same tables in either makes the same calls, shows the same
// lines and reports the same failures.
#include "../unit/help_fixture.h"

namespace tavro::testing {
namespace {

struct Case {
    const char* name;
    int fault;
    const char* languages;
};

void prepare(HelpFixture& f, const Case& c)
{
    f.setFault(c.fault);
    f.languages = QString::fromUtf8(c.languages);
    f.alarms = {Topic{7, QStringLiteral("M1"), 1033, numberedLines(30), QStringLiteral("A1"), QStringLiteral("S1/S2")},
                Topic{7, QStringLiteral("M1"), 1031, QStringLiteral("Öl prüfen")},
                Topic{7, QStringLiteral("M2"), 1033, QStringLiteral("other machine")},
                Topic{12, QStringLiteral("M1"), 1033, QStringLiteral("twelve\r\nzwölf")}};
    f.warnings = {Topic{3, QStringLiteral("M1"), 1033, QStringLiteral("door open")}};
}

// The life's calls, with the installation's folder in place of its temporary path.
QStringList live(HelpFixture& f)
{
    f.createAndShow();
    for (std::int16_t key : {8, 7, 5, 2, 3, 7})
        f.footer().click(key);
    f.destroy();
    QStringList lines = f.log.lines;
    for (QString& l : lines)
        l.replace(f.tm.root, QStringLiteral("<installation>"));
    for (const auto& r : f.tm.env.reports)
        lines << QStringLiteral("report %1 in %2").arg(r.number).arg(r.procedure);
    return lines;
}

TEST(MemoryEngine, aHelpScreenMakesTheSameCallsOverEitherEngine)
{
    const Case cases[] = {{"alarmWithDetails", 7, "(1031, 'Deutsch'), (1033, 'English')"},
                          {"lastLanguageRowWins", 7, "(1033, 'English'), (1033, 'US English')"},
                          {"noLanguageRow", 7, "(1031, 'Deutsch')"},
                          {"secondAlarm", 12, "(1033, 'English')"},
                          {"warning", 10003, "(1033, 'English')"},
                          {"noRecord", 99, "(1033, 'English')"},
                          {"materialChange", 20007, "(1033, 'English')"}};
    for (const Case& c : cases) {
        HelpFixture files(Databases::Files), memory(Databases::Memory);
        prepare(files, c);
        prepare(memory, c);
        const QStringList overFiles = live(files);
        EXPECT_FALSE(overFiles.filter(QStringLiteral("db.open")).isEmpty()) << c.name;
        EXPECT_EQ(overFiles, live(memory)) << c.name;
    }
}

}  // namespace
}  // namespace tavro::testing
