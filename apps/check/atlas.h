#pragma once

#include "apps/check/finding.h"
#include "apps/check/installation_survey.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace tavro::check {

struct AtlasSettings {
    QString output;  // the folder the pictures and index.html go to
    std::vector<std::int32_t> languages;  // language numbers; empty: every language of Languages.mdb
    std::vector<int> resolutions{1280, 1024, 800};
    int jobs = 6;  // panel processes at the same time
    QString panel;  // the tavro-panel program that renders each screen
    QString fontFamily = QStringLiteral("DejaVu Sans");
    std::function<void(int done, int total)> progress;
    // Renders only the screens of the topics and languages it accepts; none: every screen.
    std::function<bool(const TopicKey& topic, std::int32_t language)> only;
};

// One rendered screen: its pictures relative to the output folder, the first view first.
struct AtlasScreen {
    TopicKey topic;
    std::int32_t language = 0;
    int resolution = 0;
    QStringList files;
    bool failed = false;
};

struct AtlasResult {
    int screens = 0;  // panel runs, one per topic, language and resolution
    int pictures = 0;  // PNG files written
    QStringList failures;  // screens that could not be rendered, with the reason
    qint64 milliseconds = 0;
    std::vector<AtlasScreen> rendered;
};

// Renders every topic headless in every chosen language and resolution with the panel host,
// one process per screen, several at a time: the first view (text or page), and the video and
// picture views where the topic has them. Writes OUT/index.html, a contact sheet that links
// every picture and lists the check's findings beside each topic.
AtlasResult renderAtlas(InstallationSurvey& survey, const Report& findings, const AtlasSettings& settings);

}  // namespace tavro::check
