// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// The TS reader of the translation import on arbitrary bytes: a file is read or refused with a
// Failure that names it and the line, never anything else (no crash however deep it nests), and
// every text it reads translates back into the databases' line structure.
#include "apps/check/ts_file.h"
#include "src/shared/failure.h"

using namespace tavro;
using namespace tavro::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TsFile file;
    try {
        file = readTs(bytes, QStringLiteral("fuzz.ts"));
    } catch (const Failure& f) {
        if (!f.description().startsWith(QLatin1String("fuzz.ts is no TS file: ")) ||
            !f.description().contains(QLatin1String(" at line ")))
            __builtin_trap();
        return 0;
    }
    for (const TsContext& context : file.contexts)
        for (const TsMessage& m : context.messages)
            for (const QString* text : {&m.source, &m.translation})
                textFromTranslation(*text);
    return 0;
}
