// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "src/shared/os_services.h"

#include <QString>

#include <utility>
#include <vector>

namespace tavro::hmi {

// A profile reader with the habits of the Windows one that INI files from the panels rely on:
// section and key names match without regard to case and surrounding blanks; the value is
// split at the first "=" and loses the blanks around it, and one pair of matching quotes; the
// first matching key of the first matching section wins; a missing file, section or key gives
// the default without its trailing blanks (so a default of blanks only gives the empty text).
// One section of an INI file as the reader below takes it: the name and the entries in file
// order, each name and value without the blanks around it and the value without one pair of
// matching quotes. Lines before the first section belong to none.
struct ProfileSection {
    QString name;
    std::vector<std::pair<QString, QString>> entries;
};

// Every section of an INI file in file order (a name may come more than once); none for a
// missing file. Throws a Failure naming a file that is there but cannot be read as one.
std::vector<ProfileSection> readProfileSections(const QString& path, const QString& folder);

class IniProfileReader : public ProfileReader {
public:
    int read(const QString& section, const QString& key, const QString& defaultValue, QString& out, int bufferSize,
             const QString& path, const QString& folder) override;
};

}  // namespace tavro::hmi
