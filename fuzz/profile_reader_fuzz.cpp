// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// The profile reader on arbitrary bytes: every section and key the file names, and a few it
// does not, with small and large buffers. The value always fits the buffer, and the count
// returned is its length.
#include "scratch_file.h"

#include "platform/hmi/profile_reader.h"

#include <QRegularExpression>

using namespace tavro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = fuzz::scratchFile(QStringLiteral("Program.ini"), data, size);
    hmi::IniProfileReader reader;
    std::vector<std::pair<QString, QString>> lookups{{QStringLiteral("Project"), QStringLiteral("VWStudio")},
                                                     {QStringLiteral("Project"), QStringLiteral("SMSMail")},
                                                     {QString(), QString()}};
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString section;
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("[\r\n]")))) {
        if (lookups.size() >= 24)
            break;
        const QString t = line.trimmed();
        if (t.startsWith(u'[') && t.contains(u']'))
            section = t.mid(1, t.indexOf(u']') - 1);
        else if (t.contains(u'='))
            lookups.emplace_back(section, t.section(u'=', 0, 0));
    }
    for (const auto& [s, k] : lookups)
        for (const int buffer : {1, 2, 8, 255}) {
            QString out;
            const int n = reader.read(s, k, QStringLiteral(" default "), out, buffer, path, QString());
            if (n != out.size() || out.size() > buffer - 1)
                __builtin_trap();
        }
    return 0;
}
