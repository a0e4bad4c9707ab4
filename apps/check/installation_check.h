// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "apps/check/finding.h"
#include "apps/check/installation_survey.h"
#include "apps/check/panel_geometry.h"

#include <QString>

#include <functional>
#include <set>
#include <vector>

namespace tavro::check {

struct CheckSettings {
    std::vector<int> resolutions{1280, 1024, 800};
    // The font that stands in for fonts the panel names and the machine lacks, as in the host.
    QString fontFamily = QStringLiteral("DejaVu Sans");
    // How long a video may take to open before it counts as one the player cannot open.
    int videoTimeoutMs = 10000;
    // Told what is being checked: a step's name, and how far it is.
    std::function<void(const QString& step, int done, int total)> progress;
};

// What every rule works on: the surveyed installation, the panel's screen at each resolution,
// and the report the rules add to.
struct CheckContext {
    InstallationSurvey& survey;
    const CheckSettings& settings;
    std::vector<PanelGeometry> screens;
    Report& report;
    // Files of the help folder tree that some page refers to (full paths).
    std::set<QString> referenced;

    void progress(const QString& step, int done, int total) const
    {
        if (settings.progress)
            settings.progress(step, done, total);
    }
    // A finding about a topic.
    void add(const Topic& topic, Severity severity, const QString& kind, const QString& language, int resolution,
             const QString& location, const QString& message);
    // A finding about the installation as a whole.
    void add(Severity severity, const QString& kind, const QString& location, const QString& message);
    QString languageName(std::int32_t number) const;
};

// Reads the installation and applies every rule. Changes nothing on disk.
void checkInstallation(InstallationSurvey& survey, const CheckSettings& settings, Report& report);

// The rules, each in its own file.
void checkTopicTexts(CheckContext& context);
// Starts counting the lines of the help texts the text view shows, at each screen on a thread
// of its own, while other rules run; the function it returns waits for the counts and adds the
// texts that are too long. Nothing else uses the screens' surfaces until then.
std::function<void()> startTextLengths(CheckContext& context);
void checkPages(CheckContext& context);
void checkPictures(CheckContext& context);
void checkVideos(CheckContext& context);
void checkHelpFolders(CheckContext& context);
void checkFooter(CheckContext& context);
void checkIniFiles(CheckContext& context);

}  // namespace tavro::check
