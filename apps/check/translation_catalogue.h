// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "apps/check/installation_survey.h"
#include "apps/check/panel_geometry.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace tavro::check {

enum class TranslatedText { HelpText, DetailField, Heading, Caption, PageTitle, NotificationLine };

// One translatable text of the installation in one language: where its translation goes.
struct TextSlot {
    TranslatedText what = TranslatedText::HelpText;
    TopicKey topic;  // no designation for a caption
    // A detail field ("Sensor"), the text key of a caption ("Tavro.10") or of a line of the
    // notification view ("Tavro.Notify.Sent"); else empty.
    QString field;
    std::int32_t language = 0;
};

// The message id a slot has in a TS file, and back; ids of other files give nothing.
QString idOfSlot(const TextSlot& slot);
std::optional<TextSlot> slotOfId(const QString& id);

// Where a translation is written: one column of one row, found by two key columns. The names
// are this program's own; every value goes into the statement as a parameter.
struct TextStore {
    QString database;  // full path
    const char* table = nullptr;
    const char* keyColumns[2] = {nullptr, nullptr};
    Value keys[2];
    const char* column = nullptr;
    bool keyWithoutCase = false;  // the first key matches without regard to letter case
};

// The translatable texts of a surveyed installation, what each holds, and what fits where: the
// panel's text area and detail columns at each resolution, measured as the check measures them.
class TranslationCatalogue {
public:
    TranslationCatalogue(InstallationSurvey& survey, const QString& fontFamily);

    // Every text the target language can have from the source language: the help texts and
    // detail fields of the topics whose text view it shows, every topic's heading, the captions
    // of the detail groups, the notification view's lines, and the title of every page the
    // source language has and the target lacks. Only texts the source language has.
    std::vector<TextSlot> textsFor(std::int32_t source, std::int32_t target);

    // What the slot holds now, as the database has it; nothing where it has no text.
    std::optional<QString> value(const TextSlot& slot);
    // Why the installation has no such text, or nothing when it has.
    std::optional<QString> unknown(const TextSlot& slot) const;
    // A detail field kept once for every language in the definition row.
    bool shared(const TextSlot& slot) const;
    // Why a text would not fit its place on the panel, or nothing when it fits.
    std::optional<QString> refusal(const TextSlot& slot, const QString& text) const;
    TextStore store(const TextSlot& slot) const;

    // For the translator: "M1 Alarms 7", which text it is, where it is kept, and its limits.
    QString context(const TextSlot& slot) const;
    QString label(const TextSlot& slot) const;
    QString location(const TextSlot& slot) const;
    QString limits(const TextSlot& slot, std::int32_t source, const QString& sourceText) const;
    // The page a missing-page slot asks for, relative to the installation.
    QString missingPage(const TextSlot& slot) const;

    QString languageName(std::int32_t number) const;

private:
    struct TextRow {
        bool exists = false;
        std::map<QString, QString> details;  // per-language detail field to its value
    };
    const TextRow& textRow(const Topic& topic, std::int32_t language);
    const char* textTable(int art) const;
    // The lines a text takes at each resolution, counted once per text: every target language
    // asks again for the same source texts.
    const std::vector<int>& lineCounts(const QString& text) const;
    QString detailWidths(const char* control) const;
    std::optional<QString> pageTitle(const QString& page) const;

    InstallationSurvey& survey_;
    mutable QHash<QString, std::vector<int>> lineCounts_;
    std::vector<PanelGeometry> screens_;
    QString helpTexts_, projectTexts_;  // full paths
    std::shared_ptr<Database> helpTextDatabase_;
    // Detail fields the text tables have a column for, by kind: those are kept per language.
    std::map<int, std::vector<QString>> perLanguageDetails_;
    std::map<std::tuple<int, int, std::int32_t>, TextRow> rows_;  // kind, definition, language
};

}  // namespace tavro::check
