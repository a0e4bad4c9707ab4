// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "src/shared/failure.h"
#include "src/shared/outside_file.h"

namespace tavro {

// The failure for a file the reader refused, with the reader's sentence and the number a user
// of the original runtime knows for it: 53 a file that is not there or cannot be opened, 75
// anything but a regular file, 76 a file that leads outside its folder, 7 a file too large to
// hold, 57 a read that failed.
Failure fileFailure(const OutsideFile& file, const QString& source = QStringLiteral("Tavro"), LogArea area = nullptr);

// A whole file of outside input, read through OutsideFile; throws fileFailure when refused.
QByteArray readOutsideFile(const QString& path, FileKind kind, const QString& folder = QString(),
                           const QString& source = QStringLiteral("Tavro"), LogArea area = nullptr);

}  // namespace tavro
