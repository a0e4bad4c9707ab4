// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "src/shared/failure.h"
#include "src/help/help.h"
#include "src/help/topic_query.h"
#include "src/shared/installation_database.h"
#include "src/shared/procedure.h"

namespace tavro {

void Help::findTopicFiles(Procedure& p)
{
    HelpState& s = state_;
    const QString number = QString::number(s.Fehlernummer);
    const QString folder = QStringLiteral("Program\\Help\\") + s.MaschinenBezeichnung + u'\\' + s.FehlerartName + u'\\';

    // A file counts when the file system lists a normal file under its full path. A failing
    // query counts as found: the view that opens it reports its own failure.
    const auto found = [&](const QString& relative, QString& target) {
        QString full;
        p([&] { full = global_.HoleDateiNamenOhneFehler(relative); });
        if (p.test([&] { return module_.files().isNormalFile(full); }))
            target = full;
    };

    // Each extension found replaces the one before: the last in the list wins.
    s.HTMLDatei.clear();
    for (const char* ext : {".htm", ".html", ".xml", ".xsl"})
        found(folder + s.SprachName + u'\\' + number + QLatin1String(ext), s.HTMLDatei);
    if (!s.HTMLDatei.isEmpty())
        s.HTMLVorhanden = true;

    s.VideoDatei.clear();
    found(folder + QStringLiteral("Video\\") + number + QStringLiteral(".mpg"), s.VideoDatei);
    if (!s.VideoDatei.isEmpty())
        s.VideoVorhanden = true;

    s.BildDatei.clear();
    for (const char* ext : {".bmp", ".gif", ".jpg"})
        found(folder + QStringLiteral("Picture\\") + number + QLatin1String(ext), s.BildDatei);
    if (!s.BildDatei.isEmpty())
        s.BildVorhanden = true;
}

void Help::openTopicRecord(Procedure& p)
{
    HelpState& s = state_;
    const QString kind = s.Fehlerart == 2 ? QStringLiteral("Warning") : QStringLiteral("Alarm");
    const QString number = QString::number(s.Fehlernummer);
    Workspace* workspace = nullptr;
    const auto database = [&]() -> Database& {
        if (!s.Datenbank)
            throw objectNotSet(QStringLiteral("Datenbank"));
        return *s.Datenbank;
    };
    p([&] { workspace = &module_.databaseEngine().defaultWorkspace(); });
    const auto open = [&] {
        if (!workspace)
            throw objectNotSet(QStringLiteral("the database engine"));
        const QString name = QStringLiteral("program\\HelpText.mdb");
        s.Datenbank = openInstallationDatabase(*workspace, global_.HoleDateiNamen(name), name);
    };
    p(open);
    p([&] { s.Datensatz = database().OpenRecordset(QStringLiteral("AlarmDefinition")); });
    p(open);
    p([&] { s.Datensatz = database().OpenRecordset(kind + QStringLiteral("Definition")); });

    // The designation is compared as text when the column is text, else as a number.
    bool textColumn = false;
    if (p.test([&] { return recordset().fieldType(QStringLiteral("MachineType")) == dbText; }))
        textColumn = true;

    bool searched = false;
    p([&] {
        const Value designation =
            textColumn ? Value(s.MaschinenBezeichnung) : Value(Value(s.MaschinenBezeichnung).toDouble());
        s.Datensatz =
            database().OpenRecordset(topicQuery(kind), {designation, Value(languageSelector().currentLanguage())});
        recordset().FindFirst(u'[' + kind + QStringLiteral("No]=") + number);
        searched = true;
    });
    // A search that failed, or a query that could not be opened (the definition table would
    // still be open, on another machine's record), leaves the topic without a record, as if
    // nothing had matched: a wrong text is worse than none. The failure was reported once.
    if (!searched)
        s.Datensatz.reset();
}

}  // namespace tavro
