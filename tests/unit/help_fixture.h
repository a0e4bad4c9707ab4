// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "src/packaging/control_assembly.h"
#include "platform/db/file_database_engine.h"
#include "platform/hmi/installation.h"
#include "platform/hmi/project_texts.h"
#include "tests/support/memory_database.h"
#include "tests/support/recording_controls.h"
#include "tests/support/recording_database.h"
#include "tests/support/test_helpers.h"
#include "test_module.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <map>
#include <memory>

namespace tavro::testing {

// A help text of n short lines "l1" to "ln", separated by CR LF.
inline QString numberedLines(int n)
{
    // The separator stands only between lines, so n is the exact line count: 3 gives l1, l2 and l3
    // with two CR LF pairs, and 0 gives an empty text.
    QStringList l;
    for (int i = 1; i <= n; ++i)
        l << QStringLiteral("l%1").arg(i);
    return l.join(QStringLiteral("\r\n"));
}

// One help topic of the fixture's help-text database.
struct Topic {
    int number;  // AlarmNo or WarningNo
    QString machine = QStringLiteral("M1");
    int language = 1033;
    QString function;  // the help text
    QString cpu, sensor, device, result, rejects, cam;
};

// Where the fixture's databases live: SQLite files read by the file engine, or tables of the
// in-memory engine (for sweeps that run a control's life many times).
enum class Databases { Files, Memory };

// A Help control over recording fakes, in a temporary installation with a language
// database, the project's INI file, the library's INI file and a help-text database. Tests
// change the seeds, then call create().
struct HelpFixture {
    // Stays the first member: log, kit and installation are initialised from it, and members are
    // initialised in the order of their declaration.
    TestModule tm;
    CallLog& log = tm.env.log;
    RecordingKit kit{tm.env.log};
    // Matches the default variables set in the constructor: fault code 7 on machine M1.
    std::vector<Topic> alarms{Topic{7, QStringLiteral("M1"), 1033, QStringLiteral("Check the oil level.")}};
    std::vector<Topic> warnings;
    QByteArray programIni = "[Project]\r\nVWStudio=TRUE\r\nSMSMail=TRUE\r\n";
    // The machine's section switches keys on and the Footer section names their pictures. A test
    // that replaces this text has to give both parts for each key it wants with a picture.
    QByteArray libraryIni = "[Machine1]\r\nF7=TRUE\r\nF8=TRUE\r\nF9=TRUE\r\n[Footer]\r\nF7=Tavro\\F7.gif\r\nF8="
                            "Tavro\\F8.gif\r\nF9=Tavro\\F9.gif\r\n";
    QString languages = QStringLiteral("(1031, 'Deutsch'), (1033, 'English')");
    QString extraSql;  // run on the help-text database after the topics
    QString languagesExtraSql;  // run on the language database after its rows
    hmi::Installation installation{tm.root};
    Databases databases;
    // Shared by every memory engine that engine() hands out, so tables written through the fixture
    // are seen by all of them.
    std::shared_ptr<std::map<QString, MemoryDatabaseFile>> memoryFiles =
        std::make_shared<std::map<QString, MemoryDatabaseFile>>();
    // Its initialiser calls engine(), which reads databases and memoryFiles, so it has to stay
    // declared after both.
    std::unique_ptr<DatabaseEngine> projectEngine = recordingDatabaseEngine(log, engine());
    // Declared last and therefore destroyed first, while the module and the kit it was built on
    // still exist.
    std::unique_ptr<HelpControl> control;

    explicit HelpFixture(Databases where = Databases::Files, const QString& sharedRoot = {})
        : tm(sharedRoot), databases(where)
    {
        auto& e = tm.env;
        e.setVariable(QStringLiteral("Ch-1.param_client<.hinter_hilfe>"), Value(false));
        e.setVariable(QStringLiteral("parameter<.aufloesung>"), Value(1280));
        e.setVariable(QStringLiteral("Ch-1.param_client<.arabisch>"), Value(false));
        // The next values belong together: machine 1 is named M1 and has alarm 7, while the help
        // machine 2, used for material changes, is named M2.
        e.setVariable(QStringLiteral("Ch-1.intern<.aktuelle_maschine>"), Value(1));
        e.setVariable(QStringLiteral("Ch-1.intern<.hilfe_fehler>"), Value(7));
        e.setVariable(QStringLiteral("parameter<.maschinenbez_1>"), Value(QStringLiteral("M1")));
        e.setVariable(QStringLiteral("parameter<.maschinenbez_2>"), Value(QStringLiteral("M2")));
        e.setVariable(QStringLiteral("Ch-1.param_client<.hilfemaschine>"), Value(2));
        // With both step variables at 0 the step check leaves keys 7 and 8 off in the short-text
        // view until a test raises a value.
        e.setVariable(QStringLiteral("Ch1.T_zyk_linie<.mw_schritt_am>"), Value(0));
        e.setVariable(QStringLiteral("Ch1.T_weiterschalt<.ws_schritt_am>"), Value(0));
        e.setVariable(QStringLiteral("Ch-1.M1_T_sms<.mM1_sms>"), Value(QString()));
        // Each call makes a new text reader, but all of them refer to the one projectEngine. The
        // lambdas capture this, so the fixture must stay at its address once it is built.
        e.projectTexts = [this] {
            return std::make_unique<hmi::DatabaseProjectTexts>(
                *projectEngine, [this](const QString& p) { return hmi::projectFileInInstallation(installation, p); });
        };
        // Unlike the project texts, every request gets an engine of its own. Its calls still go
        // into the common log, which lets tests search for db.open entries.
        e.databaseEngine = [this] { return recordingDatabaseEngine(log, engine()); };
    }

    // Returns a new engine that the caller owns. File engines find their data on disk, memory
    // engines through the shared map.
    std::unique_ptr<DatabaseEngine> engine()
    {
        if (databases == Databases::Memory)
            return std::make_unique<MemoryDatabaseEngine>(memoryFiles);
        return std::make_unique<db::FileDatabaseEngine>();
    }

    void setFault(int code) { tm.env.setVariable(QStringLiteral("Ch-1.intern<.hilfe_fehler>"), Value(code)); }
    void setResolution(int width) { tm.env.setVariable(QStringLiteral("parameter<.aufloesung>"), Value(width)); }
    void setVariable(const char* name, const Value& v) { tm.env.setVariable(QLatin1String(name), v); }

    // An SQLite file of the installation, a normal file for the file query.
    void writeSqlite(const QString& relative, const QString& sql)
    {
        // The file is first created empty, which SQLite accepts as an empty database, and the
        // statements then fill it.
        writeSqliteFile(tm.writeFile(relative, QByteArray()), sql);
    }

    // Doubles single quotes as SQL requires: M'1 becomes 'M''1'. Double quotes need no change
    // inside a single-quoted literal.
    static QString quoted(const QString& s) { return u'\'' + QString(s).replace(u'\'', QStringLiteral("''")) + u'\''; }

    void writeTopics(const char* kind, const std::vector<Topic>& topics, QString& sql)
    {
        const QString k = QLatin1String(kind);
        // The single argument replaces each %1, so the kind Alarm gives the tables AlarmDefinition
        // and AlarmText with the columns AlarmID, AlarmNo and Alarm_ID.
        sql += QStringLiteral(
                   "CREATE TABLE %1Definition (%1ID INTEGER, %1No INTEGER, MachineType TEXT, CPU TEXT, Sensor TEXT, "
                   "Device TEXT, Result TEXT, Rejects TEXT, Cam TEXT);"
                   "CREATE TABLE %1Text (%1_ID INTEGER, Language INTEGER, function MEMO);")
                   .arg(k);
        // The running id joins a definition row to its text row. Each topic gets a pair of its
        // own, so one number in two languages makes two definitions.
        int id = 1;
        for (const Topic& t : topics) {
            const QStringList values{QString::number(id), QString::number(t.number), quoted(t.machine),
                                     quoted(t.cpu),       quoted(t.sensor),          quoted(t.device),
                                     quoted(t.result),    quoted(t.rejects),         quoted(t.cam)};
            // Both markers are replaced in one pass, so a percent sign followed by a digit in a
            // topic's values is not taken for a marker.
            sql += QStringLiteral("INSERT INTO %1Definition VALUES (%2);").arg(k, values.join(QStringLiteral(", ")));
            // The help text is put in last because chained arg calls scan the result again; a
            // marker-like sequence in it would otherwise swallow a later argument.
            sql += QStringLiteral("INSERT INTO %1Text VALUES (%2, %3, %4);")
                       .arg(k)
                       .arg(id)
                       .arg(t.language)
                       .arg(quoted(t.function));
            ++id;
        }
    }

    // The same databases as tables in memory; their files exist, empty, for the file query.
    MemoryDatabaseFile& memoryDatabase(const QString& relative)
    {
        // The index operator adds the database on first use and later returns the same one.
        // References into a std::map stay valid when further databases are added.
        return (*memoryFiles)[memoryDatabaseKey(tm.writeFile(relative, QByteArray()))];
    }

    // Has to keep the same tables, columns and ids as writeTopics, so that a test behaves alike
    // with either kind of database.
    void writeMemoryTopics(const char* kind, const std::vector<Topic>& topics, MemoryDatabaseFile& file)
    {
        const QString k = QLatin1String(kind);
        MemoryTable& definition = file.table(k + QStringLiteral("Definition"));
        definition.columns = {{k + QStringLiteral("ID"), dbLong},      {k + QStringLiteral("No"), dbLong},
                              {QStringLiteral("MachineType"), dbText}, {QStringLiteral("CPU"), dbText},
                              {QStringLiteral("Sensor"), dbText},      {QStringLiteral("Device"), dbText},
                              {QStringLiteral("Result"), dbText},      {QStringLiteral("Rejects"), dbText},
                              {QStringLiteral("Cam"), dbText}};
        MemoryTable& text = file.table(k + QStringLiteral("Text"));
        text.columns = {{k + QStringLiteral("_ID"), dbLong},
                        {QStringLiteral("Language"), dbLong},
                        {QStringLiteral("function"), dbMemo}};
        long long id = 1;
        for (const Topic& t : topics) {
            definition.rows.push_back({Value(id), Value(t.number), Value(t.machine), Value(t.cpu), Value(t.sensor),
                                       Value(t.device), Value(t.result), Value(t.rejects), Value(t.cam)});
            text.rows.push_back({Value(id), Value(t.language), Value(t.function)});
            ++id;
        }
    }

    void writeMemoryDatabases()
    {
        // The memory engine is filled with rows and not with statements. ADD_FAILURE marks the
        // test as failed but lets it run on.
        if (!extraSql.isEmpty() || !languagesExtraSql.isEmpty())
            ADD_FAILURE() << "extra SQL needs the file databases";
        MemoryTable& lookup =
            memoryDatabase(QStringLiteral("program/Tools/Languages.mdb")).table(QStringLiteral("LookupLanguages"));
        lookup.columns = {{QStringLiteral("Language"), dbLong}, {QStringLiteral("Name"), dbText}};
        // Reads the SQL value list back into rows: (1031, 'Deutsch') gives 1031 and Deutsch. A
        // name must not contain a quote, or its pair does not match and no row is added.
        static const QRegularExpression pair(QStringLiteral("\\(\\s*(\\d+)\\s*,\\s*'([^']*)'\\s*\\)"));
        for (auto it = pair.globalMatch(languages); it.hasNext();) {
            const auto m = it.next();
            lookup.rows.push_back({Value(m.captured(1).toInt()), Value(m.captured(2))});
        }
        MemoryDatabaseFile& help = memoryDatabase(QStringLiteral("program/HelpText.mdb"));
        writeMemoryTopics("Alarm", alarms, help);
        writeMemoryTopics("Warning", warnings, help);
        MemoryTable& texts = memoryDatabase(QStringLiteral("Program/Kestrano.vws")).table(QStringLiteral("Texts"));
        texts.columns = {{QStringLiteral("TextKey"), dbText},
                         {QStringLiteral("Language"), dbLong},
                         {QStringLiteral("Text"), dbText}};
        // The same row as in writeFileDatabases: the project text for the default alarm.
        texts.rows.push_back({Value("Alarms.M1.7"), Value(1033), Value("Oil level low")});
    }

    void writeFileDatabases()
    {
        writeSqlite(QStringLiteral("program/Tools/Languages.mdb"),
                    QStringLiteral("CREATE TABLE LookupLanguages (Language INTEGER, Name TEXT);"
                                   "INSERT INTO LookupLanguages VALUES %1;")
                            .arg(languages) +
                        languagesExtraSql);
        // Both kinds get their tables even without topics, so a search for a warning meets an
        // empty table and not an absent one. The extra SQL comes afterwards and can change these
        // rows.
        QString sql;
        writeTopics("Alarm", alarms, sql);
        writeTopics("Warning", warnings, sql);
        sql += extraSql;
        writeSqlite(QStringLiteral("program/HelpText.mdb"), sql);
        writeSqlite(QStringLiteral("Program/Kestrano.vws"),
                    QStringLiteral("CREATE TABLE Texts (TextKey TEXT, Language INTEGER, Text TEXT);"
                                   "INSERT INTO Texts VALUES ('Alarms.M1.7', 1033, 'Oil level low');"));
    }

    void writeInstallation()
    {
        if (databases == Databases::Memory)
            writeMemoryDatabases();
        else
            writeFileDatabases();
        const QString project = tm.writeFile(QStringLiteral("Parameter/Program.ini"), programIni);
        // The project switches are read through the profile reader.
        QString section;
        // Lines must end in CR LF. With bare LF the whole text would count as one section line and
        // no switch would be stored.
        for (const QString& line : QString::fromLatin1(programIni).split(QStringLiteral("\r\n"))) {
            // For [Project] the closing bracket is at index 8, so 7 characters are taken. The
            // entry VWStudio=TRUE is then stored under path|project|vwstudio, all in lower case.
            if (line.startsWith(u'['))
                section = line.mid(1, line.indexOf(u']') - 1);
            else if (line.contains(u'='))
                tm.env.profileValues.insert((project + u'|' + section + u'|' + line.section(u'=', 0, 0)).toLower(),
                                            line.section(u'=', 1));
        }
        // This INI file is written to disk only; unlike the project's switches, its entries are
        // not put into profileValues.
        tm.writeFile(QStringLiteral("Tavro/Tavro.ini"), libraryIni);
    }

    // Creates the control: the embedded notification control and the Help control initialise.
    void create()
    {
        // The seeds are written out here, so changing topics, languages or INI texts afterwards
        // does not reach this control. Variables can still be changed.
        writeInstallation();
        control = std::make_unique<HelpControl>(*tm.module, kit);
    }
    // Creates and shows the control, as a host does.
    void createAndShow()
    {
        create();
        help().UserControl_Show();
    }
    // Lets a test look at the log and the recorded fakes after the control has ended. The
    // accessors help() and state() go through control and must not be used afterwards.
    void destroy() { control.reset(); }

    Help& help() { return control->help(); }
    HelpState& state() { return help().state(); }
    RecordingFooter& footer() { return *kit.footer; }
    RecordingText& line(int i) { return *kit.text(QStringLiteral("TextAusgabe"), i); }
    RecordingText& group(const char* name, int i) { return *kit.text(QLatin1String(name), i); }
    RecordingText& heading() { return *kit.text(QStringLiteral("Überschrift")); }
    RecordingSurface& surface() { return *kit.surfaces.front(); }
    RecordingPictureBox& pictureBox() { return *kit.pictureBoxes.front(); }
    RecordingContainer& notification() { return *kit.containers.front(); }
    QString file(const QString& relative) { return tm.path(relative); }
    QStringList procedures() const { return tm.env.reportProcedures(); }
    // Footer key states 1 to 11 as a text such as "1:0 2:1 ...", for compact comparisons.
    QString enabledKeys()
    {
        // One digit per key without its number: 00010000101 means that keys 4, 9 and 11 are
        // enabled. Key k is at index k - 1, so mid(6, 2) reads keys 7 and 8.
        QString out;
        for (int k = 1; k <= 11; ++k)
            out += QStringLiteral("%1").arg(footer().keys[static_cast<size_t>(k)].enabled ? 1 : 0);
        return out;
    }
    QString keyPicture(int k) { return footer().keys[static_cast<size_t>(k)].picture; }
};

}  // namespace tavro::testing
