// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "src/packaging/design_layout.h"

#include "src/shared/colours.h"

namespace tavro {

namespace {

// Built during static initialisation, so helpLayout must not be called from another file's static
// initialiser.
const QString panelFont = QStringLiteral("Lucida Sans Unicode");

// Whether a child shows at design time; a hidden one is shown by the control's code.
enum class AtDesignTime : bool { Hidden = false, Visible = true };

ChildSpec placed(ChildKind kind, const char* name, const char* progId, Twips l, Twips t, Twips w, Twips h,
                 AtDesignTime visible, int tab)
{
    // Names are read as UTF-8 because "Überschrift" and "Fußzeile" hold letters outside ASCII.
    // Index, font, colours and text are not set here; callers that need them set them on the
    // returned spec.
    ChildSpec s{kind, QString::fromUtf8(name)};
    s.progId = QString::fromLatin1(progId);
    s.left = l;
    s.top = t;
    s.width = w;
    s.height = h;
    s.visible = visible == AtDesignTime::Visible;
    s.tabIndex = tab;
    return s;
}

ChildSpec timer(const char* name, int intervalMs)
{
    ChildSpec s{ChildKind::Timer, QString::fromLatin1(name)};
    s.intervalMs = intervalMs;
    return s;
}

ChildSpec languageSelector(Twips l, Twips t)
{
    ChildSpec s{ChildKind::LanguageSelector, QStringLiteral("VWLanguage")};
    s.progId = QStringLiteral("VWSLanguageLib.VWSLangSelect");
    s.left = l;
    s.top = t;
    s.visible = false;  // no visible area, only a position
    return s;
}

// One row of a control array, hidden at first and 450 high, which is also the row distance
// helpLayout uses, so neighbouring rows touch without overlapping. No text at all (nullopt) is
// kept distinct from an empty text.
ChildSpec textLine(const char* name, int index, Twips l, Twips t, Twips w, std::optional<QString> text, Colour back)
{
    ChildSpec s =
        placed(ChildKind::TextControl, name, "VWSLanguageLib.VWSIndex", l, t, w, 450, AtDesignTime::Hidden, -1);
    s.index = index;
    s.font = FontSetting{panelFont, 18, true};
    s.backColor = back;
    s.foreColor = white;
    s.text = std::move(text);
    return s;
}

}  // namespace

// The list order is the order in which HelpControl creates the children. Tab positions are
// separate from it: they run from 0 for the browser to 5 for SMSMail.
ControlLayout helpLayout()
{
    ControlLayout layout;
    layout.surface = SurfaceSpec{QStringLiteral("Help"), designScreenWidth, designScreenHeight, darkBlue,
                                 FontSetting{panelFont, 18, true}};
    auto& c = layout.children;
    c.push_back(timer("TimerWeiterSchalt", 500));
    c.push_back(
        placed(ChildKind::Notification, "SMSMail", "Tavro.SMSMail", 120, 14235, 585, 555, AtDesignTime::Hidden, 5));
    // Picture box and video player start hidden at the same position, over the text area, so they
    // would overlap if both were shown as placed here.
    ChildSpec picture = placed(ChildKind::PictureBox, "BildBox", "VisiWinStudioLib.VWSPicBox", 15555, 9480, 525, 495,
                               AtDesignTime::Hidden, 3);
    picture.backColor = darkBlue;
    c.push_back(picture);
    c.push_back(placed(ChildKind::VideoPlayer, "ActiveMovie", "AMovieCtl.ActiveMovie", 15555, 9480, 1905, 750,
                       AtDesignTime::Hidden, 4));
    // Not built with textLine, because it is visible from the start, taller and in a larger font.
    // It begins at 1560, where the header ends, and ends at 2240, 40 above the first text line.
    ChildSpec heading = placed(ChildKind::TextControl, "Überschrift", "VWSLanguageLib.VWSIndex", 0, 1560, 19200, 680,
                               AtDesignTime::Visible, -1);
    heading.font = FontSetting{panelFont, 26.25, true};
    heading.backColor = darkBlue;
    heading.foreColor = white;
    heading.text = QStringLiteral("@0");
    c.push_back(heading);
    // The columns are listed from right to left and stand 60 apart: CPU ends at 30 + 1200 = 1230
    // and Sensor starts at 1290. TexteDarstellen draws each frame 30 outside the left edge and 15
    // outside the right, so a changed position or width must leave room for both.
    const struct {
        const char* name;
        Twips left, width;
    } groups[] = {{"Kurve", 16470, 2700}, {"Service", 13710, 2700}, {"Ergebnis", 8910, 4740},
                  {"Geraet", 3750, 5100}, {"Sensor", 1290, 2400},   {"CPU", 30, 1200}};
    // Row 0 is the caption, grey and without text; rows 1 to 4 start with their number as text.
    // The last row starts at 11400 + 450 * 4 = 13200 and ends at 13650, 90 above the footer.
    for (const auto& g : groups)
        for (int i = 0; i <= 4; ++i)
            c.push_back(textLine(g.name, i, g.left, 11400 + 450 * i, g.width,
                                 i == 0 ? std::optional<QString>() : std::optional<QString>(QString::number(i)),
                                 i == 0 ? grey : darkBlue));
    for (int i = 1; i <= 20; ++i)
        c.push_back(textLine("TextAusgabe", i, 60, 2280 + 450 * (i - 1), 18900, QStringLiteral("Text"), darkBlue));
    c.push_back(placed(ChildKind::Footer, "Fußzeile", "WelsoFußzeile.Fußzeile", 0, 13740, 19200, 1620,
                       AtDesignTime::Visible, 1));
    c.push_back(placed(ChildKind::Header, "Header", "WelsoHeader.Header", 0, 0, 19200, 1560, AtDesignTime::Visible, 2));
    c.push_back(placed(ChildKind::WebBrowser, "WebBrowser", "SHDocVwCtl.WebBrowser", 15555, 8625, 600, 600,
                       AtDesignTime::Hidden, 0));
    c.push_back(languageSelector(765, 14070));
    return layout;
}

ControlLayout smsmailLayout()
{
    ControlLayout layout;
    // The surface sets no font, so each key below brings its own.
    layout.surface = SurfaceSpec{QStringLiteral("SMSMail"), 19200, 9315, darkBlue, std::nullopt};
    auto& c = layout.children;
    c.push_back(timer("WartenTimer", 1000));
    // Hidden until the first tick after Start finds a request waiting.
    c.push_back(placed(ChildKind::PictureBox, "WartenSym", "", 0, 0, 675, 735, AtDesignTime::Hidden, 4));
    // Keys stand in one column, 1620 high with a gap of 60: key 4 starts at 300 + 1680 * 3 = 5340
    // and ends at 6960. The index counts from 1, but the tab position from 0, so the keys take 0
    // to 3 ahead of WartenSym at 4.
    for (int k = 1; k <= 4; ++k) {
        ChildSpec key = placed(ChildKind::Key, "Senden", "VisiWinStudioLib.VWSKey", 300, 300 + 1680 * (k - 1), 1620,
                               1620, AtDesignTime::Visible, k - 1);
        key.index = k;
        key.font = FontSetting{QStringLiteral("MS Sans Serif"), 8.25, false};
        key.backColor = keyFaceGrey;
        c.push_back(key);
    }
    c.push_back(languageSelector(1050, 8475));
    return layout;
}

}  // namespace tavro
