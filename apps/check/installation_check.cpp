// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/check/installation_check.h"

namespace tavro::check {

// Runs the whole check: reads the survey, lays out a screen per resolution, then calls the rules
// one after another on one shared CheckContext. The add functions turn what a rule knows into a
// finding, leaving empty or 0 what does not apply.
void CheckContext::add(const Topic& topic, Severity severity, const QString& kind, const QString& language,
                       int resolution, const QString& location, const QString& message)
{
    report.add({severity, kind, topic.key.designation, kindName(topic.key.art), topic.key.number, language, resolution,
                location, message});
}

void CheckContext::add(Severity severity, const QString& kind, const QString& location, const QString& message)
{
    report.add({severity, kind, {}, {}, 0, {}, 0, location, message});
}

// A number that the survey does not list is shown as digits.
QString CheckContext::languageName(std::int32_t number) const
{
    for (const Language& l : survey.languages)
        if (l.number == number)
            return l.name;
    return QString::number(number);
}

void checkInstallation(InstallationSurvey& survey, const CheckSettings& settings, Report& report)
{
    if (settings.progress)
        settings.progress(QStringLiteral("reading the installation"), 0, 0);
    survey.read(report);
    CheckContext context{survey, settings, {}, report, {}};
    // Must be complete before startTextLengths, which works on these screens.
    for (int resolution : settings.resolutions)
        context.screens.push_back(PanelGeometry::at(survey, resolution, settings.fontFamily));
    const std::function<void()> finishTextLengths = startTextLengths(context);
    checkTopicTexts(context);
    checkPages(context);
    checkPictures(context);
    checkVideos(context);
    finishTextLengths();
    checkHelpFolders(context);
    checkFooter(context);
    checkIniFiles(context);
    // Last, so that findings added late by finishTextLengths are sorted in too.
    report.sort();
}

}  // namespace tavro::check
