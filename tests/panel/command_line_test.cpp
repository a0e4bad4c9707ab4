// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// tavro-panel as a user starts it: help, version, usage errors and a display that cannot be
// opened, with their exit codes; and with a form made in Qt Designer.
#include "tests/support/test_helpers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QProcessEnvironment>

#include <sys/stat.h>

namespace {

using tavro::testing::PrintTo;

// The result of one run of the program. The initial values stand until the process has finished,
// so a run that did not start or ran out of time carries -1 and CrashExit and cannot pass for an
// exit with 0, 1 or 2.
struct HostRun {
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QString out, err;
};

// Runs the program to its end and blocks meanwhile, for at most a minute. The child gets a copy of
// the test's own environment, which the callback may change first, so whatever a test does not set
// or remove there is inherited from the machine that runs it.
HostRun runHost(const QStringList& arguments, const std::function<void(QProcessEnvironment&)>& environment = nullptr)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The callback is optional, and calling an empty std::function would throw.
    if (environment)
        environment(env);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TAVRO_PANEL_BINARY), arguments);
    HostRun r;
    // False both when the program could not be started and when it is still running after 60
    // seconds. The result then keeps its initial values, and the destructor of the QProcess kills
    // a child that is still there.
    if (!p.waitForFinished(60000))
        return r;
    r.exitCode = p.exitCode();
    r.status = p.exitStatus();
    // The two streams are kept apart, because the tests check not only what is said but also on
    // which stream.
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// Help that was asked for is ordinary output: it goes to standard output, and standard error has
// to stay empty.
TEST(CommandLine, helpPrintsTheOptionsAndExitsZero)
{
    const HostRun r = runHost({QStringLiteral("--help")});
    EXPECT_EQ(r.status, QProcess::NormalExit);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("Usage: tavro-panel [options]"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("--root <DIR>")));
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
}

TEST(CommandLine, versionIsTheProjectsAndExitsZero)
{
    const HostRun r = runHost({QStringLiteral("--version")});
    EXPECT_EQ(r.exitCode, 0);
    // The whole output is compared, final newline included. The project's version comes from the
    // build, but Qt's is that of the library this test runs with, so test and program have to load
    // the same Qt.
    EXPECT_EQ(
        r.out,
        QStringLiteral("tavro-panel %1 (Qt %2)\n").arg(QStringLiteral(TAVRO_VERSION), QString::fromLatin1(qVersion())));
}

TEST(CommandLine, aWrongOptionIsAUsageErrorWithExitTwo)
{
    // "--roots" is one letter away from the real option "--root". The exact message shows that the
    // near miss is not taken for it, and that the stray "x" behind it adds no second complaint.
    const HostRun r = runHost({QStringLiteral("--roots"), QStringLiteral("x")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err,
              QStringLiteral("tavro-panel: Unknown option 'roots'.\nTry 'tavro-panel --help' for more information.\n"));
    EXPECT_TRUE(r.out.isEmpty());
}

TEST(CommandLine, aDisplayThatCannotBeOpenedIsOneLineAndExitOne)
{
    // The platform variables are removed because either could lead Qt to a working display and the
    // run would not fail. Display :55 has to be one that no server on the machine answers; the
    // message must name it.
    const HostRun r = runHost({QStringLiteral("--root"), QStringLiteral(TAVRO_EXAMPLE)}, [](QProcessEnvironment& env) {
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":55"));
    });
    EXPECT_EQ(r.status, QProcess::NormalExit);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("tavro-panel: cannot open the display :55"))) << r.err.toStdString();
    // One newline in all means one finished line, so nothing printed by Qt may come before or
    // after it.
    EXPECT_EQ(r.err.count(u'\n'), 1) << r.err.toStdString();
}

TEST(CommandLine, noDisplayAtAllIsOneLineAndExitOne)
{
    // The same as above with DISPLAY removed too, so there is no name the message could give; only
    // the exit code and the single line are checked.
    const HostRun r = runHost({QStringLiteral("--root"), QStringLiteral(TAVRO_EXAMPLE)}, [](QProcessEnvironment& env) {
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("DISPLAY"));
    });
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.count(u'\n'), 1) << r.err.toStdString();
}

TEST(CommandLine, aMissingInstallationIsARunTimeFailure)
{
    // Run headless, so that a missing display cannot be the cause of the exit code. The command
    // line itself is well formed, which is why 1 is expected here and not the 2 of a usage error.
    const HostRun r =
        runHost({QStringLiteral("--headless"), QStringLiteral("--root"), QStringLiteral("/nonexistent/panel")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("/nonexistent/panel"))) << r.err.toStdString();
}

// The last line that has text: trimming first drops the final newline, after which section -1 is
// what follows the last one left. "a\nb\n" gives "b", and an empty text gives an empty string.
QString lastLine(const QString& text) { return text.trimmed().section(u'\n', -1); }

TEST(HeadlessRun, anEmptyInstallationSaysHowManyFailuresAndStrictExitsOne)
{
    QTemporaryDir empty;
    // The Program folder alone makes the directory count as an installation. Without it the
    // program would stop at once with one line, as aFolderThatIsNoInstallationExitsOneWithOneLine
    // expects, and there would be no failures to count.
    ASSERT_TRUE(QDir(empty.path()).mkdir(QStringLiteral("Program")));
    const QStringList arguments{QStringLiteral("--headless"), QStringLiteral("--root"), empty.path()};
    const HostRun lenient = runHost(arguments);
    EXPECT_EQ(lenient.exitCode, 0);
    const QString summary = lastLine(lenient.err);
    EXPECT_TRUE(summary.startsWith(QStringLiteral("tavro-panel: "))) << summary.toStdString();
    // The summary has the same form when nothing failed, so a count of zero is ruled out by
    // itself.
    EXPECT_FALSE(summary.startsWith(QStringLiteral("tavro-panel: 0 failures"))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral(" failures reported, "))) << summary.toStdString();
    // The summary is printed once and not again at a later stage of the shutdown.
    EXPECT_EQ(lenient.err.count(QStringLiteral("reported, ")), 1);

    const HostRun strict = runHost(arguments + QStringList{QStringLiteral("--strict")});
    EXPECT_EQ(strict.exitCode, 1);
    // Strictness changes the exit code and nothing in the count: a second run over the same folder
    // has to end in the very same summary.
    EXPECT_EQ(lastLine(strict.err), summary);
}

// A fault the help-text database does not define (alarm 999 of the example) shows its heading's
// key over an empty text: a headless run says so, and a strict one exits 1; a defined fault, a
// fault with a page and no fault at all say nothing of it.
TEST(HeadlessRun, aFaultWithoutADefinitionIsSaidAndFailsAStrictRun)
{
    const struct {
        const char* code;
        // Serves for two expectations: the exit code of the strict run, and, when it is 1, that
        // the lenient run prints the message about the missing definition.
        int strictExit;
    } cases[] = {{"999", 1}, {"10999", 1}, {"7", 0}, {"12", 0}, {"0", 0}};
    for (const auto& c : cases) {
        // Names the fault in a failure message, since every round of the loop fails at the same
        // lines.
        SCOPED_TRACE(c.code);
        const QStringList arguments{QStringLiteral("--headless"), QStringLiteral("--root"),
                                    QStringLiteral(TAVRO_EXAMPLE), QStringLiteral("--set"),
                                    QStringLiteral("Ch-1.intern<.hilfe_fehler>=") + QLatin1String(c.code)};
        // The lenient run exits 0 for each code. With "999" it prints the message and the strict
        // run below exits 1; with "7" it prints no such message and the strict run exits 0 as
        // well.
        const HostRun lenient = runHost(arguments);
        EXPECT_EQ(lenient.exitCode, 0);
        EXPECT_EQ(lenient.err.contains(QStringLiteral("has no definition in the help-text database")),
                  c.strictExit == 1)
            << lenient.err.toStdString();
        EXPECT_EQ(runHost(arguments + QStringList{QStringLiteral("--strict")}).exitCode, c.strictExit);
    }
}

// A --root that is no installation at all (no Program folder) is a mistake of the command line
// said in one line, not a run with a failure for every file the help looks for.
TEST(HeadlessRun, aFolderThatIsNoInstallationExitsOneWithOneLine)
{
    // Left empty on purpose: compared with the empty installation above, only the Program folder
    // is missing.
    QTemporaryDir folder;
    const HostRun r = runHost({QStringLiteral("--headless"), QStringLiteral("--root"), folder.path()});
    EXPECT_EQ(r.exitCode, 1);
    QStringList lines = r.err.split(u'\n', Qt::SkipEmptyParts);
    // Qt may print lines of its own that begin with QStandardPaths, depending on how the machine's
    // runtime folder is set up. They are dropped so that the count covers the program's lines
    // alone.
    lines.removeIf([](const QString& l) { return l.startsWith(QStringLiteral("QStandardPaths")); });
    // Comparing whole lists checks the wording and the number of lines at once, and a failure
    // prints the surplus lines.
    EXPECT_EQ(
        lines,
        QStringList{
            QStringLiteral("tavro-panel: not an HMI installation: %1 (it has no Program folder)").arg(folder.path())});
}

TEST(HeadlessRun, aSoundInstallationReportsNothingAndPassesStrict)
{
    // With --strict a single reported failure would turn the exit code into 1, so the example has
    // to stay free of them for this test.
    const HostRun r = runHost({QStringLiteral("--headless"), QStringLiteral("--strict"), QStringLiteral("--root"),
                               QStringLiteral(TAVRO_EXAMPLE)});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(lastLine(r.err), QStringLiteral("tavro-panel: 0 failures reported, 0 messages shown"));
}

TEST(HeadlessRun, aVideoLinkedOutOfTheInstallationIsReportedAndItsKeyStaysDisabled)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("installation"));
    // Works on a copy, because the video is about to be moved and the example is shared by the
    // other tests.
    tavro::testing::copyTree(QStringLiteral(TAVRO_EXAMPLE), root);
    const QString video = root + QStringLiteral("/Program/Help/M1/Alarms/Video/7.mpg");
    const QString outside = dir.filePath(QStringLiteral("outside.mpg"));
    // The file has to leave its place before the link is made, since a link cannot take a name
    // that is in use. Afterwards the old path still opens a real video, but one whose true place
    // is beside the installation and not in it.
    ASSERT_TRUE(QFile::rename(video, outside));
    ASSERT_TRUE(QFile::link(outside, video));
    const QString json = dir.filePath(QStringLiteral("dump.json"));
    const HostRun r =
        runHost({QStringLiteral("--headless"), QStringLiteral("--root"), root, QStringLiteral("--dump"), json});
    // Without --strict the reported error leaves the exit code at 0; it is found in the dump.
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    QFile in(json);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QJsonObject dump = QJsonDocument::fromJson(in.readAll()).object();
    const QJsonArray errors = dump.value(QStringLiteral("errors")).toArray();
    // An assertion that ends the test, because the lines below read the first element. Exactly one
    // error also means that the link is not reported again by another step of the run.
    ASSERT_EQ(errors.size(), 1) << r.err.toStdString();
    EXPECT_EQ(errors[0].toObject().value(QStringLiteral("number")).toInt(), 75);
    EXPECT_TRUE(
        errors[0].toObject().value(QStringLiteral("description")).toString().contains(QStringLiteral("leads outside")));
    EXPECT_FALSE(
        dump.value(QStringLiteral("footer")).toArray()[0].toObject().value(QStringLiteral("enabled")).toBool());
}

TEST(HeadlessRun, theWebEngineKeepsItsDiagnosticsToItselfUnlessAsked)
{
    const QStringList page{QStringLiteral("--headless"), QStringLiteral("--root"), QStringLiteral(TAVRO_EXAMPLE),
                           QStringLiteral("--set"), QStringLiteral("Ch-1.intern<.hilfe_fehler>=12")};
    // Rules set on the machine that runs the tests could switch the categories on or off, so the
    // quiet and the verbose run both start without any.
    const auto withoutRules = [](QProcessEnvironment& env) { env.remove(QStringLiteral("QT_LOGGING_RULES")); };
    // Three runs of the same page: the first shows that neither category speaks unasked, the next
    // two that --verbose and Qt's own variable each bring back the messages of tavro.web by
    // themselves.
    const HostRun quiet = runHost(page, withoutRules);
    ASSERT_EQ(quiet.exitCode, 0) << quiet.err.toStdString();
    EXPECT_FALSE(quiet.err.contains(QStringLiteral("qt.webenginecontext"))) << quiet.err.toStdString();
    EXPECT_FALSE(quiet.err.contains(QStringLiteral("tavro.web"))) << quiet.err.toStdString();
    const HostRun verbose = runHost(page + QStringList{QStringLiteral("--verbose")}, withoutRules);
    EXPECT_TRUE(verbose.err.contains(QStringLiteral("tavro.web: "))) << verbose.err.toStdString();
    const HostRun byRule = runHost(page, [](QProcessEnvironment& env) {
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("tavro.web.debug=true"));
    });
    EXPECT_TRUE(byRule.err.contains(QStringLiteral("tavro.web: "))) << byRule.err.toStdString();
}

TEST(HeadlessRun, theFinalScreenshotShowsTheLoadedPage)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("page.png"));
    const HostRun r = runHost({QStringLiteral("--headless"), QStringLiteral("--root"), QStringLiteral(TAVRO_EXAMPLE),
                               QStringLiteral("--set"), QStringLiteral("Ch-1.intern<.hilfe_fehler>=12"),
                               QStringLiteral("--screenshot"), png});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QImage image(png);
    ASSERT_FALSE(image.isNull());
    // The page: white text on its own blue, in the band between heading and footer.
    int pageBlue = 0, white = 0;
    // Rows 160 to 899 lie between heading and footer, so their colours do not enter the count.
    // Colours are compared exactly: the blended pixels at the edges of letters count as neither
    // blue nor white.
    for (int y = 160; y < 900; ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            pageBlue += c == qRgb(0, 0, 0xc0);
            white += c == qRgb(0xff, 0xff, 0xff);
        }
    // Far below what a loaded page gives, so fonts and line breaks may differ: on a screen 1280
    // wide the band has 740 * 1280 = 947200 pixels, of which about a ninth must be blue. A page
    // that was not painted yet would miss both numbers.
    EXPECT_GT(pageBlue, 100000);
    EXPECT_GT(white, 2000);
}

// A headless run of the example installation, the default or with --form; its dump and
// screenshot.
struct HeadlessResult {
    HostRun run;
    // Empty when the run wrote no dump or one that is no JSON object, so a test should look at the
    // exit code before it reads members.
    QJsonObject dump;
    QImage screenshot;
};

// Everything is read into memory before returning, because the temporary folder with both files is
// deleted at the end of the function. The extra arguments come last, after the fixed ones.
HeadlessResult runHeadless(const QStringList& more)
{
    QTemporaryDir dir;
    const QString json = dir.filePath(QStringLiteral("dump.json")), png = dir.filePath(QStringLiteral("screen.png"));
    HeadlessResult r;
    r.run = runHost(QStringList{QStringLiteral("--headless"), QStringLiteral("--root"), QStringLiteral(TAVRO_EXAMPLE),
                                QStringLiteral("--dump"), json, QStringLiteral("--screenshot"), png} +
                    more);
    QFile in(json);
    // A plain condition and not an ASSERT, which may only stand in a function that returns void. A
    // missing file shows in the caller's checks.
    if (in.open(QIODevice::ReadOnly))
        r.dump = QJsonDocument::fromJson(in.readAll()).object();
    // QImage compares images of different formats as unequal, so one common format is needed
    // before parts of two screenshots can be compared. A screenshot that could not be read stays a
    // null image.
    r.screenshot = QImage(png).convertToFormat(QImage::Format_RGB32);
    return r;
}

// The path of a form among the project's own; those made for these tests alone are named through
// TAVRO_PANEL_FORMS instead.
QString form(const char* name) { return QStringLiteral(TAVRO_FORMS "/%1").arg(QLatin1String(name)); }

TEST(FormRun, aPlacedHelpDumpsWhatTheDefaultRunDumps)
{
    const HeadlessResult standalone = runHeadless({});
    const HeadlessResult placed = runHeadless({QStringLiteral("--form"), form("help.ui")});
    ASSERT_EQ(standalone.run.exitCode, 0) << standalone.run.err.toStdString();
    ASSERT_EQ(placed.run.exitCode, 0) << placed.run.err.toStdString();
    // Two dumps that both lack a member would compare as equal, so this first makes sure that the
    // placed run produced a real one.
    ASSERT_TRUE(placed.dump.contains(QStringLiteral("state")));
    // Only these members have to agree. Anything else in the dump may differ between the two ways
    // of starting.
    for (const char* member : {"state", "children", "control", "footer", "smsmail", "hmi", "errors", "messages"})
        EXPECT_EQ(placed.dump.value(QLatin1String(member)), standalone.dump.value(QLatin1String(member))) << member;
    EXPECT_EQ(placed.screenshot.size(), QSize(1280, 1024));
}

TEST(FormRun, twoPanelsSideBySideShowBoth)
{
    const HeadlessResult standalone = runHeadless({});
    const HeadlessResult both = runHeadless({QStringLiteral("--form"), form("side_by_side.ui")});
    ASSERT_EQ(both.run.exitCode, 0) << both.run.err.toStdString();
    // The widths add up to 2080. The size is asserted first, because the parts cut out below are
    // only meaningful if both panels have their full place.
    ASSERT_EQ(both.screenshot.size(), QSize(800 + 1280, 1024));
    // Below the header band, whose clock moves, each panel shows what the help shows alone:
    // the 800 pixels wide one its left part.
    constexpr int header = 104;
    // Cuts the columns from x to x + width out of an image, from row 104 down to its last row.
    const auto below = [&](const QImage& image, int x, int width) {
        return image.copy(QRect(x, header, width, image.height() - header));
    };
    // The narrow panel is not scaled: its 800 columns equal columns 0 to 799 of the help shown
    // alone. The second panel starts at column 800 and has to match over the full 1280.
    EXPECT_EQ(below(both.screenshot, 0, 800), below(standalone.screenshot, 0, 800));
    EXPECT_EQ(below(both.screenshot, 800, 1280), below(standalone.screenshot, 0, 1280));
}

TEST(FormRun, aPlacedSMSMailTakesTheBackColorTheFormSets)
{
    const HeadlessResult r =
        runHeadless({QStringLiteral("--form"), QStringLiteral(TAVRO_PANEL_FORMS "/green_smsmail.ui")});
    ASSERT_EQ(r.run.exitCode, 0) << r.run.err.toStdString();
    // Checked before the pixel is read, as a position outside the image has no valid colour.
    ASSERT_EQ(r.screenshot.size(), QSize(1280, 621));
    // A point near the middle of the 1280 by 621 picture, compared exactly with the green the form
    // sets.
    EXPECT_EQ(r.screenshot.pixel(640, 300), qRgb(0, 128, 0));
}

TEST(FormRun, aFormThatCannotBeBroughtToLifeIsOneLineAndExitOne)
{
    const struct {
        QString form;
        // A part of the expected line, found after the prefix that names the form; the rest of the
        // wording is left free.
        QString says;
    } cases[] = {
        {QStringLiteral(TAVRO_PANEL_FORMS "/unregistered.ui"), QStringLiteral("Tavro.Other is not registered in ")},
        {form("missing.ui"), QStringLiteral("missing.ui: ")},
        {QStringLiteral(TAVRO_PANEL_FORMS "/coloured_help.ui"), QStringLiteral("Tavro.Help takes no colour BackColor")},
    };
    for (const auto& c : cases) {
        // No --strict here: a form that cannot be used ends the run with 1 by itself.
        const HostRun r = runHost({QStringLiteral("--headless"), QStringLiteral("--root"),
                                   QStringLiteral(TAVRO_EXAMPLE), QStringLiteral("--form"), c.form});
        EXPECT_EQ(r.exitCode, 1) << c.form.toStdString();
        QStringList lines = r.err.split(u'\n', Qt::SkipEmptyParts);
        lines.removeIf([](const QString& l) { return l.startsWith(QStringLiteral("QStandardPaths")); });
        // Ends the test if there is no line, since the checks below read the first one.
        ASSERT_EQ(lines.size(), 1) << r.err.toStdString();
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("tavro-panel: the form ") + c.form)) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].contains(c.says)) << lines[0].toStdString();
    }
}

// A form as a hostile form maker writes it: a label beside a Help control, with what the case
// puts in the label's place.
QByteArray hostileForm(const QString& label)
{
    // The label's text goes in as raw XML, so a case may pass any element, or several. The Help
    // control starts at x 400, which leaves the 400 columns to its left for the label of
    // labelWithText.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ui version=\"4.0\">\n<class>F</class>\n"
               "<widget class=\"QWidget\" name=\"F\">\n<property name=\"geometry\"><rect><x>0</x><y>0</y>"
               "<width>1280</width><height>1024</height></rect></property>\n%1\n"
               "<widget class=\"Help\" name=\"help\"><property name=\"geometry\"><rect><x>400</x><y>0</y>"
               "<width>800</width><height>600</height></rect></property></widget>\n</widget>\n"
               "<customwidgets><customwidget><class>Help</class><extends>QWidget</extends><header>h.h</header>"
               "</customwidget></customwidgets>\n</ui>\n")
        .arg(label)
        .toUtf8();
}

// Escapes the rich text, so that its tags arrive in the label as text and are not read as elements
// of the form: "<img src=a>" is written as "&lt;img src=a&gt;" and read back unchanged. An entity
// such as "&#47;" survives in the same way and reaches the label as an entity, not as a slash.
QString labelWithText(const QString& richText)
{
    return QStringLiteral("<widget class=\"QLabel\" name=\"label\"><property name=\"geometry\"><rect><x>0</x>"
                          "<y>0</y><width>400</width><height>300</height></rect></property><property name=\"text\">"
                          "<string>%1</string></property></widget>")
        .arg(richText.toHtmlEscaped());
}

struct HostileFormCase {
    // Becomes the last part of the test's name, so it has to be unique and made of letters and
    // digits.
    const char* name;
    // The complete file as it is written to disk, not just the label.
    QByteArray form;
    const char* says;
};

// The relative names in these forms (pipe, link.png and ../outside.png) are made by the test below
// and have to match it. They exist there on purpose: a refusal must come from what or where the
// file is, not from its absence.
const HostileFormCase hostileForms[] = {
    {"pictureOfDevZero", hostileForm(labelWithText(QStringLiteral("<img src=/dev/zero>"))),
     "a rich text names \"/dev/zero\", which is no file of the form's folder"},
    {"pictureThatIsAFifo", hostileForm(labelWithText(QStringLiteral("<p><IMG SRC = 'pipe'></p>"))),
     "the picture is not a regular file"},
    {"pictureThroughALinkOut", hostileForm(labelWithText(QStringLiteral("<img src=\"link.png\">"))),
     "the picture leads outside"},
    {"pictureBesideTheFolder", hostileForm(labelWithText(QStringLiteral("<img src=../outside.png>"))),
     "\"../outside.png\", which is no file of the form's folder"},
    {"pictureAsAFileUrl", hostileForm(labelWithText(QStringLiteral("<img src=file:///etc/passwd>"))),
     "\"file:///etc/passwd\", which is no file"},
    {"pictureNamedWithEntities", hostileForm(labelWithText(QStringLiteral("<img src=&#47;dev&#47;zero>"))),
     "an entity or an escape inside the tag"},
    {"backgroundInAStyle",
     hostileForm(labelWithText(QStringLiteral("<p style=\"background-image: url(/dev/zero)\">x</p>"))),
     "names \"/dev/zero\""},
    {"styleSheetThatNamesAFile",
     hostileForm(QStringLiteral("<widget class=\"QLabel\" name=\"l\"><property name=\"styleSheet\"><string>"
                                "QLabel { border-image: url(/dev/zero) }</string></property></widget>")),
     "a style sheet holds \"url\""},
    {"pixmapProperty",
     hostileForm(QStringLiteral("<widget class=\"QLabel\" name=\"l\"><property name=\"pixmap\"><pixmap>/dev/zero"
                                "</pixmap></property></widget>")),
     "a <pixmap> reads a file by name"},
    {"textBrowserShowingAFile",
     hostileForm(QStringLiteral("<widget class=\"QTextBrowser\" name=\"b\"><property name=\"source\"><url><string>"
                                "file:///etc/passwd</string></url></property></widget>")),
     "it holds a QTextBrowser, which is no class a panel form holds"},
    {"twentyThousandLevels",
     hostileForm(QStringLiteral("<widget class=\"QFrame\" name=\"f\">").repeated(20000) +
                 QStringLiteral("</widget>").repeated(20000)),
     "its elements nest more than 64 deep"},
    {"linkHandedToAnotherLabel",
     hostileForm(labelWithText(QStringLiteral("<a href=\"<img src=/dev/zero>\">x</a>")) +
                 QStringLiteral("<connections><connection><sender>label</sender><signal>linkActivated(QString)"
                                "</signal><receiver>label</receiver><slot>setText(QString)</slot></connection>"
                                "</connections>")),
     "it connects signals"},
    {"linksOpenedByTheDesktop",
     hostileForm(QStringLiteral("<widget class=\"QLabel\" name=\"l\"><property name=\"openExternalLinks\"><bool>"
                                "true</bool></property></widget>")),
     "opens its links with the desktop"},
    {"entitiesOfItsOwn",
     QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE ui [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>\n"
                "<ui version=\"4.0\"><widget class=\"QLabel\" name=\"l\"><property name=\"text\"><string>&b;"
                "</string></property></widget></ui>\n"),
     "it declares a document type"},
};

class HostileForm : public ::testing::TestWithParam<HostileFormCase> {};

// Each case gets its own folder with the form and the files it may name. The program has to refuse
// the form with a single line that gives its path and the reason.
TEST_P(HostileForm, isRefusedInOneLineNamingWhatAndWhereAndExitsOne)
{
    const HostileFormCase& c = GetParam();
    QTemporaryDir outside;
    // One level below the temporary folder, so that "../outside.png" still lies inside it and is
    // removed along with it.
    const QString folder = outside.filePath(QStringLiteral("forms"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Nothing writes to this pipe, so a program that opened it for reading in the usual way would
    // block until runHost gives up. The file's kind therefore has to be checked before it is
    // opened.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + QStringLiteral("/pipe")).constData(), 0600), 0);
    QImage red(20, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(outside.filePath(QStringLiteral("outside.png"))));
    // A name inside the form's folder whose target is a readable picture outside it. Only
    // following the link tells the two apart.
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("outside.png")), folder + QStringLiteral("/link.png")));
    const QString file = folder + QStringLiteral("/hostile.ui");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(c.form);
    // Closing flushes the buffer; the program started next has to find the whole form.
    out.close();
    const HostRun r = runHost({QStringLiteral("--headless"), QStringLiteral("--root"), QStringLiteral(TAVRO_EXAMPLE),
                               QStringLiteral("--form"), file});
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    QStringList lines = r.err.split(u'\n', Qt::SkipEmptyParts);
    lines.removeIf([](const QString& l) { return l.startsWith(QStringLiteral("QStandardPaths")); });
    ASSERT_EQ(lines.size(), 1) << r.err.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("tavro-panel: the form ") + file)) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QLatin1String(c.says))) << lines[0].toStdString();
}

// Takes the test names from the cases, so a failure shows which form was not refused instead of an
// index.
INSTANTIATE_TEST_SUITE_P(Forms, HostileForm, ::testing::ValuesIn(hostileForms),
                         [](const auto& info) { return std::string(info.param.name); });

// The counterpart to the refused forms: the same builder, with a picture that lies beside the
// form, has to load and be painted.
TEST(FormRun, aLabelShowsAPictureOfTheFormsFolder)
{
    QTemporaryDir folder;
    QImage red(50, 50, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(folder.filePath(QStringLiteral("red.png"))));
    const QString file = folder.filePath(QStringLiteral("picture.ui"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(hostileForm(labelWithText(QStringLiteral("<img src=\"red.png\">"))));
    out.close();
    const HeadlessResult r = runHeadless({QStringLiteral("--form"), file});
    ASSERT_EQ(r.run.exitCode, 0) << r.run.err.toStdString();
    // A QLabel centres its text vertically and aligns it left, so in a label 300 high the picture
    // of 50 by 50 pixels lies around row 150 at the left edge, and this point falls inside it.
    EXPECT_EQ(r.screenshot.pixel(25, 150), qRgb(255, 0, 0));
}

}  // namespace

// --screens runs one headless screen per line in one process and says after each, once its
// screenshot is written, how it ended; a line that is no screen is a usage error of that screen
// alone, and a screenshot that cannot be written fails its own screen.
TEST(HeadlessRun, screensRunInTurnInOneProcess)
{
    QTemporaryDir out;
    const QString first = QDir(out.path()).filePath(QStringLiteral("first.png"));
    const QString second = QDir(out.path()).filePath(QStringLiteral("second.png"));
    QFile file(QDir(out.path()).filePath(QStringLiteral("file")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Names a file below "file", which is a plain file and no folder, so the picture cannot be
    // created whatever rights the test runs with.
    const QString unwritable = QDir(out.path()).filePath(QStringLiteral("file/third.png"));
    QProcess host;
    host.start(QStringLiteral(TAVRO_PANEL_BINARY), {QStringLiteral("--screens")});
    ASSERT_TRUE(host.waitForStarted());
    // Four lines of input, one of them no JSON. The placeholders are filled by number and not by
    // position: the third line takes %4, the path that cannot be written, and the last takes %3,
    // the second picture.
    host.write(QStringLiteral("[\"--root\",\"%1\",\"--screenshot\",\"%2\"]\nnot a screen\n"
                              "[\"--root\",\"%1\",\"--screenshot\",\"%4\"]\n"
                              "[\"--root\",\"%1\",\"--language\",\"1031\",\"--screenshot\",\"%3\"]\n")
                   .arg(QStringLiteral(TAVRO_EXAMPLE), first, second, unwritable)
                   .toUtf8());
    // Ends the input, which tells the program that no further screen follows.
    host.closeWriteChannel();
    ASSERT_TRUE(host.waitForFinished(60000));
    // The process as a whole succeeds although two of its screens do not; their results are given
    // only in the lines read below.
    EXPECT_EQ(host.exitCode(), 0);
    QStringList done = QString::fromLocal8Bit(host.readAllStandardError()).split(u'\n');
    // Keeps the lines that end a screen and drops what the screens themselves report.
    done.removeIf([](const QString& l) { return !l.startsWith(QStringLiteral("tavro-panel: screen done")); });
    // One line for each line of input and in the same order: a picture, a usage error, a failed
    // write, and a picture again.
    EXPECT_EQ(done, (QStringList{QStringLiteral("tavro-panel: screen done, exit 0"),
                                 QStringLiteral("tavro-panel: screen done, exit 2"),
                                 QStringLiteral("tavro-panel: screen done, exit 1"),
                                 QStringLiteral("tavro-panel: screen done, exit 0")}));
    EXPECT_TRUE(QFileInfo::exists(first));
    // The last screen comes after both failures, so its picture shows that they did not stop the
    // run.
    EXPECT_TRUE(QFileInfo::exists(second));
}
