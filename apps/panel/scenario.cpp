// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/panel/scenario.h"

#include "src/shared/outside_file.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace tavro::panel {

// Turns a JSON scenario into a list of typed, checked steps, or into a message that names what is
// wrong. Loading reads the file and hands its bytes to parsing, which can also be called alone
// with a name for its messages. Parsing stops at the first problem and returns no partial
// scenario, so the whole text is checked before a step can run. On success the message is empty.
std::pair<std::optional<Scenario>, QString> loadScenario(const QString& path)
{
    // A scenario is a configuration of the run, read the way every file from outside is.
    OutsideFile file(path, FileKind::ConfigurationFile);
    const QByteArray json = file.readAll();
    if (!file.isOpen())
        return {std::nullopt, QStringLiteral("cannot read scenario %1: %2").arg(path, file.why())};
    return parseScenario(json, path);
}

std::pair<std::optional<Scenario>, QString> parseScenario(const QByteArray& json, const QString& name)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return {std::nullopt, QStringLiteral("scenario %1 is not JSON: %2 at offset %3")
                                  .arg(name, error.errorString())
                                  .arg(error.offset)};
    if (!doc.isObject())
        return {std::nullopt, QStringLiteral("scenario %1 is not a JSON object").arg(name)};
    const QJsonObject root = doc.object();
    // Unknown members are refused, so a misspelt "step" gives an error and not a run without
    // steps.
    for (auto it = root.begin(); it != root.end(); ++it)
        if (it.key() != QLatin1String("set") && it.key() != QLatin1String("steps"))
            return {std::nullopt, QStringLiteral("scenario %1: unknown member \"%2\"").arg(name, it.key())};
    Scenario s;
    if (root.contains(QLatin1String("set"))) {
        if (!root.value(QLatin1String("set")).isObject())
            return {std::nullopt, QStringLiteral("scenario %1: \"set\" is not an object").arg(name)};
        s.set = root.value(QLatin1String("set")).toObject();
    }
    const QJsonValue steps = root.value(QLatin1String("steps"));
    // Leaving the steps out is allowed and gives none, since toArray of an undefined value is
    // empty; an explicit null is refused.
    if (!steps.isUndefined() && !steps.isArray())
        return {std::nullopt, QStringLiteral("scenario %1: \"steps\" is not an array").arg(name)};
    int index = 0;
    for (const QJsonValue& v : steps.toArray()) {
        // Messages count the steps from 1.
        ++index;
        const QString where = QStringLiteral("scenario %1, step %2").arg(name).arg(index);
        const QJsonObject o = v.toObject();
        // A value that is no object converts to an empty one. The size check also makes o.begin()
        // below valid to read.
        if (!v.isObject() || o.size() != 1)
            return {std::nullopt, where + QStringLiteral(": a step is an object with one member")};
        const QString kind = o.begin().key();
        const QJsonValue arg = o.begin().value();
        // Press only fills the field for now; each accepted kind sets its own below.
        Scenario::Step step{Scenario::Step::Kind::Press};
        const auto wholeNumber = [&](int low, int high) {
            // toInt gives 0 for a fraction or a number outside int, so 2.5 is compared with 0 and
            // refused, while 3.0 passes as 3.
            if (!arg.isDouble() || arg.toDouble() != static_cast<double>(arg.toInt()) || arg.toInt() < low ||
                arg.toInt() > high)
                return false;
            step.number = arg.toInt();
            return true;
        };
        bool ok = true;
        if (kind == QLatin1String("press")) {
            step.kind = Scenario::Step::Kind::Press;
            ok = wholeNumber(1, 11);
        } else if (kind == QLatin1String("smsmail")) {
            step.kind = Scenario::Step::Kind::SMSMail;
            ok = wholeNumber(1, 4);
        } else if (kind == QLatin1String("set")) {
            step.kind = Scenario::Step::Kind::Set;
            ok = arg.isObject();
            step.variables = arg.toObject();
        } else if (kind == QLatin1String("tick")) {
            step.kind = Scenario::Step::Kind::Tick;
            step.text = arg.toString();
            // A value that is not a string becomes empty and fails here; the names are compared
            // with their case.
            ok = step.text == QLatin1String("TimerWeiterSchalt") || step.text == QLatin1String("WartenTimer");
        } else if (kind == QLatin1String("waitVideo")) {
            step.kind = Scenario::Step::Kind::WaitVideo;
            ok = wholeNumber(0, 600000);
        } else if (kind == QLatin1String("waitVideoPicture")) {
            step.kind = Scenario::Step::Kind::WaitVideoPicture;
            ok = wholeNumber(0, 600000);
        } else if (kind == QLatin1String("waitMs")) {
            step.kind = Scenario::Step::Kind::WaitMs;
            ok = wholeNumber(0, 600000);
        } else if (kind == QLatin1String("screenshot")) {
            step.kind = Scenario::Step::Kind::Screenshot;
            step.text = arg.toString();
            ok = !step.text.isEmpty();
        } else {
            return {std::nullopt, where + QStringLiteral(": unknown step \"%1\"").arg(kind)};
        }
        // Checked once for all kinds and before push_back, so a refused value never reaches the
        // steps.
        if (!ok)
            return {std::nullopt, where + QStringLiteral(": bad value for \"%1\"").arg(kind)};
        s.steps.push_back(step);
    }
    return {s, QString()};
}

}  // namespace tavro::panel
