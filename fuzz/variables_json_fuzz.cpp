// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// The variables file on arbitrary bytes: it is read, or refused with a failure that names the
// file; every variable it seeds reads back; a value as a --set option gives it parses.
#include "scratch_file.h"

#include "platform/hmi/variable_store.h"
#include "src/shared/failure.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace tavro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = fuzz::scratchFile(QStringLiteral("variables.json"), data, size);
    hmi::VariableStore store;
    try {
        store.loadJson(path);
    } catch (const Failure& f) {
        if (!f.description().contains(path))
            __builtin_trap();  // a refusal that does not name the file
        return 0;
    }
    const QJsonObject seeds =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))).object();
    for (auto it = seeds.begin(); it != seeds.end(); ++it) {
        if (!store.contains(it.key()))
            __builtin_trap();
        try {
            store.read(it.key()).describe();
        } catch (const Failure&) {
            __builtin_trap();  // a seeded variable that cannot be read
        }
    }
    hmi::VariableStore::parse(fuzz::utf8(data, size)).describe();
    return 0;
}
