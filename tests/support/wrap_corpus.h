// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QString>

#include <vector>

namespace tavro::testing {

// Paragraphs for line breaking, generated from word lists: Latin with kerning pairs, Cyrillic,
// Greek, Arabic with and without blanks, mixed scripts, long tokens without blanks.
struct CorpusText {
    const char* name;
    QString text;
};
const std::vector<CorpusText>& wrapCorpus();

}  // namespace tavro::testing
