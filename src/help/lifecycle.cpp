// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "src/help/help.h"
#include "src/shared/failure.h"
#include "src/shared/colours.h"
#include "src/shared/layout.h"
#include "src/shared/procedure.h"

namespace tavro {

// Brings up the footer and the first view from what UserControl_Initialize left in state_: OCXName
// names the INI file, Maschine the section read for the ten configurable keys. The key settings
// are gathered in Tasten first, the footer is set from them next, and the step timer starts at the
// end. A step that fails inside p is reported and the steps after it still run.
void Help::UserControl_Show() noexcept
{
    Procedure p(global_, lcHelp, QStringLiteral("UserControl_Show"));
    HelpState& s = state_;
    MService& ini = module_.ini;
    // Without the file every entry reads as missing: no key is configured.
    p([&] {
        ini.OpenIni(s.OCXName + u'\\' + s.OCXName + QStringLiteral(".ini"), NameResolution::InInstallation,
                    NotFoundMessage::Silent);
    });
    const QString machine = QStringLiteral("Machine") + QString::number(s.Maschine);
    for (std::uint8_t i = 1; i <= 10; ++i) {
        const QString entry = QStringLiteral("F") + QString::number(i);
        p([&] { s.Tasten[i].Aktiv = ini.InputIniBoolean(machine, entry, NotFoundMessage::Silent); });
        if (s.Tasten[i].Aktiv) {
            // The flag depends on the machine, the picture does not: for machine 2 and key 9 the
            // flag is F9 in [Machine2], the picture F9 in [Footer].
            p([&] { s.Tasten[i].Bild = ini.InputIniString(QStringLiteral("Footer"), entry, NotFoundMessage::Shown); });
            checkFooterPictureName(p, entry, trimBlanks(s.Tasten[i].Bild));
        } else
            p([&] {
                s.Tasten[i].Bild = QStringLiteral("Standard\\empty_") + global_.AufloesungText + QStringLiteral(".gif");
            });
        // Machine 3 gives key 9 the code 1000 + 300 + 9 = 1309. Above machine 317 the sum leaves
        // the 16-bit range.
        p([&] { footer().setKeyCode(i, checkedInt16(1000 + 100 * s.Maschine + i)); });
        s.TastenFarben[i] = keyFaceGrey;
    }
    s.TastenFarben[11] = keyFaceGrey;
    ini.CloseIni();

    // Has to follow the loop above, which gave these keys a machine code too; of the ten, 9 and 10
    // keep theirs.
    for (std::uint8_t k = 1; k <= 8; ++k)
        p([&] { footer().setKeyCode(k, noKeyCode); });
    bool unlock = true;
    FusszeileFreigabe(unlock);
    for (std::uint8_t i = 9; i <= 10; ++i) {
        const QString picture = trimBlanks(s.Tasten[i].Bild);
        if (s.Tasten[i].Aktiv && !picture.isEmpty()) {
            p([&] { footer().setKeyPicture(i, picture); });
            p([&] { footer().setKeyEnabled(i, true); });
        }
    }
    p([&] {
        footer().setKeyPicture(11,
                               QStringLiteral("Standard\\F_Exit_") + global_.AufloesungText + QStringLiteral(".gif"));
    });
    p([&] { footer().setKeyEnabled(11, true); });
    s.Modus = s.HTMLVorhanden ? View::Html : View::PlainText;
    FusszeileAufbauen();
    p([&] { stepTimer().setEnabled(true); });
    // Called directly as well, so that the first step does not wait for the timer's interval.
    TimerWeiterSchalt_Timer();
}

void Help::checkFooterPictureName(Procedure& p, const QString& entry, const QString& picture)
{
    // A picture name that leads nowhere in the installation (a "..", an absolute name, a
    // control character) would leave a blank key at every layout of the footer: the INI file's
    // fault, told here once, naming its entry.
    if (picture.isEmpty())
        return;
    p([&] {
        try {
            // Called for its exception alone; the result is dropped.
            module_.application().path(picture);
        } catch (const Failure& f) {
            // One arg call fills all four places, so a %1 inside a picture name is not itself
            // replaced.
            throw Failure(
                f.number(),
                QStringLiteral("[Footer] %1=%2 in %3: %4").arg(entry, picture, module_.ini.IniDatei, f.description()),
                f.source(), f.area());
        }
    });
}

void Help::UserControl_Resize() noexcept
{
    Procedure p(global_, lcHelp, QStringLiteral("UserControl_Resize"));
    // Puts the surface back to the size layOutScreen gave it, whatever size it has now.
    p([&] { surface().setHeight(designScreenHeight * global_.FaktorY); });
    p([&] { surface().setWidth(designScreenWidth * global_.FaktorX); });
}

}  // namespace tavro
