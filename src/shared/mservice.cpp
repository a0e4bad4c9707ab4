// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "src/shared/mservice.h"

#include "src/shared/file_failure.h"
#include "src/shared/module.h"
#include "src/shared/procedure.h"
#include "src/shared/settings_text.h"

namespace tavro {

bool MService::OpenIni(const QString& Dateiname, NameResolution ResolveName, NotFoundMessage ShowMessage)
{
    Procedure p(module_.global, lcShared, QStringLiteral("OpenIni"));
    bool result = false;
    IniZeilenAnzahl = 0;
    p([&] {
        IniDatei = ResolveName == NameResolution::InInstallation ? module_.application().path(Dateiname) : Dateiname;
    });
    if (!IniGeladen) {
        // A file of the installation is read from the installation only, after symbolic links.
        QString folder;
        if (ResolveName == NameResolution::InInstallation)
            p([&] { folder = module_.installationFolder(); });
        OutsideFile file(IniDatei, FileKind::IniFile, folder);
        const bool confined = ResolveName == NameResolution::AsGiven || !folder.isEmpty();
        if (!confined || (!file.isOpen() && file.problem() != FileProblem::TooLarge)) {
            // A FIFO, a device or a link out of the installation is no INI file: it counts as
            // not found, and unlike a missing file it is a fault of the installation, reported.
            if (file.problem() == FileProblem::NotRegularFile || file.problem() == FileProblem::OutsideFolder)
                p([&] { throw fileFailure(file, QStringLiteral("Tavro.Files")); });
            if (ShowMessage == NotFoundMessage::Shown)
                p([&] { module_.showMessage(lcShared, QStringLiteral("File '%1' not found").arg(IniDatei)); });
            IniGeladen = true;
            return false;
        }
        // Unguarded: a failure here (a file too large to hold, a read error, a line beyond the
        // buffer) leaves OpenIni with the buffer free and the count 0; the file closes with
        // `file`.
        const QByteArray bytes = file.readAll();
        if (!file.isOpen())
            throw fileFailure(file, QStringLiteral("Tavro.Files"));
        const QString text = decodeSettingsText(bytes);
        std::int16_t count = 0;
        qsizetype start = 0;
        // A line ends at CR or CR LF; a lone LF is part of the line. A file without any CR was
        // written with Unix line ends: its lines end at LF. A last line without a terminator
        // counts; a terminator at the very end starts no further line.
        const QChar terminator = text.contains(u'\r') ? u'\r' : u'\n';
        while (start < text.size()) {
            qsizetype end = text.indexOf(terminator, start);
            const qsizetype next =
                end < 0 ? text.size()
                        : (end + 1 < text.size() && terminator == u'\r' && text[end + 1] == u'\n' ? end + 2 : end + 1);
            if (end < 0)
                end = text.size();
            if (count >= 5000)
                throw Failure(SubscriptOutOfRange,
                              QStringLiteral("Subscript out of range: %1 has more than 5000 lines").arg(IniDatei));
            IniZeilen[++count] = text.mid(start, end - start);
            start = next;
        }
        IniZeilenAnzahl = count;
        result = true;
    }
    IniGeladen = true;
    return result;
}

void MService::CloseIni() noexcept { IniGeladen = false; }

QString MService::FindeIniEintrag(const QString& Section, const QString& Entry, NotFoundMessage ShowMessage) noexcept
{
    Procedure p(module_.global, lcShared, QStringLiteral("FindeIniEintrag"));
    QString result;
    bool found = false;
    p([&] {
        const QString header = (QStringLiteral("[") + Section + QStringLiteral("]")).toUpper();
        const QString prefix = (Entry + QStringLiteral("=")).toUpper();
        int i = 1;
        while (i <= IniZeilenAnzahl && IniZeilen[i].toUpper() != header)
            ++i;
        for (++i; i <= IniZeilenAnzahl && !IniZeilen[i].startsWith(u'['); ++i) {
            if (IniZeilen[i].left(prefix.size()).toUpper() == prefix) {
                result = IniZeilen[i].mid(prefix.size());
                found = true;
                return;
            }
        }
    });
    if (!found && ShowMessage == NotFoundMessage::Shown)
        p([&] {
            module_.showMessage(
                lcShared,
                QStringLiteral("Section [%1] or Entry '%2' in file '%3' not found").arg(Section, Entry, IniDatei));
        });
    return result;
}

QString MService::InputIniString(const QString& Section, const QString& Entry, NotFoundMessage ShowMessage) noexcept
{
    return FindeIniEintrag(Section, Entry, ShowMessage);
}

bool MService::InputIniBoolean(const QString& Section, const QString& Entry, NotFoundMessage ShowMessage) noexcept
{
    return FindeIniEintrag(Section, Entry, ShowMessage).toUpper() == QLatin1String("TRUE");
}

bool MService::LoadIniBoolean(const QString& Section, const QString& Entry, const QString& Dateiname,
                              NameResolution ResolveName, NotFoundMessage ShowMessage) noexcept
{
    Procedure p(module_.global, lcShared, QStringLiteral("LoadIniBoolean"));
    QString path = Dateiname;
    QString folder;
    if (ResolveName == NameResolution::InInstallation) {
        p([&] { path = module_.application().path(Dateiname); });
        p([&] { folder = module_.installationFolder(); });
    }
    QString value;
    p([&] {
        QString buffer;
        const int copied = module_.profiles().read(Section, Entry, QString(255, u' '), buffer, 255, path, folder);
        value = buffer.left(copied);
    });
    value = value.toUpper();
    if (value != QLatin1String("TRUE") && value != QLatin1String("FALSE") && ShowMessage == NotFoundMessage::Shown)
        p([&] {
            module_.showMessage(
                lcShared,
                QStringLiteral("File '%1' or Section [%2] or Entry '%3' not found").arg(Dateiname, Section, Entry));
        });
    return value == QLatin1String("TRUE");
}

}  // namespace tavro
