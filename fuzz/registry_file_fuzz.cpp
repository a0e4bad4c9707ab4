// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// The registry-file parser on arbitrary bytes: a file is read or refused with a reason that
// names it; a file that is read is written back as read, and what is written reads again as
// the same text; looking up and changing values keeps it readable.
#include "platform/registry/registry_file.h"

#include <QRegularExpression>

using namespace tavro::registry;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString problem;
    auto file = RegistryFile::parse(bytes, QStringLiteral("classes.reg"), &problem);
    if (!file) {
        if (!problem.contains(QLatin1String("classes.reg")))
            __builtin_trap();  // a refusal that does not name the file
        return 0;
    }
    const QByteArray written = file->text();
    QString again;
    auto reread = RegistryFile::parse(written, QStringLiteral("classes.reg"), &again);
    if (!reread || reread->text() != written)
        __builtin_trap();  // what was written does not read back as the same text

    // The keys the file names, looked up and changed as registration does.
    static const QRegularExpression keyLine(QStringLiteral("^\\[([^\\]\\r\\n]*)\\]"),
                                            QRegularExpression::MultilineOption);
    int keys = 0;
    for (auto it = keyLine.globalMatch(QString::fromUtf8(bytes)); it.hasNext() && keys < 8; ++keys) {
        const QString key = it.next().captured(1);
        if (!file->hasKey(key))
            continue;  // a key line inside a comment or a continued value
        file->string(key, QString());
        file->setString(key, QStringLiteral("ThreadingModel"), QStringLiteral("Apartment \"x\" \\"));
        file->setDword(key, QStringLiteral("Flags"), 2);
        file->removeValue(key, QString());
        file->removeKeyIfEmpty(key);
    }
    file->addKey(QStringLiteral("HKEY_CLASSES_ROOT\\CLSID\\{00000000-0000-0000-0000-000000000000}"));
    QString changed;
    if (!RegistryFile::parse(file->text(), QStringLiteral("classes.reg"), &changed))
        __builtin_trap();  // a changed file that no longer reads
    return 0;
}
