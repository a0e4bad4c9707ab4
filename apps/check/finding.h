// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QJsonArray>
#include <QString>

#include <vector>

namespace tavro::check {

// Error: an operator sees something wrong. Warning: likely a mistake. Note: worth knowing.
enum class Severity { Error, Warning, Note };

QString severityName(Severity severity);

// One problem of an installation: what it concerns (designation, fault kind, number, language
// and resolution where they apply), where it lies, and one sentence that says what to do.
struct Finding {
    Severity severity = Severity::Error;
    QString kind;  // a stable name, such as "text-missing"
    QString designation;
    QString faultKind;  // "Alarms", "Warnings", "MaterialChange", or empty
    int number = 0;  // the fault number, 0 for none
    QString language;  // the language's name, or empty
    int resolution = 0;  // the panel width in pixels, 0 for all
    QString location;  // a file of the installation, with the table, record or line where it helps
    QString message;
};

// The findings of one check, in a stable order: by designation, kind, number, language,
// resolution, then by finding kind and location.
class Report {
public:
    void add(Finding finding) { findings_.push_back(std::move(finding)); }
    void sort();
    const std::vector<Finding>& findings() const { return findings_; }
    int count(Severity severity) const;
    bool hasErrors() const { return count(Severity::Error) > 0; }
    // Findings of one topic, for the atlas.
    std::vector<Finding> about(const QString& designation, const QString& faultKind, int number) const;

    QString toText() const;
    QJsonArray toJson() const;

private:
    std::vector<Finding> findings_;
};

QJsonObject toJson(const Finding& finding);
// "M1 Alarms 7, Arabic, 800 px" or "installation".
QString subjectOf(const Finding& finding);

}  // namespace tavro::check
