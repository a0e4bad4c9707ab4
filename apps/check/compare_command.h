// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "apps/check/atlas.h"
#include "apps/check/installation_check.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tavro::check {

// tavro-check --compare OLD NEW [--atlas OUT]: what to compare and how.
struct CompareCommand {
    QString olderRoot, newerRoot;
    CheckSettings check;  // the check of both sides, which the atlas shows
    std::optional<AtlasSettings> atlas;  // with --atlas OUT
    QStringList languages;  // the atlas's languages by name or number; empty: all
};

struct CompareOutcome {
    QString out;  // the differences, and where the atlas is
    QStringList errors;  // what could not be read, rendered or written
    QString usageError;  // a language that neither installation names
    bool changed = false;
};

// Reads both installations (and, for the atlas, checks them), compares them and renders the
// changed screens side by side. Throws a Failure naming a folder that is no installation.
CompareOutcome runCompare(const CompareCommand& command);

}  // namespace tavro::check
