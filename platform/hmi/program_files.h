// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QString>

namespace tavro::hmi {

// A file the programs ship with (the module, the example installation), where this program
// finds it: installed, at its place relative to the program's folder; else, for a program of
// the build tree, where the build has it.
QString shippedFile(const QString& relativeToProgram, const QString& inTheBuild);

// The example installation the programs open when no --root is given.
QString exampleInstallation();

}  // namespace tavro::hmi
