#pragma once

#include <QString>

#include <array>
#include <cstdint>

namespace tavro {

class Module;

// The INI file reader: a line buffer of its own (OpenIni, the lookups, CloseIni) and a direct
// read through the platform's profile reader (LoadIniBoolean). It never writes a file.
class MService {
public:
    explicit MService(Module& module) : module_(module) {}

    // The one procedure that lets a failure out: reading the lines runs without a guard of its
    // own, so a read error or a file of more than 5000 lines reaches the caller's guard.
    bool OpenIni(const QString& Dateiname, bool ResolveName, bool ShowMessage);
    void CloseIni() noexcept;
    QString FindeIniEintrag(const QString& Section, const QString& Entry, bool ShowMessage) noexcept;
    QString InputIniString(const QString& Section, const QString& Entry, bool ShowMessage) noexcept;
    bool InputIniBoolean(const QString& Section, const QString& Entry, bool ShowMessage) noexcept;
    bool LoadIniBoolean(const QString& Section, const QString& Entry, const QString& Dateiname, bool ResolveName,
                        bool ShowMessage) noexcept;

    // Lines from index 1 up; index 0 is never used. OpenIni does not clear the buffer: lines of
    // an earlier, longer file stay above IniZeilenAnzahl, and every search stops there.
    std::array<QString, 5001> IniZeilen;
    std::int16_t IniZeilenAnzahl = 0;
    bool IniGeladen = false;
    QString IniDatei;

private:
    Module& module_;
};

// Decodes a settings file: valid UTF-8 (with or without a byte order mark) as UTF-8, anything
// else as Windows-1252, the code page of the panels the files come from.
QString decodeSettingsText(const QByteArray& bytes);

}  // namespace tavro
