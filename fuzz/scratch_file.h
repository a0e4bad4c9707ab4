// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace tavro::fuzz {

// A folder of this fuzzing process for the files an input is written to: in memory where the
// machine has a memory file system, removed when the process ends.
inline const QString& scratchFolder()
{
    static const QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                       ? QStringLiteral("/dev/shm/tavro-fuzz-XXXXXX")
                                       : QDir::tempPath() + QStringLiteral("/tavro-fuzz-XXXXXX"));
    static const QString path = dir.path();
    return path;
}

// Writes the input to a file of the scratch folder and returns its path.
inline QString scratchFile(const QString& name, const std::uint8_t* data, std::size_t size)
{
    const QString path = scratchFolder() + u'/' + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    return path;
}

inline QString utf8(const std::uint8_t* data, std::size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

}  // namespace tavro::fuzz
