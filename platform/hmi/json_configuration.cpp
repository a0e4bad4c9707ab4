// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "platform/hmi/json_configuration.h"

#include "src/shared/file_failure.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace tavro::hmi {

namespace {

// Parses a configuration file into a JSON object and hands out typed entries from it. Each
// JsonConfiguration carries the file name and the dotted path of its object, and child objects
// extend that path, so a failure raised deep inside still names the full place. The getters share
// one pattern: look the key up, return the default when it is undefined, throw when the type is
// wrong, else convert.
const QString source = QStringLiteral("Tavro.Configuration");

}  // namespace

QJsonObject readConfigurationFile(const QString& file)
{
    const QByteArray bytes = readOutsideFile(file, FileKind::ConfigurationFile, QString(), source);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    // An array at the top level parses without an error, so the parse result alone is not enough
    // and isObject is checked too.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw Failure(
            TypeMismatch,
            QStringLiteral("not a JSON object: %1 (%2 at offset %3)").arg(file, error.errorString()).arg(error.offset),
            source);
    return doc.object();
}

JsonConfiguration JsonConfiguration::read(const QString& file) { return {readConfigurationFile(file), file}; }

JsonConfiguration::JsonConfiguration(QJsonObject object, QString file, QString path)
    : object_(std::move(object)), file_(std::move(file)), path_(std::move(path))
{
}

// At the root the key stands alone, as in "retry"; inside that object the key "first" gives
// "retry.first".
QString JsonConfiguration::pathOf(const QString& key) const { return path_.isEmpty() ? key : path_ + u'.' + key; }

Failure JsonConfiguration::failure(const QString& key, const QString& what) const
{
    return Failure(TypeMismatch, QStringLiteral("%1: \"%2\" %3").arg(file_, pathOf(key), what), source);
}

Failure JsonConfiguration::failure(const QString& what) const
{
    if (path_.isEmpty())
        return Failure(TypeMismatch, QStringLiteral("%1: %2").arg(file_, what), source);
    return Failure(TypeMismatch, QStringLiteral("%1: \"%2\" %3").arg(file_, path_, what), source);
}

QString JsonConfiguration::text(const QString& key) const
{
    const QJsonValue v = object_.value(key);
    // A missing key gives Undefined, which is a different type from an explicit null. Only this
    // getter takes null as absent; the others throw for it.
    if (v.isUndefined() || v.isNull())
        return QString();
    if (!v.isString())
        throw failure(key, QStringLiteral("must be a text"));
    return v.toString();
}

double JsonConfiguration::number(const QString& key, double fallback) const
{
    const QJsonValue v = object_.value(key);
    if (v.isUndefined())
        return fallback;
    if (!v.isDouble())
        throw failure(key, QStringLiteral("must be a number"));
    return v.toDouble();
}

int JsonConfiguration::wholeNumber(const QString& key, int fallback, int low, int high) const
{
    const QJsonValue v = object_.value(key);
    // The fallback is returned without the range check, so a caller can pass one outside low to
    // high to recognise an absent key.
    if (v.isUndefined())
        return fallback;
    const double d = v.toDouble(-1.0);
    // The range tests must come before the cast, because converting a double that int cannot hold
    // is undefined behaviour. A value of 2.5 within the range casts to 2, differs from it and is
    // refused.
    if (!v.isDouble() || d < low || d > high || d != static_cast<int>(d))
        throw failure(key, QStringLiteral("must be a whole number from %1 to %2").arg(low).arg(high));
    return static_cast<int>(d);
}

bool JsonConfiguration::boolean(const QString& key, bool fallback) const
{
    const QJsonValue v = object_.value(key);
    if (v.isUndefined())
        return fallback;
    if (!v.isBool())
        throw failure(key, QStringLiteral("must be true or false"));
    return v.toBool();
}

QStringList JsonConfiguration::texts(const QString& key) const
{
    const QJsonValue v = object_.value(key);
    if (v.isUndefined())
        return {};
    if (!v.isArray())
        throw failure(key, QStringLiteral("must be a list of texts"));
    QStringList out;
    for (const QJsonValue& item : v.toArray()) {
        // One wrong item fails the whole list: ["a", ""] throws instead of giving just "a".
        if (!item.isString() || item.toString().isEmpty())
            throw failure(key, QStringLiteral("must be a list of texts"));
        out << item.toString();
    }
    return out;
}

JsonConfiguration JsonConfiguration::object(const QString& key) const
{
    const QJsonValue v = object_.value(key);
    if (!v.isUndefined() && !v.isObject())
        throw failure(key, QStringLiteral("must be an object"));
    // An undefined value converts to an empty object, so the getters of an absent child return
    // their defaults and callers need no test for it.
    return {v.toObject(), file_, pathOf(key)};
}

std::vector<JsonConfiguration> JsonConfiguration::objects(const QString& key) const
{
    const QJsonValue v = object_.value(key);
    if (v.isUndefined())
        return {};
    const auto wrong = [&] { return failure(key, QStringLiteral("must be a list of objects")); };
    if (!v.isArray())
        throw wrong();
    std::vector<JsonConfiguration> out;
    const QJsonArray items = v.toArray();
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (!items[i].isObject())
            throw wrong();
        // For the key "servers" at the root, the first item gets the path "servers.1", and a wrong
        // "port" in it is reported as "servers.1.port".
        out.emplace_back(items[i].toObject(), file_, pathOf(key) + u'.' + QString::number(i + 1));
    }
    return out;
}

}  // namespace tavro::hmi
