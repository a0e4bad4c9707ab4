// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// The INI reader on arbitrary bytes: reading the lines and every kind of lookup, with the
// sections and entries the file itself names and the ones the controls ask for.
#include "scratch_file.h"

#include "src/shared/failure.h"
#include "src/shared/module.h"
#include "tests/support/fake_services.h"

#include <QRegularExpression>

using namespace tavro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = fuzz::scratchFile(QStringLiteral("Tavro.ini"), data, size);
    testing::FakeEnvironment env;
    Module module(env.services());
    MService& ini = module.ini;
    bool opened = false;
    try {
        opened = ini.OpenIni(path, NameResolution::AsGiven, NotFoundMessage::Shown);
    } catch (const Failure&) {
        // The one failure the reader lets out: a read error or more than 5000 lines.
    }
    if (ini.IniZeilenAnzahl < 0 || ini.IniZeilenAnzahl > 5000)
        __builtin_trap();

    std::vector<std::pair<QString, QString>> lookups{{QStringLiteral("Machine1"), QStringLiteral("F7")},
                                                     {QStringLiteral("Footer"), QStringLiteral("F10")},
                                                     {QStringLiteral("Project"), QStringLiteral("VWStudio")}};
    // Sections and entries named in the file, as the file's author would look them up.
    QString section;
    for (int i = 1; i <= ini.IniZeilenAnzahl && lookups.size() < 24; ++i) {
        const QString& line = ini.IniZeilen[static_cast<size_t>(i)];
        if (line.startsWith(u'[') && line.contains(u']'))
            section = line.mid(1, line.indexOf(u']') - 1);
        else if (line.contains(u'='))
            lookups.emplace_back(section, line.section(u'=', 0, 0));
    }
    for (const auto& [s, e] : lookups) {
        ini.FindeIniEintrag(s, e, NotFoundMessage::Shown);
        ini.InputIniString(s, e, NotFoundMessage::Silent);
        ini.InputIniBoolean(s, e, opened ? NotFoundMessage::Shown : NotFoundMessage::Silent);
    }
    ini.CloseIni();
    return 0;
}
