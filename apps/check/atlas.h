// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "apps/check/finding.h"
#include "apps/check/installation_survey.h"
#include "apps/check/screen_rendering.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace tavro::check {

struct AtlasSettings : ScreenRendering {
    std::vector<std::int32_t> languages;  // language numbers; empty: every language of Languages.mdb
    std::vector<int> resolutions{1280, 1024, 800};
    // Renders only the screens of the topics and languages it accepts; none: every screen.
    std::function<bool(const TopicKey& topic, std::int32_t language)> only;
};

struct AtlasResult {
    int screens = 0;  // one per topic, language and resolution
    int pictures = 0;  // PNG files written
    QStringList failures;  // screens that could not be rendered, with the reason
    qint64 milliseconds = 0;
    std::vector<RenderedScreen> rendered;  // every screen asked for, in order
};

// Every screen of the atlas: each topic in each chosen language and resolution.
std::vector<AtlasScreen> atlasScreens(const InstallationSurvey& survey, const AtlasSettings& settings);

// Renders every screen of the atlas (see renderScreens): the first view (text or page), and
// the video and picture views where the topic has them. Writes OUT/index.html, a contact sheet
// that links every picture and lists the check's findings beside each topic; meanwhile, if
// given, runs beside the panel processes before the index is written (the check that makes the
// findings).
AtlasResult renderAtlas(InstallationSurvey& survey, const Report& findings, const AtlasSettings& settings,
                        const std::function<void()>& meanwhile = {});

}  // namespace tavro::check
