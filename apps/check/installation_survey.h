// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "apps/check/finding.h"
#include "platform/db/file_database_engine.h"
#include "platform/hmi/desktop_services.h"
#include "platform/hmi/panel_platform.h"
#include "platform/hmi/project_texts.h"
#include "src/shared/module.h"

#include <QString>

#include <tuple>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tavro::check {

struct Language {
    std::int32_t number = 0;
    QString name;  // also the name of the language's page folder
};

struct Machine {
    int number = 0;
    QString designation;
};

// A topic is one fault of one machine type: its designation, its kind (1 alarm, 2 warning,
// 3 material change) and its number within the kind.
struct TopicKey {
    QString designation;
    int art = 0;
    int number = 0;
    bool operator<(const TopicKey& other) const
    {
        return std::tie(designation, art, number) < std::tie(other.designation, other.art, other.number);
    }
    bool operator==(const TopicKey& other) const = default;
};

// What the installation holds for one topic, found the way the Help control finds it.
struct Topic {
    TopicKey key;
    bool defined = false;  // a definition row in the help-text database
    int definitionId = 0;
    std::map<QString, QString> details;  // detail field name to its value in the definition row
    std::map<std::int32_t, QString> texts;  // language number to help text, for languages with a record
    std::map<std::int32_t, QString> pages;  // language number to the page's full path
    QString video, picture;  // full paths, or empty
    bool hasFiles = false;  // any file of the help folder tree carries its number
    bool hasHeading = false;  // a heading in the project texts in some language
};

// The six detail groups under the help text, in the order of their captions (the text keys
// OCXName + ".10" to ".15"): the field of the record each shows and its control array.
struct DetailGroup {
    const char* field;
    const char* control;
};
inline constexpr DetailGroup detailGroups[] = {{"CPU", "CPU"},         {"Sensor", "Sensor"},   {"Device", "Geraet"},
                                               {"Result", "Ergebnis"}, {"Rejects", "Service"}, {"Cam", "Kurve"}};

QString kindName(int art);
QString singularKindName(int art);  // "Alarm", "Warning", "Material change"
// The project text key of a topic's heading, which is also its fault text in a notification
// request: "Alarms.M1.7".
QString headingKey(const TopicKey& key);

// The installation as the controls read it: a module over the installation's own platform
// (variables, application service, profile reader, picture loader, file query), the database
// engine for its databases, and the project texts. Reading never changes a file.
class InstallationSurvey {
public:
    // Throws a Failure naming the folder when it is no installation.
    explicit InstallationSurvey(const QString& root);
    ~InstallationSurvey();

    // Reads languages, machines, project texts, the help-text database and the help folder
    // tree. Problems that stop a part from being read are added to the report.
    void read(Report& report);

    Module& module() { return *module_; }
    hmi::PanelPlatform& platform() { return platform_; }
    DatabaseEngine& engine() { return engine_; }
    const QString& root() const { return platform_.installation.root(); }
    const QString& ocxName() const { return ocxName_; }

    // The full path of a name relative to the installation, as the controls resolve it.
    QString path(const QString& relativeName);
    bool isNormalFile(const QString& fullPath);
    // A full path inside the installation as a location: relative, with "/".
    QString location(const QString& fullPath) const;
    // The heading text of a topic in a language, if the project texts have it.
    std::optional<QString> text(std::int32_t language, const QString& key) const;
    bool hasProjectTexts() const { return projectTexts_ != nullptr; }
    const hmi::ProjectTextFile* projectTexts() const { return projectTexts_.get(); }
    const QString& projectTextsLocation() const { return projectTextsLocation_; }

    // The language of Languages.mdb with this name (in any letter case) or number, if any.
    const Language* language(const QString& nameOrNumber) const;
    // Where a topic's text record, its definition row or a field of it, and a project text lie,
    // as findings name them: "Program/HelpText.mdb, AlarmText (Alarm_ID 1, Language 1033)".
    QString textLocation(const Topic& topic, std::int32_t language);
    QString definitionLocation(const Topic& topic, const QString& field = QString());
    QString projectTextLocation(const QString& key, std::int32_t language) const;

    // Sets the panel's resolution and runs the module's resolution routine for it.
    void useResolution(int width);

    std::vector<Language> languages;
    std::vector<Machine> machines;
    std::map<TopicKey, Topic> topics;
    bool helpTextDatabase = false;  // it could be opened

private:
    void readLanguages(Report& report);
    void readMachines();
    void readProjectTexts(Report& report);
    void readHelpTexts(Report& report, int art);
    void readFolders();
    void findTopicFiles(Topic& topic);
    std::shared_ptr<Database> openDatabase(const QString& relativeName, Report& report, const QString& purpose);

    hmi::PanelPlatform platform_;
    hmi::OperatorMessages messages_;
    hmi::FixedScreen screen_{15.0f, 1280.0f};
    db::FileDatabaseEngine engine_;
    std::unique_ptr<Module> module_;
    QString ocxName_;
    std::unique_ptr<hmi::ProjectTextFile> projectTexts_;
    QString projectTextsLocation_;
};

}  // namespace tavro::check
