// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "apps/check/translation_catalogue.h"

#include <QString>

#include <vector>

namespace tavro::check {

struct TextChange {
    TextStore store;
    QString text;
};

// Writes texts into one SQLite database of the installation, all in one transaction: each
// into its row, or into a new row where the keys have none. Only the rows and columns named
// change, in a copy of the file that then takes its place, so that other names of the file (a
// hard link) keep the old content. Throws a Failure naming the file when it is no SQLite file
// inside the installation or a statement fails; then nothing is written.
void writeTexts(const QString& database, const QString& installation, const std::vector<TextChange>& changes);

}  // namespace tavro::check
