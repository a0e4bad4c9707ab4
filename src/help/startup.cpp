// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "src/shared/failure.h"
#include "src/shared/fault_kind.h"
#include "src/help/help.h"
#include "src/shared/installation_database.h"
#include "src/shared/layout.h"
#include "src/shared/procedure.h"

namespace tavro {

// Prepares the Help control for one topic: readEnvironment fills state_ with the language,
// machine, fault and colours, then the topic is looked up and the controls are placed and
// coloured. The order matters, because the choice of view needs Fehlerart and HTMLVorhanden, and
// buildTextView needs the gap and the surface font that layOutScreen sets. Steps run through p,
// which reports a failure and lets the next step go on, so a value that could not be read keeps
// its default from HelpState.
void Help::UserControl_Initialize() noexcept
{
    Procedure p(global_, lcHelp, QStringLiteral("UserControl_Initialize"));
    readEnvironment(p);

    findTopicFiles(p);
    // The text view is built for alarms (1) and warnings (2) without an HTML page; a fault of kind
    // 3 gets no text view even when it has no page.
    const bool textTopic = !state_.HTMLVorhanden && (state_.Fehlerart == 1 || state_.Fehlerart == 2);
    if (textTopic)
        openTopicRecord(p);

    // Stays 0 when layOutScreen fails to compute it; the groups then stand without a gap.
    std::int16_t Rand = 0;
    layOutScreen(p, Rand);
    if (textTopic)
        buildTextView(p, Rand);

    if (state_.HTMLVorhanden) {
        // Set before Navigate, because WebBrowser_DownloadComplete clears it: set afterwards, it
        // would overwrite a completion that arrives during the call and stay true.
        state_.BrowserLaedt = true;
        p([&] { browser().Navigate(state_.HTMLDatei); });
        p([&] { browser().setVisible(true); });
    }

    if (state_.VideoVorhanden) {
        p([&] { player().setLeft(20000); });  // off every supported screen until the video view
        p([&] { player().setFileName(state_.VideoDatei); });
        p([&] { footer().setKeyPicture(1, ownPicture(QStringLiteral("_Video_"))); });
    }
    if (state_.BildVorhanden)
        p([&] { footer().setKeyPicture(2, ownPicture(QStringLiteral("_Picture_"))); });
    // The text key gets its picture when there is a picture, video or message view beside the
    // text; an HTML page alone does not count.
    if (state_.BildVorhanden || state_.VideoVorhanden || state_.SMSMailVorhanden)
        p([&] { footer().setKeyPicture(3, ownPicture(QStringLiteral("_Text_"))); });
    if (state_.SMSMailVorhanden)
        p([&] { footer().setKeyPicture(4, ownPicture(QStringLiteral("_SMSMail_"))); });

    // The browser is placed for every topic, with or without a page.
    p([&] { browser().setLeft(0); });
    p([&] { browser().setTop(heading().top() + heading().height() + 3 * global_.TwipsProPixelY); });
    // Reads the browser's own top, so it has to follow setTop. With 15 twips a pixel, a heading
    // ending at 1500 and a footer at 13740, the top is 1545 and the height 13740 - 45 - 1545 =
    // 12150, which leaves three pixels free on both sides.
    p([&] { browser().setHeight(footer().top() - 3 * global_.TwipsProPixelY - browser().top()); });
    p([&] { browser().setWidth(surface().width()); });

    p([&] { notification().setWidth(designScreenWidth * global_.FaktorX); });
    p([&] { notification().setHeight(11475 * global_.FaktorY); });
    p([&] { notification().setLeft(0); });
    // Unlike the height, the top is not scaled by FaktorY but chosen by resolution; every value
    // other than 1280 takes 1305.
    p([&] { notification().setTop(global_.Aufloesung == 1280 ? 2235 : 1305); });
}

void Help::readEnvironment(Procedure& p)
{
    HelpState& s = state_;
    p([&] { s.OCXName = global_.HoleOCXNamen(); });
    p([&] { module_.variables().write(QStringLiteral("Ch-1.intern<.ocxname>"), Value(s.OCXName)); });

    // The display language's name: the last row with the selector's language wins.
    p([&] {
        const QString name = QStringLiteral("program\\Tools\\Languages.mdb");
        s.Datenbank =
            openInstallationDatabase(module_.databaseEngine().defaultWorkspace(), global_.HoleDateiNamen(name), name);
    });
    p([&] {
        // A failed open leaves the pointer null; this turns it into a failure p can report instead
        // of a null dereference.
        if (!s.Datenbank)
            throw objectNotSet(QStringLiteral("Datenbank"));
        s.Datensatz = s.Datenbank->OpenRecordset(QStringLiteral("SELECT LookupLanguages.* FROM LookupLanguages"));
    });
    // A row whose language cannot be compared (a text column, a null) is no match: taking it
    // would give the panel another language's pages. The first such failure is reported; the
    // rows after it fail the same way.
    bool comparisonFailed = false;
    const auto sameLanguage = [&] {
        try {
            return recordset().fieldValue(QStringLiteral("Language")).toInt32() == languageSelector().currentLanguage();
        } catch (...) {
            if (!comparisonFailed)
                p.report(std::current_exception());
            comparisonFailed = true;
            return false;
        }
    };
    for (;;) {
        // A failing test for the end of the records ends the search, and so does a failing
        // move: a record set that cannot move would otherwise never reach its end.
        bool atEnd = true;
        p([&] { atEnd = recordset().Eof(); });
        if (atEnd)
            break;
        if (sameLanguage())
            p([&] { s.SprachName = recordset().fieldValue(QStringLiteral("Name")).toText(); });
        bool moved = false;
        p([&] {
            recordset().MoveNext();
            // Reached only when MoveNext did not throw.
            moved = true;
        });
        if (!moved)
            break;
    }
    p([&] { s.Datenbank.reset(); });
    p([&] { s.Datensatz.reset(); });

    bool vwStudio = false;
    p([&] {
        vwStudio = module_.ini.LoadIniBoolean(QStringLiteral("Project"), QStringLiteral("VWStudio"),
                                              QStringLiteral("Parameter\\Program.ini"), NameResolution::InInstallation,
                                              NotFoundMessage::Silent);
    });
    // SMSMail is asked for only with VWStudio set; otherwise SMSMailVorhanden stays false and key
    // 4 gets no picture.
    if (vwStudio)
        p([&] {
            s.SMSMailVorhanden = module_.ini.LoadIniBoolean(QStringLiteral("Project"), QStringLiteral("SMSMail"),
                                                            QStringLiteral("Parameter\\Program.ini"),
                                                            NameResolution::InInstallation, NotFoundMessage::Silent);
        });

    p([&] { s.HinterHilfe = module_.variables().read(QStringLiteral("Ch-1.param_client<.hinter_hilfe>")).toBool(); });
    // HinterHilfe switches all three colours and so has to be read before them. If that read fails
    // it is still false, and the second value of each pair applies.
    s.FarbeAlarm = s.HinterHilfe ? 0x0000B4 : 0x0000FF;
    s.FarbeWarnung = s.HinterHilfe ? 0x00EBEB : 0x00FFFF;
    s.Hintergrundfarbe = s.HinterHilfe ? 0xAAAAAA : 0xC00000;

    p([&] { global_.HoleAufloesung(1280); });
    // The key has no code from here on; UserControl_Show later gives it its exit picture and
    // enables it.
    p([&] { footer().setKeyCode(11, noKeyCode); });

    p([&] { s.Maschine = module_.variables().read(QStringLiteral("Ch-1.intern<.aktuelle_maschine>")).toInt16(); });
    p([&] { s.Fehlernummer = module_.variables().read(QStringLiteral("Ch-1.intern<.hilfe_fehler>")).toInt16(); });

    // Has to see the number as read: Fehlernummer is replaced below by the number faultKindOf
    // returns, and working out the kind again from that could give another result.
    const FaultKind kind = faultKindOf(s.Fehlernummer);
    s.Fehlerart = kind.art;
    // Without a known kind the heading keeps its text and colour and Fehlernummer its raw value.
    // Only this method ends; the layout still follows.
    if (kind.art == 0)
        return;
    s.FehlerartName = kind.name();
    s.Fehlernummer = kind.number;
    QString machine;
    // Kind 3 takes its machine from a variable of its own, as text, and not from Maschine.
    if (kind.art == 3)
        p([&] { machine = module_.variables().read(QStringLiteral("Ch-1.param_client<.hilfemaschine>")).toText(); });
    else
        machine = QString::number(s.Maschine);
    // Machine "2" reads parameter<.maschinenbez_2>. The trimming matters for the text read above,
    // where a blank would end up in the variable's name.
    p([&] {
        s.MaschinenBezeichnung =
            module_.variables().read(QStringLiteral("parameter<.maschinenbez_%1>").arg(machine.trimmed())).toText();
    });
    p([&] { heading().setText(kind.textKey(s.MaschinenBezeichnung)); });
    // Kinds other than alarm and warning get a white heading.
    const Colour colour = kind.art == 1 ? s.FarbeAlarm : kind.art == 2 ? s.FarbeWarnung : Colour{0xFFFFFF};
    p([&] { heading().setForeColor(colour); });
}

// Sizes the surface, places footer and header, and hands the gap between the detail groups back in
// Rand. The surface's font size is multiplied by its own current value, so a second run would
// scale it again.
void Help::layOutScreen(Procedure& p, std::int16_t& Rand)
{
    MGlobal& g = global_;
    p([&] { surface().setHeight(designScreenHeight * g.FaktorY); });
    p([&] { surface().setWidth(designScreenWidth * g.FaktorX); });
    p([&] { Rand = g.KorrekturTwipPix(4 * g.TwipsProPixelX, Axis::Horizontal, 15, 15); });
    // PosObjekt takes height, left, top and width in this order. In design units the footer runs
    // from 13740 to 13740 + 1620 = 15360.
    g.PosObjekt(children_.Fusszeile.get(), 1620 * g.FaktorY, 0, 13740 * g.FaktorY, designScreenWidth * g.FaktorX,
                FontScaling::Unchanged);
    g.PosObjekt(children_.Header.get(), 1560 * g.FaktorY, 0, 0, designScreenWidth * g.FaktorX, FontScaling::Unchanged);
    g.PosObjekt(children_.Ueberschrift.get(), 0, 0, 0, 0, FontScaling::Scaled);
    // The surface's font is the one the text view measures its lines with.
    p([&] { surface().setFontSize(surface().fontSize() * g.FaktorY); });
    p([&] { surface().setFontName(line(1).fontName()); });

    const Colour back = state_.Hintergrundfarbe;
    p([&] { surface().setBackColor(back); });
    p([&] { heading().setBackColor(back); });
    for (int i = 1; i <= 20; ++i)
        p([&] { line(i).setBackColor(back); });
    p([&] { pictureBox().setBackColor(back); });
    // Starts at 1: row 0 holds the column titles and keeps its own background.
    for (int i = 1; i <= 4; ++i)
        for (const char* name : detailGroupNames)
            p([&] { group(QLatin1String(name), i).setBackColor(back); });
    p([&] { notification().BackColor(back); });
}

void Help::buildTextView(Procedure& p, std::int16_t Rand)
{
    MGlobal& g = global_;
    for (int i = 1; i <= 20; ++i)
        p([&] { g.PosObjekt(&line(i), 0, 0, 0, 0, FontScaling::Scaled); });
    // The groups stand side by side with a gap of Rand; Kurve fills the rest of the width.
    for (int i = 0; i <= 4; ++i) {
        // CPU is the anchor of its row at half a gap from the edge. With a Rand of 60 it stands at
        // 30, and if it is 1000 wide the next group starts at 30 + 1000 + 60 = 1090.
        p([&] { g.PosObjekt(&group(QStringLiteral("CPU"), i), 0, Rand / 2.0f, 0, 0, FontScaling::Scaled); });
        for (int k = 1; k < 5; ++k)
            p([&] {
                // Each group is placed from its left neighbour, which must already have its final
                // position and width. The order of detailGroupNames is therefore the order on the
                // screen, and CPU has to come first in it.
                TextControl& before = group(QLatin1String(detailGroupNames[k - 1]), i);
                g.PosObjekt(&group(QLatin1String(detailGroupNames[k]), i), 0, before.left() + before.width() + Rand, 0,
                            0, FontScaling::Scaled);
            });
        p([&] {
            TextControl& service = group(QStringLiteral("Service"), i);
            const Twips left = service.left() + service.width() + Rand;
            // For a screen 19200 wide, Service at 8000 with width 2000, Rand 60 and 15 twips a
            // pixel, Kurve starts at 10060 and is 9110 wide. It ends at 19170, two pixels before
            // the edge.
            const Twips width =
                designScreenWidth * g.FaktorX - service.left() - service.width() - Rand - 2 * g.TwipsProPixelX;
            g.PosObjekt(&group(QStringLiteral("Kurve"), i), 0, left, 0, width, FontScaling::Scaled);
        });
    }
    state_.ZeilenAnzahl = 1;
    state_.ErsteZeile = 0;
    ZeilenAufbauen(p);
    p([&] { TextAnzeigen(); });
    for (int k = 0; k < 6; ++k)
        p([&] {
            // Row 0 gets the titles in the selected language; for k = 3 the text key is OCXName
            // followed by ".13".
            group(QLatin1String(detailGroupNames[k]), 0)
                .setText(languageSelector().languageText(state_.OCXName + QStringLiteral(".1") + QString::number(k)));
        });
    p([&] { TexteDarstellen(true); });
    const std::pair<const char*, const char*> fields[] = {{"CPU", "CPU"},         {"Sensor", "Sensor"},
                                                          {"Geraet", "Device"},   {"Ergebnis", "Result"},
                                                          {"Service", "Rejects"}, {"Kurve", "Cam"}};
    // The first name picks the group of controls, the second goes with it to Untenanzeigen and
    // often differs, as in Kurve and Cam. A field that fails does not keep the others from being
    // shown.
    for (const auto& field : fields)
        p([&] { Untenanzeigen(QLatin1String(field.first), QLatin1String(field.second)); });
}

}  // namespace tavro
