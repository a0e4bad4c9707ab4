// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/check/installation_survey.h"

#include "module/in_process_module.h"
#include "platform/db/access_import_cache.h"
#include "src/help/topic_query.h"
#include "src/shared/failure.h"
#include "src/smsmail/smsmail.h"

#include <QDir>
#include <QFileInfo>

namespace tavro::check {

// The number indexes the table directly, with an unused entry at 0, so 2 gives "Warnings" and
// anything outside 1 to 3 gives an empty string. The words are more than labels: readFolders
// matches folder names against them, findTopicFiles builds paths from them and headingKey starts
// with them, so a changed spelling loses files and headings.
QString kindName(int art)
{
    static const char* const names[] = {"", "Alarms", "Warnings", "MaterialChange"};
    return art >= 1 && art <= 3 ? QLatin1String(names[art]) : QString();
}

// Uses the same numbering as kindName, but "Material change" is written with a space here, so the
// result cannot stand in for a folder name or a heading key.
QString singularKindName(int art)
{
    static const char* const names[] = {"", "Alarm", "Warning", "Material change"};
    return art >= 1 && art <= 3 ? QLatin1String(names[art]) : QString();
}

// Joins kind, designation and number with dots: art 1, designation M1 and number 7 give
// "Alarms.M1.7". An art outside 1 to 3 is not rejected and leaves the part before the first dot
// empty.
QString headingKey(const TopicKey& key)
{
    return kindName(key.art) + u'.' + key.designation + u'.' + QString::number(key.number);
}

// The controls' code runs here under the module's own file name, from which it takes its name.
InstallationSurvey::InstallationSurvey(const QString& root) : platform_(root, QStringLiteral(TAVRO_MODULE_FILE))
{
    platform_.installation.keepFolderListings();
    // The factory lambda owns the import cache through a shared pointer, so all engines it makes
    // share one cache. It also captures this, so the survey must stay at its address for as long
    // as the module can call the factory.
    module_ = module::makeInProcessModule(
        platform_,
        [this, imports = std::make_shared<db::AccessImportCache>()] {
            // The engine receives a callback for the root instead of a copy, and so asks this
            // survey for it at the time of the call.
            return std::make_unique<db::FileDatabaseEngine>(imports, [this] { return this->root(); });
        },
        messages_, screen_);
    // The name comes from the module itself, so this has to follow the creation of module_.
    ocxName_ = module_->global.HoleOCXNamen();
}

InstallationSurvey::~InstallationSurvey() = default;

// Name resolution is left to the controls' own code, so a file is looked up here as the controls
// would look it up. Callers must be ready for an empty result: openDatabase then reports the
// relative name, and readFolders stops.
QString InstallationSurvey::path(const QString& relativeName)
{
    return module_->global.HoleDateiNamenOhneFehler(relativeName);
}

// A path that cannot be examined counts as no file. The exception ends here, so one bad path does
// not stop the survey, and openDatabase reports such a database as missing.
bool InstallationSurvey::isNormalFile(const QString& fullPath)
{
    try {
        return module_->files().isNormalFile(fullPath);
    } catch (const std::exception&) {
        return false;
    }
}

// Findings name files relative to the root, which keeps them independent of where the installation
// lies. A file outside the root comes out with leading "../" parts.
QString InstallationSurvey::location(const QString& fullPath) const
{
    if (fullPath.isEmpty())
        return QString();
    return QDir(root()).relativeFilePath(fullPath);
}

// Without loaded project texts there is no answer for any key, which is the state before
// readProjectTexts has run and after it has failed. Callers therefore cannot tell from the result
// alone whether one key or the whole file is absent.
std::optional<QString> InstallationSurvey::text(std::int32_t language, const QString& key) const
{
    if (!projectTexts_)
        return std::nullopt;
    return projectTexts_->text(language, key);
}

namespace {
// Any art other than 2 yields "Alarm", so the result means something only for alarms and warnings,
// the two kinds that readHelpTexts loads from tables.
QString recordKind(const Topic& topic)
{
    return topic.key.art == 2 ? QStringLiteral("Warning") : QStringLiteral("Alarm");
}
}  // namespace

// The first arg call fills %1 and both places of %2 in one go, then the identifier takes %3 and
// the language %4. An alarm with definition 12 in language 1 ends in "AlarmText (Alarm_ID 12,
// Language 1)".
QString InstallationSurvey::textLocation(const Topic& topic, std::int32_t language)
{
    return QStringLiteral("%1, %2Text (%2_ID %3, Language %4)")
        .arg(location(path(QStringLiteral("program\\HelpText.mdb"))), recordKind(topic))
        .arg(topic.definitionId)
        .arg(language);
}

// An empty field names the whole record, as in "WarningDefinition (WarningID 5)"; otherwise the
// field follows the table name after a dot. The identifier column has no underscore here, unlike
// the Alarm_ID or Warning_ID of the text tables.
QString InstallationSurvey::definitionLocation(const Topic& topic, const QString& field)
{
    return QStringLiteral("%1, %2Definition%3 (%2ID %4)")
        .arg(location(path(QStringLiteral("program\\HelpText.mdb"))), recordKind(topic),
             field.isEmpty() ? QString() : u'.' + field)
        .arg(topic.definitionId);
}

// Relies on projectTextsLocation_, which stays empty until readProjectTexts has located the file.
QString InstallationSurvey::projectTextLocation(const QString& key, std::int32_t language) const
{
    return QStringLiteral("%1, Texts (TextKey %2, Language %3)").arg(projectTextsLocation_, key).arg(language);
}

// Accepts a name in any case or the number in plain decimal, with surrounding spaces ignored: "2"
// finds number 2 but "02" does not. The first match in list order wins. The pointer leads into
// languages, so do not keep it across a change to that list; no match gives a null pointer.
const Language* InstallationSurvey::language(const QString& nameOrNumber) const
{
    const QString wanted = nameOrNumber.trimmed();
    for (const Language& l : languages)
        if (l.name.compare(wanted, Qt::CaseInsensitive) == 0 || QString::number(l.number) == wanted)
            return &l;
    return nullptr;
}

// The process variable and the screen both get the new width before the module is called, so its
// code cannot meet one old and one new value.
void InstallationSurvey::useResolution(int width)
{
    platform_.variables.write(QStringLiteral("parameter<.aufloesung>"), Value(width));
    screen_.setWidthPixels(static_cast<float>(width));
    module_->global.HoleAufloesung(1280);
}

// A null result means that a finding has already been added, so callers just return without
// reporting again. A file that is absent and one that is there but cannot be opened get different
// codes. Only a Failure is turned into a finding; other exceptions pass through to the caller.
std::shared_ptr<Database> InstallationSurvey::openDatabase(const QString& relativeName, Report& report,
                                                           const QString& purpose)
{
    const QString full = path(relativeName);
    // When the name does not resolve there is no full path to show, so the finding gives the
    // expected relative name with forward slashes, such as program/Tools/Languages.mdb.
    const QString where = full.isEmpty() ? QString(relativeName).replace(u'\\', u'/') : location(full);
    if (!isNormalFile(full)) {
        report.add({Severity::Error,
                    QStringLiteral("database-missing"),
                    {},
                    {},
                    0,
                    {},
                    0,
                    where,
                    QStringLiteral("The %1 is missing: add %2.").arg(purpose, where)});
        return nullptr;
    }
    try {
        return engine_.defaultWorkspace().OpenDatabase(full);
    } catch (const Failure& f) {
        report.add({Severity::Error,
                    QStringLiteral("database-unreadable"),
                    {},
                    {},
                    0,
                    {},
                    0,
                    where,
                    QStringLiteral("The %1 cannot be opened (%2): save it again as an Access or SQLite database.")
                        .arg(purpose, f.description())});
        return nullptr;
    }
}

// The order matters. Help texts are queried and pages searched per language, so languages come
// first. Machines must be known before their designations are checked against the column type and
// used for folder spellings. Folders follow the help texts because files of alarms and warnings
// attach only to topics already found. The file search comes last, when all topics exist and
// headings can be looked up. Call this once per survey, since machines are appended without
// clearing the list.
void InstallationSurvey::read(Report& report)
{
    readLanguages(report);
    readMachines();
    readProjectTexts(report);
    readHelpTexts(report, 1);
    readHelpTexts(report, 2);
    readFolders();
    for (auto& [key, topic] : topics)
        findTopicFiles(topic);
}

// Without languages the later steps still run, but they find no help texts, pages or headings,
// because they loop over this list. If reading fails halfway, the rows already taken stay in it.
void InstallationSurvey::readLanguages(Report& report)
{
    const auto database =
        openDatabase(QStringLiteral("program\\Tools\\Languages.mdb"), report, QStringLiteral("language database"));
    if (!database)
        return;
    const QString where =
        location(path(QStringLiteral("program\\Tools\\Languages.mdb"))) + QStringLiteral(", LookupLanguages");
    try {
        const auto records = database->OpenRecordset(QStringLiteral("SELECT LookupLanguages.* FROM LookupLanguages"));
        for (; !records->Eof(); records->MoveNext()) {
            Language language{records->fieldValue(QStringLiteral("Language")).toInt32(),
                              records->fieldValue(QStringLiteral("Name")).toText()};
            // The control takes the last row of a language number.
            auto same = std::find_if(languages.begin(), languages.end(),
                                     [&](const Language& l) { return l.number == language.number; });
            // Replacing in place keeps the position of the first row: the rows 1 English, 2
            // Deutsch, 1 British leave British first and Deutsch second. Each number thus occurs
            // once.
            if (same != languages.end())
                *same = language;
            else
                languages.push_back(language);
        }
    } catch (const Failure& f) {
        report.add({Severity::Error,
                    QStringLiteral("database-unreadable"),
                    {},
                    {},
                    0,
                    {},
                    0,
                    where,
                    QStringLiteral("The language table cannot be read (%1): give LookupLanguages the fields Language "
                                   "(a number) and Name (text).")
                        .arg(f.description())});
    }
}

void InstallationSurvey::readMachines()
{
    // Machines are numbered from 1; the designations are process variables of the HMI.
    for (int n = 1; n <= 99; ++n) {
        // A number whose variable cannot be read is skipped and the loop goes on, so gaps are
        // allowed. With machines 1 and 3 the list has two entries, so use the stored number and
        // not the position in the list.
        try {
            const QString designation =
                platform_.variables.read(QStringLiteral("parameter<.maschinenbez_%1>").arg(n)).toText();
            machines.push_back({n, designation});
        } catch (const std::exception&) {
        }
    }
}

// Each failure, be it in locating, finding or reading the file, adds one finding and returns with
// projectTexts_ unset. The survey then continues, and text() has no answers.
void InstallationSurvey::readProjectTexts(Report& report)
{
    QString file;
    try {
        file = platform_.projectFilePath(SMSMail::projectFile());
    } catch (const Failure& f) {
        report.add({Severity::Error,
                    QStringLiteral("database-missing"),
                    {},
                    {},
                    0,
                    {},
                    0,
                    SMSMail::projectFile(),
                    QStringLiteral("The project texts cannot be located (%1): keep them in Program/Kestrano.vws.")
                        .arg(f.description())});
        return;
    }
    // Set before the existence check, so that the finding below and projectTextLocation can name
    // the expected place even when the file is missing.
    projectTextsLocation_ = location(file);
    if (!isNormalFile(file)) {
        report.add(
            {Severity::Error,
             QStringLiteral("database-missing"),
             {},
             {},
             0,
             {},
             0,
             projectTextsLocation_,
             QStringLiteral(
                 "The project texts are missing, so every heading shows its text key: add %1 with the table Texts.")
                 .arg(projectTextsLocation_)});
        return;
    }
    try {
        projectTexts_ = std::make_unique<hmi::ProjectTextFile>(engine_, file);
    } catch (const Failure& f) {
        report.add(
            {Severity::Error,
             QStringLiteral("database-unreadable"),
             {},
             {},
             0,
             {},
             0,
             projectTextsLocation_,
             QStringLiteral(
                 "The project texts cannot be read (%1): give the file a table Texts with TextKey, Language and Text.")
                 .arg(f.description())});
    }
}

// Works in two passes for one kind, 1 for alarms and 2 for warnings. The first turns the
// definition records into topics; the second runs the viewer's query and adds texts to those
// topics only. The second needs the designations and the column type learned in the first, so a
// failure there ends the method.
void InstallationSurvey::readHelpTexts(Report& report, int art)
{
    const auto database =
        openDatabase(QStringLiteral("program\\HelpText.mdb"), report, QStringLiteral("help-text database"));
    if (!database)
        return;
    helpTextDatabase = true;
    const QString file = location(path(QStringLiteral("program\\HelpText.mdb")));
    const QString kind = art == 2 ? QStringLiteral("Warning") : QStringLiteral("Alarm");
    const QString definitions = kind + QStringLiteral("Definition");
    const QString texts = kind + QStringLiteral("Text");
    const auto fieldProblem = [&](Severity severity, const QString& where, const QString& message) {
        report.add(
            {severity, QStringLiteral("field-type"), {}, {}, 0, {}, 0, file + QStringLiteral(", ") + where, message});
    };
    // Currency and decimal columns count as numbers too; dates and yes/no fields do not.
    const auto isNumber = [](int type) {
        return type == dbByte || type == dbInteger || type == dbLong || type == dbSingle || type == dbDouble ||
               type == dbCurrency || type == dbDecimal;
    };

    // Decides in the second pass whether a designation goes to the query as text or as a number.
    bool textColumn = true;
    // Holds each designation once, in order of first appearance, so that the query below runs once
    // per designation and language and not once per record.
    std::vector<QString> designations;
    try {
        const auto records = database->OpenRecordset(definitions);
        const int machineType = records->fieldType(QStringLiteral("MachineType"));
        textColumn = machineType == dbText;
        if (!textColumn && !isNumber(machineType))
            fieldProblem(Severity::Error, definitions + QStringLiteral(".MachineType"),
                         QStringLiteral(
                             "MachineType is neither text nor a number, so no topic is found: make it a text column."));
        const int numberType = records->fieldType(kind + QStringLiteral("No"));
        if (!isNumber(numberType))
            fieldProblem(Severity::Warning, definitions + u'.' + kind + QStringLiteral("No"),
                         QStringLiteral("%1No is not a number column, so its values may not match the fault numbers: "
                                        "make it an integer column.")
                             .arg(kind));
        for (; !records->Eof(); records->MoveNext()) {
            const QString designation = records->fieldValue(QStringLiteral("MachineType")).toText();
            Topic candidate;
            candidate.key = {designation, art, records->fieldValue(kind + QStringLiteral("No")).toInt32()};
            candidate.defined = true;
            candidate.definitionId = records->fieldValue(kind + QStringLiteral("ID")).toInt32();
            for (const DetailGroup& group : detailGroups) {
                try {
                    const Value v = records->fieldValue(QLatin1String(group.field));
                    // Null and empty values are not stored, so a field's presence in details means
                    // that it has content.
                    if (!v.isNull() && !v.isEmpty())
                        candidate.details[QLatin1String(group.field)] = v.toText();
                } catch (const Failure&) {
                    // A missing detail field leaves its group empty, as in the viewer.
                }
            }
            // The viewer finds the first definition of a number.
            topics.try_emplace(candidate.key, candidate);
            if (std::find(designations.begin(), designations.end(), designation) == designations.end())
                designations.push_back(designation);
        }
    } catch (const Failure& f) {
        fieldProblem(Severity::Error, definitions,
                     QStringLiteral("The table cannot be read (%1): give it the fields %2ID, %2No and MachineType.")
                         .arg(f.description(), kind));
        // Topics gathered before the failure stay, but without texts.
        return;
    }
    // Such a column can match a designation only if it converts to a number: a machine called "12"
    // passes, one called "M1" is reported.
    if (!textColumn)
        for (const Machine& m : machines) {
            bool numeric = false;
            m.designation.toDouble(&numeric);
            if (!numeric)
                fieldProblem(Severity::Error, definitions + QStringLiteral(".MachineType"),
                             QStringLiteral("MachineType is a number column but machine %1 is called \"%2\", so its "
                                            "topics are never found: make MachineType a text column.")
                                 .arg(m.number)
                                 .arg(m.designation));
        }

    // The viewer's own query, per machine type and language; the first record of a number is
    // the one it shows.
    const QString query = topicQuery(kind);
    // The types of the text table are checked on the first record that any query returns, and then
    // no more, so a wrong column is reported once per kind. If no query returns a record, the
    // check does not take place.
    bool typesChecked = false;
    for (const QString& designation : designations)
        for (const Language& language : languages) {
            try {
                // The parameter has to have the column's type, so for a number column the
                // designation "12" is converted back to 12.
                const Value machineType = textColumn ? Value(designation) : Value(Value(designation).toDouble());
                const auto records = database->OpenRecordset(query, {machineType, Value(language.number)});
                for (; !records->Eof(); records->MoveNext()) {
                    if (!typesChecked) {
                        typesChecked = true;
                        const int textType = records->fieldType(QStringLiteral("function"));
                        if (textType != dbText && textType != dbMemo)
                            fieldProblem(Severity::Warning, texts + QStringLiteral(".function"),
                                         QStringLiteral("The help text field \"function\" is not a text column: make "
                                                        "it a memo (long text) column."));
                        if (!isNumber(records->fieldType(QStringLiteral("Language"))))
                            fieldProblem(Severity::Warning, texts + QStringLiteral(".Language"),
                                         QStringLiteral("Language is not a number column: make it an integer column "
                                                        "holding the language numbers of Languages.mdb."));
                    }
                    const TopicKey key{designation, art, records->fieldValue(kind + QStringLiteral("No")).toInt32()};
                    auto topic = topics.find(key);
                    // Skips texts without a definition and further records for a number that
                    // already has a text in this language, which keeps the first one.
                    if (topic == topics.end() || topic->second.texts.count(language.number))
                        continue;
                    QString text;
                    try {
                        text = records->fieldValue(QStringLiteral("function")).toText();
                    } catch (const Failure&) {
                        // No field or a null value: the viewer shows an empty text.
                    }
                    // An entry is made even when the text is empty. An existing but empty record
                    // can thus be told from a language without any record.
                    topic->second.texts[language.number] = text;
                }
            } catch (const Failure& f) {
                fieldProblem(
                    Severity::Error, texts,
                    QStringLiteral(
                        "The viewer's query on %1 and %2 fails (%3): give %2 the fields %4_ID, Language and function.")
                        .arg(definitions, texts, f.description(), kind));
                // Gives up on the whole kind at the first failing query, which yields one finding
                // instead of one for each remaining pair of designation and language.
                return;
            }
        }
}

// Walks designation, kind, subfolder and file, for example M1/Alarms/English/7.htm. A missing help
// folder is no finding here; the method simply returns.
void InstallationSurvey::readFolders()
{
    // Every number that a file of the help folder tree carries; a material change exists
    // through its files only.
    const QString help = path(QStringLiteral("Program\\Help"));
    if (help.isEmpty() || !QFileInfo(help).isDir())
        return;
    for (const QFileInfo& designationFolder : QDir(help).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QString designation = designationFolder.fileName();
        // Names match without regard to case, as the installation resolves them; the spelling
        // of the machines and the database wins.
        for (const Machine& m : machines)
            if (m.designation.compare(designation, Qt::CaseInsensitive) == 0)
                designation = m.designation;
        // Runs after the machines, so a topic's spelling prevails over a machine's. For a folder
        // m1 and a topic under M1, the key built below carries M1.
        for (const auto& [key, topic] : topics)
            if (key.designation.compare(designation, Qt::CaseInsensitive) == 0)
                designation = key.designation;
        for (const QFileInfo& kindFolder :
             QDir(designationFolder.filePath()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            int art = 0;
            for (int a = 1; a <= 3; ++a)
                if (kindFolder.fileName().compare(kindName(a), Qt::CaseInsensitive) == 0)
                    art = a;
            // Folders that match none of the three kinds are passed over.
            if (art == 0)
                continue;
            for (const QFileInfo& sub : QDir(kindFolder.filePath()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
                for (const QFileInfo& file : QDir(sub.filePath()).entryInfoList(QDir::Files)) {
                    bool numbered = false;
                    const int number = file.completeBaseName().toInt(&numbered);
                    // The whole name up to the last dot must be a positive number: 7.htm counts as
                    // 7, while 7.old.htm and 0.htm are ignored. The extension is not looked at, so
                    // a file can set hasFiles without being one that findTopicFiles picks up.
                    if (!numbered || number <= 0)
                        continue;
                    const TopicKey key{designation, art, number};
                    auto topic = topics.find(key);
                    // Only a material change may come into being from a file. A file for an alarm
                    // or warning without a definition creates no topic.
                    if (topic == topics.end() && art == 3)
                        topic = topics.emplace(key, Topic{key}).first;
                    if (topic != topics.end())
                        topic->second.hasFiles = true;
                }
        }
    }
}

// Needs the languages, and the project texts for the heading. The flags are only ever set here, so
// a hasFiles from readFolders survives when no page, video or picture is found.
void InstallationSurvey::findTopicFiles(Topic& topic)
{
    const QString number = QString::number(topic.key.number);
    const QString folder =
        QStringLiteral("Program\\Help\\") + topic.key.designation + u'\\' + kindName(topic.key.art) + u'\\';
    // The catalogue's rules: a file counts when the file system lists a normal file under the
    // path the installation gives; of several extensions the last one found wins.
    const auto found = [&](const QString& relative, QString& target) {
        // The target changes only on a hit, and this is what makes the last extension win: with
        // 7.htm and 7.xsl both present, the page is 7.xsl.
        const QString full = path(relative);
        if (isNormalFile(full))
            target = full;
    };
    for (const Language& language : languages) {
        // Starts empty for each language, so a page found for one is not carried over to the next,
        // and a language without a page gets no entry.
        QString page;
        for (const char* ext : {".htm", ".html", ".xml", ".xsl"})
            found(folder + language.name + u'\\' + number + QLatin1String(ext), page);
        if (!page.isEmpty())
            topic.pages[language.number] = page;
    }
    found(folder + QStringLiteral("Video\\") + number + QStringLiteral(".mpg"), topic.video);
    for (const char* ext : {".bmp", ".gif", ".jpg"})
        found(folder + QStringLiteral("Picture\\") + number + QLatin1String(ext), topic.picture);
    if (!topic.pages.empty() || !topic.video.isEmpty() || !topic.picture.isEmpty())
        topic.hasFiles = true;
    // One language with a text is enough, and an empty text counts as well, since only its
    // presence is tested.
    for (const Language& language : languages)
        if (text(language.number, headingKey(topic.key)))
            topic.hasHeading = true;
}

}  // namespace tavro::check
