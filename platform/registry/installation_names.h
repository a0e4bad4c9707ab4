#pragma once

#include <QString>

#include <optional>

namespace tavro::registry {

// The file a name of the HMI installation in root stands for. Names come from Windows panels:
// "\" or "/", any letter case; a level that does not exist exactly is matched without regard to
// case, and a name that does not exist is answered all the same (the caller checks it). An
// empty level (two separators in a row) stays in the path, where the file system reads the two
// separators as one: with no language name, "Alarms//7.htm" finds "Alarms/7.htm", as on the
// panel's own platform. Nothing resolves outside the folder: a name that is absolute, names a
// drive, holds a control character or leaves with ".." is null, with *why ("is absolute",
// "names a drive", "holds a control character", "leaves the installation").
std::optional<QString> resolveInstallationName(const QString& root, const QString& relativeName, QString* why);

}  // namespace tavro::registry
