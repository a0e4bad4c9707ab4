// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "src/shared/failure.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <vector>

namespace tavro::hmi {

// Reads a configuration file as a JSON object. The file is outside input: anything but a
// regular file (a folder, a FIFO, a device) is refused without waiting on it, and so is a file
// larger than a configuration has any reason to be. Throws a Failure naming the file.
QJsonObject readConfigurationFile(const QString& file);

// One object of a JSON configuration file, with the file and the path of keys that lead to it,
// so that a wrong entry is named where it stands: `notify.json: "retry.first" must be a number`.
// An absent key takes the getter's default; a key that is there must have the getter's type.
class JsonConfiguration {
public:
    // The whole file, as readConfigurationFile reads it.
    static JsonConfiguration read(const QString& file);
    // An object taken from the file; path is where it stands in it ("broker"), empty for the
    // file's own object.
    JsonConfiguration(QJsonObject object, QString file, QString path = QString());

    const QJsonObject& json() const { return object_; }
    QStringList keys() const { return object_.keys(); }

    // Null counts as absent: the empty text.
    QString text(const QString& key) const;
    double number(const QString& key, double fallback) const;
    // From low to high, both included.
    int wholeNumber(const QString& key, int fallback, int low, int high) const;
    bool boolean(const QString& key, bool fallback) const;
    // Absent: none; each item a text that is not empty.
    QStringList texts(const QString& key) const;
    // Absent: an empty object, standing at its key's path all the same.
    JsonConfiguration object(const QString& key) const;
    // Absent: none; each item an object, standing at "PATH.KEY.N" (N counted from 1).
    std::vector<JsonConfiguration> objects(const QString& key) const;

    // `FILE: "PATH.KEY" WHAT`, for what is wrong with an entry of this object.
    Failure failure(const QString& key, const QString& what) const;
    // `FILE: "PATH" WHAT`, for what is wrong with this object as a whole (`FILE: WHAT` for the
    // file's own object).
    Failure failure(const QString& what) const;

private:
    QString pathOf(const QString& key) const;

    QJsonObject object_;
    QString file_;
    QString path_;
};

}  // namespace tavro::hmi
