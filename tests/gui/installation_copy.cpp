// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "installation_copy.h"

#include "tests/support/test_helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tavro::testing {

// Fills a temporary folder with the example installation when constructed; write() then adds or
// replaces files there, so a test's changes stay in its own copy.
InstallationCopy::InstallationCopy() { copyTree(QStringLiteral(TAVRO_EXAMPLE), dir.path()); }

bool InstallationCopy::write(const QString& relative, const QByteArray& bytes) const
{
    QDir().mkpath(QFileInfo(path(relative)).path());
    QFile f(path(relative));
    // A short write counts as a failure too.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

}  // namespace tavro::testing
