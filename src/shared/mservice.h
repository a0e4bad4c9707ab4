// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QString>

#include <array>
#include <cstdint>

namespace tavro {

class Module;

// How a reader procedure takes a file name: as given, or relative to the HMI installation.
enum class NameResolution : bool { AsGiven = false, InInstallation = true };
// Whether a file, section or entry that is not found is told to the operator in a message box.
enum class NotFoundMessage : bool { Silent = false, Shown = true };

// The INI file reader: a line buffer of its own (OpenIni, the lookups, CloseIni) and a direct
// read through the platform's profile reader (LoadIniBoolean). It never writes a file.
class MService {
public:
    explicit MService(Module& module) : module_(module) {}

    // The one procedure that lets a failure out: reading the lines runs without a guard of its
    // own, so a read error or a file of more than 5000 lines reaches the caller's guard.
    bool OpenIni(const QString& Dateiname, NameResolution ResolveName, NotFoundMessage ShowMessage);
    void CloseIni() noexcept;
    QString FindeIniEintrag(const QString& Section, const QString& Entry, NotFoundMessage ShowMessage) noexcept;
    QString InputIniString(const QString& Section, const QString& Entry, NotFoundMessage ShowMessage) noexcept;
    bool InputIniBoolean(const QString& Section, const QString& Entry, NotFoundMessage ShowMessage) noexcept;
    bool LoadIniBoolean(const QString& Section, const QString& Entry, const QString& Dateiname,
                        NameResolution ResolveName, NotFoundMessage ShowMessage) noexcept;

    // Lines from index 1 up; index 0 is never used. OpenIni does not clear the buffer: lines of
    // an earlier, longer file stay above IniZeilenAnzahl, and every search stops there.
    std::array<QString, 5001> IniZeilen;
    std::int16_t IniZeilenAnzahl = 0;
    bool IniGeladen = false;
    QString IniDatei;

private:
    Module& module_;
};

}  // namespace tavro
