// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "platform/hmi/program_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tavro::hmi {

// Locates shipped files from the running binary's own folder, found through Linux's /proc/self/exe
// and so independent of the working directory, and otherwise returns the build tree's path without
// checking that it exists.
QString shippedFile(const QString& relativeToProgram, const QString& inTheBuild)
{
    const QFileInfo program(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")));
    const QFileInfo installed(program.dir().filePath(relativeToProgram));
    if (installed.exists())
        return installed.canonicalFilePath();
    return inTheBuild;
}

QString exampleInstallation()
{
    return shippedFile(QStringLiteral(TAVRO_INSTALLED_EXAMPLE), QStringLiteral(TAVRO_BUILT_EXAMPLE));
}

}  // namespace tavro::hmi
