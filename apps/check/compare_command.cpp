// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/check/compare_command.h"

#include "apps/check/compare_atlas.h"
#include "apps/check/installation_compare.h"

namespace tavro::check {

// Compares two installations and gathers text, errors and a changed flag for the caller; when an
// atlas is wanted, it also checks both and has the changed screens rendered. Each survey fills its
// own report, and the differences drawn from them supply the text and later choose the screens.
// Both surveys stay alive to the end, since the atlas renders from them.
CompareOutcome runCompare(const CompareCommand& command)
{
    CompareOutcome outcome;
    InstallationSurvey older(command.olderRoot);
    InstallationSurvey newer(command.newerRoot);
    Report olderReport, newerReport;
    for (auto [survey, report] : {std::pair{&older, &olderReport}, std::pair{&newer, &newerReport}}) {
        if (command.atlas)
            checkInstallation(*survey, command.check, *report);
        else
            survey->read(*report);
    }
    const Comparison comparison = compareInstallations(older, olderReport, newer, newerReport);
    outcome.out = comparison.toText();
    outcome.errors = comparison.problems;
    outcome.changed = !comparison.differences.empty();
    if (!command.atlas)
        return outcome;

    AtlasSettings settings = *command.atlas;
    for (const QString& item : command.languages) {
        // The newer installation is asked first, but a language that only the older one has counts
        // as well. An unknown one ends the run before anything is rendered, with the comparison's
        // text, errors and changed flag already in the outcome.
        const Language* language = newer.language(item);
        if (!language)
            language = older.language(item);
        if (!language) {
            outcome.usageError = QStringLiteral("neither Languages.mdb names a language %1").arg(item);
            return outcome;
        }
        settings.languages.push_back(language->number);
    }
    const CompareAtlasResult result = renderCompareAtlas(older, olderReport, newer, newerReport, comparison, settings);
    for (const QString& failure : result.failures)
        outcome.errors << QStringLiteral("not rendered: %1").arg(failure);
    outcome.out += QStringLiteral("atlas: %1 changed screens side by side in %2/index.html\n")
                       .arg(result.screens)
                       .arg(settings.output);
    return outcome;
}

}  // namespace tavro::check
