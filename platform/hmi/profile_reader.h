#pragma once

#include "src/shared/os_services.h"

namespace tavro::hmi {

// A profile reader with the habits of the Windows one that INI files from the panels rely on:
// section and key names match without regard to case and surrounding blanks; the value is
// split at the first "=" and loses the blanks around it, and one pair of matching quotes; the
// first matching key of the first matching section wins; a missing file, section or key gives
// the default without its trailing blanks (so a default of blanks only gives the empty text).
class IniProfileReader : public ProfileReader {
public:
    int read(const QString& section, const QString& key, const QString& defaultValue, QString& out, int bufferSize,
             const QString& path, const QString& folder) override;
};

}  // namespace tavro::hmi
