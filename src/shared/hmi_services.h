// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "src/shared/value.h"

#include <QString>

#include <optional>

#include <cstdint>

namespace tavro {

// The HMI's process variables. One object serves the whole module; the module creates it on
// first use and keeps it.
class VariableService {
public:
    virtual ~VariableService() = default;
    // Reading a name the HMI does not know is a failure that names the variable.
    virtual Value read(const QString& name) = 0;
    // The program always passes a text; the status is not used by any caller.
    virtual void write(const QString& name, const Value& value) = 0;
};

// The HMI's application service: where installation files lie, and the key operation.
class ApplicationService {
public:
    virtual ~ApplicationService() = default;
    // Full path of a file name relative to the HMI installation.
    virtual QString path(const QString& relativeName) = 0;
    // Hands a key code to the HMI, which acts on it.
    virtual void keyOperation(std::int32_t code) = 0;
};

// The HMI's error sink. Both operations are called by name on the real runtime.
class ErrorSink {
public:
    virtual ~ErrorSink() = default;
    virtual void ErrMessage(double& number, QString& description, QString& source, QString& procedure,
                            bool firstCall) = 0;
    virtual void CloseMe() = 0;
};

// The HMI's project text service: one object per use, opened on a project file.
class ProjectTexts {
public:
    virtual ~ProjectTexts() = default;
    virtual void openProject(const QString& projectFile) = 0;
    virtual void followUp() = 0;
    virtual QString textByKey(std::int32_t language, const QString& key, std::int32_t option) = 0;
    virtual void closeProject() = 0;
};

// The texts the HMI's text controls and language selector show: texts by key in the current
// language. A text that begins with "@" is a key.
class LanguageTexts {
public:
    virtual ~LanguageTexts() = default;
    virtual std::int32_t language() const = 0;
    // The text of a key in the current language, if the HMI has one.
    virtual std::optional<QString> findText(const QString& key) const = 0;

    // The text of a key, or the key as written where there is none, so that a missing
    // translation is visible rather than blank.
    QString textForKey(const QString& key) const { return findText(key).value_or(key); }
    // What a text control shows for its text: a text that begins with "@" is a key ("@Alarms.M1.7"),
    // shown as its text, or as written where it has none; any other text as it is.
    QString display(const QString& text) const
    {
        if (!text.startsWith(u'@'))
            return text;
        return findText(text.mid(1)).value_or(text);
    }
};

}  // namespace tavro
