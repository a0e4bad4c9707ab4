// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "apps/check/installation_survey.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

namespace tavro::check {

// How screens are rendered: where the pictures go and by which panel program, in how many
// panel processes at the same time.
struct ScreenRendering {
    QString output;  // the folder the pictures go to
    int jobs = 6;  // panel processes at the same time, each rendering screens in turn
    QString panel;  // the tavro-panel program that renders the screens
    QString fontFamily = QStringLiteral("DejaVu Sans");
    std::function<void(int done, int total)> progress;
};

// One screen: a topic of the installation in one of its languages at one panel width.
struct AtlasScreen {
    TopicKey topic;
    std::int32_t language = 1033;  // a number of Languages.mdb
    int resolution = 1280;
};

struct RenderedScreen {
    AtlasScreen screen;
    // Relative to the output folder, in view order: the first view (text or page), then the
    // picture and the video views where the topic has them. Empty for a screen the
    // installation does not have.
    QStringList files;
    bool rendered = false;  // every one of its files written
};

struct RenderedScreens {
    std::vector<RenderedScreen> screens;  // in the order asked for
    int pictures = 0;  // PNG files written
    QStringList failures;  // screens that could not be rendered, each named, with the reason
    qint64 milliseconds = 0;
};

// The folder of a topic's pictures, relative to the output folder ("M1_Alarms_7").
QString topicFolder(const TopicKey& key);

// Renders the screens headless with the panel host into rendering.output, the pictures of
// each under topicFolder(topic) as LANGUAGE_RESOLUTION_VIEW.png. A few panel processes (one per
// job) take the screens in turn; a screen that fails or hangs is reported and the others go
// on, in a new process where its process had to end. meanwhile, if given, runs once the panel
// processes have their first screens, beside them.
RenderedScreens renderScreens(InstallationSurvey& survey, const std::vector<AtlasScreen>& screens,
                              const ScreenRendering& rendering, const std::function<void()>& meanwhile = {});

}  // namespace tavro::check
