// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// The parts of the help screen the panel around it relies on: the machine's function keys, the
// header band, showing the control again and the order the keys are tabbed through.
#include "in_process_panel.h"
#include "platform/qt/qt_header.h"
#include "module/key_press.h"
#include "tests/support/test_helpers.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

namespace tavro::testing {
namespace {

using hmi::PanelKey;

// A copy of the example installation, on one of its machines, whose second machine has both
// of its function keys.
struct CopiedPanel {
    QTemporaryDir dir;
    std::unique_ptr<InProcessPanel> host;

    explicit CopiedPanel(int machine)
    {
        copyTree(QStringLiteral(TAVRO_EXAMPLE), dir.path());
        changeIni("F10=1", "F10=TRUE");
        host = std::make_unique<InProcessPanel>(
            dir.path(), std::vector<std::pair<QString, QString>>{
                            {QStringLiteral("Ch-1.intern<.aktuelle_maschine>"), QString::number(machine)}});
        host->createHelp();
        host->help()->show();
        QCoreApplication::processEvents();
    }
    // Changes the library's INI file as a machine builder would, between two shows.
    void changeIni(const QByteArray& from, const QByteArray& to)
    {
        QFile ini(dir.filePath(QStringLiteral("Tavro/Tavro.ini")));
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        QByteArray text = ini.readAll();
        ini.close();
        ASSERT_TRUE(text.contains(from));
        text.replace(from, to);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(text);
    }
    qt::MadeControls& made() { return host->help()->made(); }
    const HelpState& state() { return host->help()->control().help().state(); }
    bool press(int key) { return module::pressKey(made(), {PanelKey::Target::Footer, key}); }
};

// Keys 9 and 10 are the machine's own function keys: the footer hands their codes to the HMI,
// and the help stays as it is.
TEST(MachineKeys, handTheirCodesToTheHmiAndTheHelpStays)
{
    CopiedPanel m(2);
    ASSERT_TRUE(m.press(9));
    ASSERT_TRUE(m.press(10));
    EXPECT_EQ(m.host->platform().keyOperations, (std::vector<std::int32_t>{1209, 1210}));
    EXPECT_EQ(m.state().Modus, View::PlainText);
    EXPECT_TRUE(m.host->help()->isVisible());
    // The help's own keys keep their codes to themselves.
    ASSERT_TRUE(m.press(4));
    EXPECT_EQ(m.host->platform().keyOperations.size(), 2u);
}

TEST(MachineKeys, anUnconfiguredKeyStaysDisabledAndHandsNothing)
{
    InProcessPanel host(QStringLiteral(TAVRO_EXAMPLE), {{QStringLiteral("Ch-1.intern<.aktuelle_maschine>"), "2"}});
    host.createHelp();
    host.help()->show();
    EXPECT_FALSE(host.help()->made().footer->keyEnabled(10));
    EXPECT_FALSE(module::pressKey(host.help()->made(), {PanelKey::Target::Footer, 10}));
    EXPECT_TRUE(host.platform().keyOperations.empty());
}

// A help for no fault (code 0, or 30000) still names the current machine in its header, with the
// designation the HMI keeps for it.
TEST(HeaderBand, namesTheCurrentMachineForAHelpOfNoFault)
{
    for (const char* code : {"0", "30000"}) {
        SCOPED_TRACE(code);
        InProcessPanel host(QStringLiteral(TAVRO_EXAMPLE),
                            {{QStringLiteral("Ch-1.intern<.hilfe_fehler>"), QString::fromLatin1(code)},
                             {QStringLiteral("Ch-1.intern<.aktuelle_maschine>"), QStringLiteral("2")}});
        host.createHelp();
        host.help()->show();
        const auto* band = host.help()->findChild<qt::HeaderBand*>(QStringLiteral("Header"));
        ASSERT_TRUE(band);
        EXPECT_EQ(band->machineText(), QStringLiteral("M2"));
    }
}

// The header shows the machine the help is for and the time, in the panel's language, mirrored
// on a right-to-left panel.
TEST(HeaderBand, showsTheMachineAndTheTimeInThePanelsLanguage)
{
    const struct {
        const char* name;
        int language;
        const char* rightToLeft;
        QLocale::Language expected;
    } cases[] = {
        {"english", 1033, "false", QLocale::English},
        {"german", 1031, "false", QLocale::German},
        {"arabic", 1025, "true", QLocale::Arabic},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InProcessPanel host(QStringLiteral(TAVRO_EXAMPLE),
                            {{QStringLiteral("Ch-1.param_client<.arabisch>"), QString::fromLatin1(c.rightToLeft)}},
                            c.language);
        host.createHelp();
        host.help()->show();
        const auto* band = host.help()->findChild<qt::HeaderBand*>(QStringLiteral("Header"));
        ASSERT_TRUE(band);
        EXPECT_EQ(band->machineText(), QStringLiteral("M1"));
        const QString now = band->timeText();
        // Within the minute the test reads it in.
        const QLocale locale(c.expected);
        const QDateTime time = QDateTime::currentDateTime();
        EXPECT_TRUE(now == locale.toString(time, QLocale::ShortFormat) ||
                    now == locale.toString(time.addSecs(-60), QLocale::ShortFormat))
            << now.toStdString();
        // Drawn: the band is not the plain dark strip of the design.
        const QImage image = host.help()->grab(band->geometry()).toImage();
        EXPECT_NE(QColor(image.pixel(2, 2)), QColor(0x30, 0x30, 0x40));
    }
}

// Showing the control again sets it up again: the first view, the footer for it, the keys read
// anew from the INI file; the text keeps its place.
TEST(ShowingAgain, setsTheControlUpAgainAndKeepsTheTextsPlace)
{
    CopiedPanel m(1);
    ASSERT_TRUE(m.press(7));
    const std::int16_t firstLine = m.state().ErsteZeile;
    ASSERT_GT(firstLine, 0);
    ASSERT_TRUE(m.press(2));
    ASSERT_EQ(m.state().Modus, View::Picture);
    // The key configuration changes while the help is hidden: machine 1's key 10 goes.
    ASSERT_TRUE(m.state().Tasten[10].Aktiv);
    m.changeIni("F10=TRUE\r\n\r\n[Machine2]", "F10=no\r\n\r\n[Machine2]");

    m.host->help()->hide();
    m.host->help()->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(m.state().Modus, View::PlainText);
    EXPECT_EQ(m.state().ErsteZeile, firstLine);
    EXPECT_FALSE(m.state().Tasten[10].Aktiv);
    EXPECT_FALSE(m.made().footer->keyEnabled(3));  // the key of the view shown
}

// The keyboard's tab key walks the keys in the order the layout gives their controls: the
// footer's keys (the footer is child 1), then the notification control's (child 5), whose own
// keys go in their layout's order.
TEST(TabOrder, followsTheLayout)
{
    InProcessPanel host(QStringLiteral(TAVRO_EXAMPLE));
    host.createHelp();
    host.help()->show();
    QStringList expected;
    for (int k = 1; k <= 11; ++k)
        expected << QStringLiteral("key%1").arg(k);
    for (int k = 1; k <= 4; ++k)
        expected << QStringLiteral("Senden(%1)").arg(k);
    QStringList walked;
    QWidget* w = host.help();
    for (int i = 0; i < 1000 && (w = w->nextInFocusChain()) != host.help(); ++i)
        if ((w->focusPolicy() & Qt::TabFocus) && expected.contains(w->objectName()))
            walked << w->objectName();
    EXPECT_EQ(walked, expected);
}

// The key the tab key reaches shows it: a frame an operator sees, gone again when the focus
// moves on.
TEST(TabOrder, theFocusedKeyIsMarked)
{
    InProcessPanel host(QStringLiteral(TAVRO_EXAMPLE));
    host.createHelp();
    QWidget* help = host.help();
    help->show();
    QApplication::setActiveWindow(help);
    QWidget* key = help->findChild<QWidget*>(QStringLiteral("key11"));
    ASSERT_NE(key, nullptr);
    help->setFocus(Qt::TabFocusReason);
    const QImage plain = key->grab().toImage();
    key->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(key->hasFocus());
    const QImage marked = key->grab().toImage();
    ASSERT_EQ(plain.size(), marked.size());
    int differing = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            differing += plain.pixel(x, y) != marked.pixel(x, y);
    // A frame three pixels wide around the key: far more than a dotted line.
    EXPECT_GT(differing, 2 * 3 * (plain.width() + plain.height()) - 100);
    help->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(key->grab().toImage(), plain);
}

}  // namespace
}  // namespace tavro::testing
