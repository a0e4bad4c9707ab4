// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "platform/hmi/variable_store.h"

#include "platform/hmi/json_value.h"
#include "src/shared/file_failure.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

namespace tavro::hmi {

// Holds the process variables in a hash keyed by lower-case name, with the spelling to show kept
// beside each value. Loading fills the hash directly and tells no watcher, while write() stores
// the value and then calls the watchers in the order they were added. The service for the controls
// notes each access in the store's logs before passing it on.
void VariableStore::loadJson(const QString& file, const QString& folder)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(readOutsideFile(file, FileKind::VariablesFile, folder), &error);
    if (error.error != QJsonParseError::NoError)
        throw Failure(TypeMismatch, QStringLiteral("the variables file %1 is not JSON: %2 at offset %3")
                                        .arg(file, error.errorString())
                                        .arg(error.offset));
    if (!doc.isObject())
        throw Failure(TypeMismatch, QStringLiteral("the variables file must hold an object: %1").arg(file));
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::optional<Value> value = valueFromJson(it.value());
        if (!value)
            throw Failure(
                TypeMismatch,
                QStringLiteral("variable %1 in %2 is neither a number, a text nor a boolean").arg(it.key(), file));
        // Replaces a whole entry, spelling included, unlike write(). Entries stored before a bad
        // one stay when the load fails.
        entries_.insert(it.key().toLower(), {it.key(), *value});
    }
}

bool VariableStore::contains(const QString& name) const { return entries_.contains(name.toLower()); }

QStringList VariableStore::names() const
{
    QStringList names;
    for (const Entry& e : entries_)
        names << e.name;
    // The hash has no order of its own; the sort is case-sensitive, so "Zeta" comes before
    // "alpha".
    names.sort();
    return names;
}

Value VariableStore::read(const QString& name) const
{
    const auto it = entries_.constFind(name.toLower());
    if (it == entries_.constEnd())
        throw Failure(ItemNotFound, QStringLiteral("unknown process variable: %1").arg(name),
                      QStringLiteral("Tavro.VariableStore"), lcHmi);
    return it->value;
}

void VariableStore::write(const QString& name, const Value& value)
{
    auto it = entries_.find(name.toLower());
    // An unknown name is created here, whereas read() fails on it. After "Level", a write to
    // "LEVEL" changes the value and watchers still hear "Level".
    if (it == entries_.end())
        it = entries_.insert(name.toLower(), {name, value});
    else
        it->value = value;
    // A copy, because a watcher that writes a new variable can make the hash move its entries.
    const QString stored = it->name;
    for (const auto& w : watchers_)
        w(stored, value);
}

void VariableStore::watch(std::function<void(const QString&, const Value&)> watcher)
{
    watchers_.push_back(std::move(watcher));
}

Value VariableStore::parse(const QString& text)
{
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return Value(true);
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return Value(false);
    bool ok = false;
    // Integers are tried before doubles: "42" stays an integer, "4.5" becomes a double, and so
    // does a whole number too large for long long.
    const long long i = text.toLongLong(&ok);
    if (ok)
        return Value(i);
    const double d = QLocale::c().toDouble(text, &ok);
    if (ok)
        return Value(d);
    return Value(text);
}

void StoreVariableService::write(const QString& name, const Value& value)
{
    // Recorded first, so a watcher called by this write already finds it in controlWrites().
    store_.recordControlWrite(name, value);
    store_.write(name, value);
}

}  // namespace tavro::hmi
