// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "src/shared/file_failure.h"

namespace tavro {

// Turns the reader's refusal of an outside file into a Failure, and reads whole files with that
// refusal thrown. readOutsideFile hands its OutsideFile to fileFailure, which takes the number
// from problem() and the text from why().
Failure fileFailure(const OutsideFile& file, const QString& source, LogArea area)
{
    const auto number = [&] {
        switch (file.problem()) {
        case FileProblem::None:
        case FileProblem::Missing:
        case FileProblem::CannotOpen: return FileNotFound;
        case FileProblem::NotRegularFile: return PathFileAccessError;
        case FileProblem::OutsideFolder: return PathNotFound;
        case FileProblem::TooLarge: return OutOfMemory;
        case FileProblem::CannotRead: return DeviceIoError;
        }
        // Reached only by a value that matches no case above; such a value gets the same number as
        // a missing file.
        return FileNotFound;
    };
    return Failure(number(), file.why(), source, area);
}

QByteArray readOutsideFile(const QString& path, FileKind kind, const QString& folder, const QString& source,
                           LogArea area)
{
    OutsideFile file(path, kind, folder);
    QByteArray bytes = file.readAll();
    // Asked after readAll, so the bytes go out only if the file still counts as open then. Their
    // count plays no part: empty bytes alone are not a failure.
    if (!file.isOpen())
        throw fileFailure(file, source, area);
    return bytes;
}

}  // namespace tavro
