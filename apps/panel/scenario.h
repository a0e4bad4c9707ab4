// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace tavro::panel {

// A headless run: variables set before the control is created, then steps.
struct Scenario {
    struct Step {
        enum class Kind { Press, SMSMail, Set, Tick, WaitVideo, WaitVideoPicture, WaitMs, Screenshot } kind;
        int number = 0;  // key, or milliseconds
        QString text;  // timer name or screenshot path
        QJsonObject variables;  // for Set
    };
    QJsonObject set;
    std::vector<Step> steps;
};

// Reads a scenario file. Returns it, or the message that names the problem.
std::pair<std::optional<Scenario>, QString> loadScenario(const QString& path);
std::pair<std::optional<Scenario>, QString> parseScenario(const QByteArray& json, const QString& name);

}  // namespace tavro::panel
