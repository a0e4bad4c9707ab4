// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "test_module.h"

#include <gtest/gtest.h>

using namespace tavro;
using namespace tavro::testing;

namespace {

// Runs an `MService`'s INI reader against files written into a `TestModule`. The reader holds one
// file at a time: `OpenIni` fills its line buffer, `InputIniString` and `InputIniBoolean` search
// that buffer, and `CloseIni` must come before the next open. `LoadIniBoolean` needs no open, as
// its values come from the profile entries in `t.env`. `open` is silent by default, so the tests
// that expect a message ask for `Shown`.
struct IniReader : ::testing::Test {
    TestModule t;
    MService& ini() { return t.module->ini; }
    bool open(const QString& name, NotFoundMessage message = NotFoundMessage::Silent)
    {
        return ini().OpenIni(name, NameResolution::InInstallation, message);
    }
};

// Gives exactly n lines, `K1=1` to `Kn=n`, each closed by CR LF, so callers can hit the line limit
// precisely.
QByteArray lines(int n)
{
    QByteArray b;
    for (int i = 1; i <= n; ++i)
        b += "K" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\r\n";
    return b;
}

}  // namespace

TEST_F(IniReader, loadsExactly5000LinesAndFindsTheLast)
{
    t.writeFile("a.ini", "[S]\r\n" + lines(4999));
    EXPECT_TRUE(open("a.ini"));
    EXPECT_EQ(ini().IniZeilenAnzahl, 5000);
    EXPECT_EQ(ini().InputIniString("S", "K4999", NotFoundMessage::Silent), QStringLiteral("4999"));
    ini().CloseIni();
}

TEST_F(IniReader, aFileOfMoreThan5000LinesFailsToTheCallerAndLeavesTheBufferFree)
{
    t.writeFile("big.ini", lines(5001));
    try {
        open("big.ini");
        FAIL() << "no failure";
    } catch (const Failure& f) {
        EXPECT_EQ(f.number(), SubscriptOutOfRange);
    }
    // The count and the loaded flag are both back at their empty state after the failure, although
    // the test never calls `CloseIni`.
    EXPECT_EQ(ini().IniZeilenAnzahl, 0);
    EXPECT_FALSE(ini().IniGeladen);
}

// Empty is not the same as missing: the open succeeds with zero lines, and a lookup then gives an
// empty string.
TEST_F(IniReader, anEmptyFileLoadsWithNoLines)
{
    t.writeFile("e.ini", "");
    EXPECT_TRUE(open("e.ini"));
    EXPECT_EQ(ini().IniZeilenAnzahl, 0);
    EXPECT_EQ(ini().InputIniString("S", "K", NotFoundMessage::Silent), QString());
}

TEST_F(IniReader, aMissingFileGivesFalseAndTheBufferIsFreedByCloseIni)
{
    EXPECT_FALSE(open("missing.ini"));
    EXPECT_TRUE(t.env.messages.isEmpty());
    EXPECT_FALSE(ini().InputIniBoolean("S", "K", NotFoundMessage::Silent));
    ini().CloseIni();
    EXPECT_FALSE(open("missing.ini", NotFoundMessage::Shown));
    // The earlier silent open added no message, so index 0 is this one. It carries the full path,
    // not the name passed in.
    EXPECT_EQ(t.env.messages.value(0), QStringLiteral("File '%1' not found").arg(t.path("missing.ini")));
    ini().CloseIni();
    t.writeFile("b.ini", "[S]\r\nK=v\r\n");
    EXPECT_TRUE(open("b.ini"));
}

// The refused open still changes state: `K` of a.ini can no longer be read, and the message names
// b.ini.
TEST_F(IniReader, aSecondOpenWithoutCloseIsRefusedAndHidesTheLines)
{
    t.writeFile("a.ini", "[S]\r\nK=v\r\n");
    t.writeFile("b.ini", "[S]\r\nK=w\r\n");
    EXPECT_TRUE(open("a.ini"));
    EXPECT_FALSE(open("b.ini"));
    EXPECT_EQ(ini().InputIniString("S", "K", NotFoundMessage::Shown), QString());
    EXPECT_EQ(t.env.messages.value(0),
              QStringLiteral("Section [S] or Entry 'K' in file '%1' not found").arg(t.path("b.ini")));
}

TEST_F(IniReader, matchesHeadersAndEntriesExactlyButWithoutRegardToCase)
{
    // Blanks count. `f2 = TRUE` has the key `f2` plus a blank, so `F2` finds nothing, and a blank
    // before or after the brackets stops a line from being a header. A semicolon starts no
    // comment, it is part of the key `;F4`. With `[Twice]` present twice only the first is
    // searched, so `B` is not found, and of two equal keys the first wins.
    t.writeFile("m.ini", "[Machine1]\r\nF1=TRUE\r\nf2 = TRUE\r\nF3=  spaced  \r\n;F4=TRUE\r\n[Machine2] \r\nF1=TRUE\r\n"
                         " [Machine3]\r\nF1=TRUE\r\n[Twice]\r\nA=first\r\nA=second\r\n[Twice]\r\nB=x\r\n");
    ASSERT_TRUE(open("m.ini"));
    struct Case {
        const char *section, *entry, *value;
    } cases[] = {
        {"MACHINE1", "f1", "TRUE"}, {"Machine1", "F2", ""},      {"Machine1", "F3", "  spaced  "},
        {"Machine1", "F4", ""},     {"Machine1", ";F4", "TRUE"}, {"Machine2", "F1", ""},
        {"Machine3", "F1", ""},     {"Twice", "A", "first"},     {"Twice", "B", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.entry);
        EXPECT_EQ(ini().InputIniString(c.section, c.entry, NotFoundMessage::Silent), QString::fromUtf8(c.value));
    }
}

TEST_F(IniReader, linesEndAtCarriageReturnsAndLoneLineFeedsStayInTheLine)
{
    // Three lines result: `[S]`, `A=1` and `B=2\nC=3`. The line feed after a carriage return is
    // dropped, and the closing carriage return starts no fourth line.
    t.writeFile("c.ini", "[S]\rA=1\r\nB=2\nC=3\r");
    ASSERT_TRUE(open("c.ini"));
    EXPECT_EQ(ini().IniZeilenAnzahl, 3);
    EXPECT_EQ(ini().InputIniString("S", "A", NotFoundMessage::Silent), QStringLiteral("1"));
    EXPECT_EQ(ini().InputIniString("S", "B", NotFoundMessage::Silent), QStringLiteral("2\nC=3"));
}

TEST_F(IniReader, searchesStopAtTheLoadedLinesEvenWithOldLinesAbove)
{
    t.writeFile("long.ini", "[A]\r\nX=1\r\n[B]\r\nY=old\r\n");
    t.writeFile("short.ini", "[A]\r\nX=2\r\n");
    ASSERT_TRUE(open("long.ini"));
    ini().CloseIni();
    ASSERT_TRUE(open("short.ini"));
    EXPECT_EQ(ini().IniZeilen[4], QStringLiteral("Y=old"));
    EXPECT_EQ(ini().InputIniString("B", "Y", NotFoundMessage::Silent), QString());
    EXPECT_EQ(ini().InputIniString("A", "Y", NotFoundMessage::Silent), QString());
}

TEST_F(IniReader, readsWindows1252AndUtf8)
{
    // Byte 0x80 is the euro sign in Windows-1252 but a control character in Latin-1, so it tells
    // the two apart.
    t.writeFile("w.ini", "[S]\r\nA=Gr\xFC\xDF \x80\r\n");
    // The file starts with the UTF-8 byte order mark. Left in the text, it would keep `[S]` from
    // matching as a header.
    t.writeFile("u.ini", "\xEF\xBB\xBF[S]\r\nA=Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC\r\n");
    for (const char* name : {"w.ini", "u.ini"}) {
        ASSERT_TRUE(open(name));
        EXPECT_EQ(ini().InputIniString("S", "A", NotFoundMessage::Silent), QStringLiteral("Grüß €"));
        ini().CloseIni();
    }
}

TEST_F(IniReader, inputIniBooleanIsTrueOnlyForTheWordTrue)
{
    // Case is ignored but blanks are not trimmed, so ` TRUE` and `TRUE ` are both false, as is the
    // absent `G`.
    t.writeFile("b.ini", "[S]\r\nA=True\r\nB=1\r\nC= TRUE\r\nD=TRUE \r\nE=\r\nF=yes\r\n");
    ASSERT_TRUE(open("b.ini"));
    const std::pair<const char*, bool> cases[] = {{"A", true},  {"B", false}, {"C", false}, {"D", false},
                                                  {"E", false}, {"F", false}, {"G", false}};
    for (const auto& [entry, expected] : cases)
        EXPECT_EQ(ini().InputIniBoolean("S", entry, NotFoundMessage::Silent), expected) << entry;
}

TEST_F(IniReader, loadIniBooleanReadsThroughTheProfileReader)
{
    const QString file = t.path("Parameter/Program.ini");
    // The keys are lower-cased file, section and entry joined by bars. The file part is the
    // resolved path with forward slashes, while the calls below pass a backslash name.
    t.env.profileValues.insert((file + "|project|vwstudio").toLower(), QStringLiteral("true"));
    t.env.profileValues.insert((file + "|project|smsmail").toLower(), QStringLiteral("FALSE"));
    t.env.profileValues.insert((file + "|project|number").toLower(), QStringLiteral("1"));
    EXPECT_TRUE(ini().LoadIniBoolean("Project", "VWStudio", "Parameter\\Program.ini", NameResolution::InInstallation,
                                     NotFoundMessage::Shown));
    EXPECT_FALSE(ini().LoadIniBoolean("Project", "SMSMail", "Parameter\\Program.ini", NameResolution::InInstallation,
                                      NotFoundMessage::Shown));
    // A stored `FALSE` is a valid answer and gives no message.
    EXPECT_TRUE(t.env.messages.isEmpty());
    EXPECT_FALSE(ini().LoadIniBoolean("Project", "Number", "Parameter\\Program.ini", NameResolution::InInstallation,
                                      NotFoundMessage::Shown));
    EXPECT_FALSE(ini().LoadIniBoolean("Project", "Missing", "Parameter\\Program.ini", NameResolution::InInstallation,
                                      NotFoundMessage::Shown));
    // The value `1` is neither word and is reported just like a missing entry. Both messages quote
    // the file name as passed, not the resolved path.
    EXPECT_EQ(t.env.messages,
              QStringList(
                  {QStringLiteral("File 'Parameter\\Program.ini' or Section [Project] or Entry 'Number' not found"),
                   QStringLiteral("File 'Parameter\\Program.ini' or Section [Project] or Entry 'Missing' not found")}));
}
