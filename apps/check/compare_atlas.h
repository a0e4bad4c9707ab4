// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "apps/check/atlas.h"
#include "apps/check/finding.h"
#include "apps/check/installation_compare.h"
#include "apps/check/installation_survey.h"

#include <QStringList>

namespace tavro::check {

struct CompareAtlasResult {
    int screens = 0;  // side-by-side pictures written
    QStringList failures;  // screens that could not be rendered or composed, with the reason
};

// Renders the screens the differences show on (Difference::shows) in both installations, each
// side an atlas of its own with its index and the check's findings (OUT/old, OUT/new), and puts
// each pair side by side into one picture, OUT/<topic>_<language>_<resolution>.png: the older
// installation left, the newer right, each labelled, its views one below the other and the
// findings of its check beneath. OUT/index.html lists the differences and links every pair.
CompareAtlasResult renderCompareAtlas(InstallationSurvey& older, const Report& olderFindings, InstallationSurvey& newer,
                                      const Report& newerFindings, const Comparison& comparison,
                                      const AtlasSettings& settings);

}  // namespace tavro::check
