// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// The footer: the key pictures of every resolution, and the machine keys the library's INI
// file configures.
#include "apps/check/installation_check.h"

#include "src/shared/failure.h"

#include <QRegularExpression>

namespace tavro::check {

namespace {

// Whether a picture of the installation is there and loads; the reason when not.
QString pictureProblem(InstallationSurvey& s, const QString& name)
{
    // Names are given with backslashes, such as Standard\F_Up_800.gif. The full path that comes
    // back serves both the file test and the loading.
    const QString full = s.path(name);
    // The reasons are written as the rest of a sentence, because checkFooter sets them into its
    // messages: "The key picture for video (key 1) does not exist, so ...".
    if (!s.isNormalFile(full))
        return QStringLiteral("does not exist");
    try {
        // The loaded picture itself is not used: what counts is whether loading throws a Failure.
        s.module().pictures().load(full, s.root());
    } catch (const Failure&) {
        return QStringLiteral("cannot be read as a BMP, GIF or JPEG picture");
    }
    // Empty stands for "no problem", and both callers test for exactly that.
    return QString();
}

// Works on its own copy, so the caller's name keeps the backslashes that the lookup uses. For
// messages only: Standard\F_Up_800.gif is shown as Standard/F_Up_800.gif.
QString shown(QString name) { return name.replace(u'\\', u'/'); }

}  // namespace

// Works in two passes. The first builds a fixed list of pictures and looks for each at each
// screen's resolution. The second opens the library's INI file to learn which machine keys are
// switched on, and looks only for their pictures. Both leave the test itself to pictureProblem.
void checkFooter(CheckContext& c)
{
    InstallationSurvey& s = c.survey;
    c.progress(QStringLiteral("footer"), 0, 0);
    // Folder and file stem carry the same name, so appending "_Video_" or ".ini" to this gives a
    // file inside the library's folder.
    const QString own = s.ocxName() + u'\\' + s.ocxName();
    // Both entries must read true before the notification pictures are asked for. An installation
    // without notification therefore gets no errors about pictures that it does not need.
    const bool notification = s.module().ini.LoadIniBoolean(QStringLiteral("Project"), QStringLiteral("VWStudio"),
                                                            QStringLiteral("Parameter\\Program.ini"),
                                                            NameResolution::InInstallation, NotFoundMessage::Silent) &&
                              s.module().ini.LoadIniBoolean(QStringLiteral("Project"), QStringLiteral("SMSMail"),
                                                            QStringLiteral("Parameter\\Program.ini"),
                                                            NameResolution::InInstallation, NotFoundMessage::Silent);
    struct KeyPicture {
        QString name;  // without the resolution and ".gif"
        QString use;
    };
    // The names end in an underscore because the resolution and ".gif" follow directly. These
    // twelve are required whatever the settings say.
    std::vector<KeyPicture> pictures = {
        {QStringLiteral("Standard\\F_Up_"), QStringLiteral("line up (key 5)")},
        {QStringLiteral("Standard\\F_PageUp_"), QStringLiteral("page up (key 6)")},
        {QStringLiteral("Standard\\F_PageDown_"), QStringLiteral("page down (key 7)")},
        {QStringLiteral("Standard\\F_Down_"), QStringLiteral("line down (key 8)")},
        {QStringLiteral("Standard\\F_Exit_"), QStringLiteral("exit (key 11)")},
        {QStringLiteral("Standard\\empty_"), QStringLiteral("every free key")},
        {own + QStringLiteral("_Video_"), QStringLiteral("video (key 1)")},
        {own + QStringLiteral("_Picture_"), QStringLiteral("picture (key 2)")},
        {own + QStringLiteral("_Text_"), QStringLiteral("text (key 3)")},
        {own + QStringLiteral("_MovieGross_"), QStringLiteral("full-screen video (key 6)")},
        {own + QStringLiteral("_MoviePlay_"), QStringLiteral("play (key 7)")},
        {own + QStringLiteral("_MoviePause_"), QStringLiteral("stop (key 8)")},
    };
    if (notification)
        for (const auto& [word, use] :
             {std::pair{"_SMSMail_", "notification (key 4)"}, std::pair{"_ESMS_", "SMS 1"},
              std::pair{"_MSMS_", "SMS 2"}, std::pair{"_EMail_", "e-mail 1"}, std::pair{"_MMail_", "e-mail 2"}})
            pictures.push_back({own + QLatin1String(word), QLatin1String(use)});
    if (notification)
        pictures.push_back({QStringLiteral("Standard\\Warten_"), QStringLiteral("the waiting symbol")});
    // With the default three resolutions this looks for 36 pictures, or for 54 when notification
    // adds its six. Each missing one is a finding of its own.
    for (const PanelGeometry& screen : c.screens)
        for (const KeyPicture& key : pictures) {
            // For example, "Standard\F_Exit_" at 1024 becomes Standard\F_Exit_1024.gif.
            const QString name = key.name + QString::number(screen.resolution) + QStringLiteral(".gif");
            const QString problem = pictureProblem(s, name);
            // Goes to the report directly because the finding carries a resolution, which the
            // context's short add would set to 0.
            if (!problem.isEmpty())
                c.report.add(
                    {Severity::Error,
                     QStringLiteral("key-picture"),
                     {},
                     {},
                     0,
                     {},
                     screen.resolution,
                     shown(name),
                     QStringLiteral("The key picture for %1 %2, so the key shows no picture at %3 pixels: add %4.")
                         .arg(key.use, problem)
                         .arg(screen.resolution)
                         .arg(shown(name))});
        }

    // Machine keys: the sections of the machines the HMI knows and those the file has.
    MService& ini = s.module().ini;
    const QString file = own + QStringLiteral(".ini");
    // Stays false when OpenIni throws as well as when it returns false; either way the machine
    // keys are skipped.
    bool loaded = false;
    try {
        loaded = ini.OpenIni(file, NameResolution::InInstallation, NotFoundMessage::Silent);
    } catch (const Failure&) {
        // Beyond the line limit: the INI rules report it; no key is configured.
    }
    if (loaded) {
        // A set, so that a machine found in both sources is checked once: machines 1 and 2 in the
        // survey and sections 2 and 5 in the file give 1, 2 and 5.
        std::set<int> numbers;
        for (const Machine& m : s.machines)
            numbers.insert(m.number);
        static const QRegularExpression section(QStringLiteral("^\\[Machine(\\d+)\\]$"),
                                                QRegularExpression::CaseInsensitiveOption);
        // The reader's lines are counted from 1, and the last one is at IniZeilenAnzahl itself.
        for (int i = 1; i <= ini.IniZeilenAnzahl; ++i)
            if (const auto m = section.match(ini.IniZeilen[static_cast<size_t>(i)]); m.hasMatch())
                numbers.insert(m.captured(1).toInt());
        // Keys 1 to 6 are the viewer's own; the machine's pictures appear on keys 7 to 10.
        for (int machine : numbers)
            for (int key = 7; key <= 10; ++key) {
                // The same entry name is used in two sections: F7 in [Machine2] switches the key
                // on for that machine, and F7 in [Footer] names the picture. The picture is thus
                // shared by the machines, and a missing one is reported for each machine that uses
                // the key.
                const QString entry = QStringLiteral("F%1").arg(key);
                if (!ini.InputIniBoolean(QStringLiteral("Machine%1").arg(machine), entry, NotFoundMessage::Silent))
                    continue;
                // Trimmed, so that a value of blanks counts as no picture.
                const QString picture =
                    ini.InputIniString(QStringLiteral("Footer"), entry, NotFoundMessage::Silent).trimmed();
                const QString where = shown(file) + QStringLiteral(", [Footer] ") + entry;
                if (picture.isEmpty()) {
                    c.add(Severity::Error, QStringLiteral("machine-key-picture"), where,
                          QStringLiteral("Key %1 is configured for machine %2 but has no picture, so the operator gets "
                                         "a message box: add %3=<picture> to [Footer].")
                              .arg(key)
                              .arg(machine)
                              .arg(entry));
                    continue;
                }
                // This name is taken as the file gives it, with no resolution added, so it is
                // checked once and not per screen.
                const QString problem = pictureProblem(s, picture);
                if (!problem.isEmpty())
                    c.add(Severity::Error, QStringLiteral("machine-key-picture"), where,
                          QStringLiteral("The picture %1 of key %2 (machine %3) %4, so the key shows none: add the "
                                         "picture or correct the name.")
                              .arg(shown(picture))
                              .arg(key)
                              .arg(machine)
                              .arg(problem));
            }
    }
    // Comes after the last lookup, since those work on the opened file, and also runs when nothing
    // was loaded. The reader belongs to the survey's module, and checkIniFiles opens a file with
    // the same one later.
    ini.CloseIni();
}

}  // namespace tavro::check
