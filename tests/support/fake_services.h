// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "tests/support/call_log.h"
#include "src/shared/module.h"

#include <QHash>
#include <QStringList>

#include <memory>
#include <vector>

namespace tavro::testing {

struct RecordedReport {
    double number;
    QString description, source, procedure;
    bool first;
};

// Everything a module needs, as fakes that record into one log. Paths resolve under a root
// folder (a temporary installation in the tests that need files).
class FakeEnvironment {
public:
    explicit FakeEnvironment(QString root = QStringLiteral("/panel"));

    ModuleServices services();

    CallLog log;
    QString root;
    QHash<QString, Value> variables;  // keyed by the lower-case name
    // The HMI side's reaction to a write, after the value is stored.
    std::function<void(const QString& name, const Value&)> afterWrite;
    std::vector<RecordedReport> reports;  // what the sinks received
    int sinksCreated = 0;
    int closeMeCalls = 0;
    bool sinkFails = false;
    QStringList messages;
    std::vector<int> keyOperations;
    QHash<QString, QSize> pictures;  // full path to natural size; others fail to load
    QHash<QString, QString> profileValues;  // "path|section|key" (lower case) to value
    QStringList normalFiles;  // full paths that count as normal files
    // The path operation, for a test that wants an installation's own rules; without it a
    // name resolves under root as it stands.
    std::function<QString(const QString&)> resolve;
    QString moduleFileName = QStringLiteral("/opt/panel/Tavro.ocx");
    float twipsPerPixel = 15.0f;
    float screenWidthPixels = 1280.0f;
    std::function<std::unique_ptr<DatabaseEngine>()> databaseEngine;
    std::function<std::unique_ptr<ProjectTexts>()> projectTexts;

    void setVariable(const QString& name, const Value& v) { variables.insert(name.toLower(), v); }
    QStringList reportProcedures() const;

private:
    class Variables;
    class Application;
    class Sink;
    class Messages;
    class Pictures;
    class Files;
    class Module_;
    class Profiles;
    class Screen;
    std::vector<std::shared_ptr<void>> keep_;
    MessageBoxService* messages_ = nullptr;
    PictureLoader* pictures_ = nullptr;
    FileQuery* files_ = nullptr;
    ModuleFile* moduleFile_ = nullptr;
    ProfileReader* profiles_ = nullptr;
    ScreenMetrics* screen_ = nullptr;
};

}  // namespace tavro::testing
