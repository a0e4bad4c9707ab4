// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace tavro::testing {

// A copy of the example installation that a test may change, removed with it.
struct InstallationCopy {
    QTemporaryDir dir;
    InstallationCopy();
    QString path(const QString& relative) const { return dir.filePath(relative); }
    // Writes a file of the copy, making its folders; false when it cannot be written.
    bool write(const QString& relative, const QByteArray& bytes) const;
};

}  // namespace tavro::testing
