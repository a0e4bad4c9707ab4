// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "src/shared/hmi_services.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace tavro::hmi {

// The HMI's process variables, in process. Names keep their spelling and match without regard
// to case. Seeded from a JSON object (name to number, text or boolean); the host and the HMI
// side read, write and watch it.
class VariableStore {
public:
    struct Write {
        QString name;
        Value value;
    };

    // Throws a Failure naming the file when it cannot be read or is not a JSON object. With a
    // folder, the file must lie in it after symbolic links.
    void loadJson(const QString& file, const QString& folder = QString());
    bool contains(const QString& name) const;
    // Every variable's name, as it was first spelled.
    QStringList names() const;
    Value read(const QString& name) const;  // unknown names fail
    void write(const QString& name, const Value& value);
    // Called after every write with the name as stored and the new value.
    void watch(std::function<void(const QString& name, const Value& value)> watcher);
    // Every write through the module's variable service, in order.
    const std::vector<Write>& controlWrites() const { return controlWrites_; }
    void recordControlWrite(const QString& name, const Value& value) { controlWrites_.push_back({name, value}); }
    // Every read through the module's variable service, in order, the unknown names too.
    const std::vector<QString>& controlReads() const { return controlReads_; }
    void recordControlRead(const QString& name) { controlReads_.push_back(name); }
    // A value as the JSON seed or a --set option gives it: a number, true/false, or text.
    static Value parse(const QString& text);

private:
    struct Entry {
        QString name;
        Value value;
    };
    QHash<QString, Entry> entries_;  // keyed by the lower-case name
    std::vector<std::function<void(const QString&, const Value&)>> watchers_;
    std::vector<Write> controlWrites_;
    std::vector<QString> controlReads_;
};

// The module's variable service over the store.
class StoreVariableService : public VariableService {
public:
    explicit StoreVariableService(VariableStore& store) : store_(store) {}
    Value read(const QString& name) override
    {
        store_.recordControlRead(name);
        return store_.read(name);
    }
    void write(const QString& name, const Value& value) override;

private:
    VariableStore& store_;
};

}  // namespace tavro::hmi
