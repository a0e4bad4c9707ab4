// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// The headless scenario file on arbitrary bytes: it is read, or refused with a message that
// names the problem; never both, never neither.
#include "scratch_file.h"

#include "apps/panel/scenario.h"

using namespace tavro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto [scenario, message] = panel::parseScenario(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), QStringLiteral("fuzz.json"));
    if (scenario.has_value() == !message.isEmpty())
        __builtin_trap();
    return 0;
}
