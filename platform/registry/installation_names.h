// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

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
//
// With listings, each folder is listed once and its names are looked up in that listing, for a
// reader that resolves many names of an installation nothing changes while it reads (a check).
class FolderListings;
std::optional<QString> resolveInstallationName(const QString& root, const QString& relativeName, QString* why,
                                               FolderListings* listings = nullptr);

// The names in each folder asked about, listed once; a path that is no folder lists nothing.
class FolderListings {
public:
    // The name in folder spelt as part, or else the first of the listing that differs from it
    // in letter case only; nothing when there is none.
    std::optional<QString> find(const QString& folder, const QString& part);

private:
    struct Listing {
        QStringList names;  // in the file system's listing order
        QHash<QString, QList<qsizetype>> byFolded;  // indexes of names by their case folding
    };
    QHash<QString, Listing> listed_;
};

}  // namespace tavro::registry
