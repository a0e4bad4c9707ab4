// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

// A host's side of the container protocol, as a third-party HMI writes it against the public
// headers alone: a site with a variable store, an application service over an installation
// folder, and an error sink that keeps its reports.

#include "tavro/com_ptr.h"
#include "tavro/site.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <optional>
#include <optional>
#include <vector>

namespace tavro::host_test {

using namespace tavro::com;

QString text(BSTR b);
BSTR bstr(const QString& s);

struct ErrorReport {
    double number;
    QString description, source, procedure;
    bool first;
};

// A callback of the HMI side that a test can have release a control from inside it.
enum class Callback { Read, KeyOperation, ErrMessage };

// What the HMI side keeps for the test: variables, key operations and error reports.
struct HmiRecord {
    QHash<QString, std::pair<QString, QVariant>> variables;  // by lower-case name
    std::vector<LONG> keyOperations;
    std::vector<ErrorReport> errors;
    int closeMeCalls = 0;
    QString root;  // the installation folder
    QHash<QString, QString> ambientTexts;  // the site's ambient properties that are texts, by name
    // Set: the error sink changes the procedure text it is given by reference to this, freeing
    // the text it was given as an in-out text is changed.
    QString rewrittenProcedure;
    // Set: the HMI drops this reference, the host's last to a control, inside its next callback
    // of that kind, as a host does that ends the help from its own handler.
    std::optional<Callback> releaseInside;
    ComPtr<IUnknown> lastReference;
    // The calls of each of the HMI's operations ("Read", "Path", "ErrMessage",
    // "GetVariableService"...), counted; and, when set, the one whose k-th call fails (once, or
    // from then on), as an HMI in trouble answers.
    QHash<QString, int> calls;
    struct Injection {
        QString operation;
        int call = 0;
        bool fromThenOn = false;
    };
    std::optional<Injection> inject;
};

// Counts a call of an operation; true when the test has it fail.
bool injectedFailure(HmiRecord& record, const char* operation);

// Called at the start of each callback: drops the last reference when it is the one asked for.
void releaseIfAsked(HmiRecord& record, Callback callback);

// A new site over the record, placing controls in parent.
ComPtr<ITavroSite> makeSite(HmiRecord& record, QWidget* parent);

// Seeds the variables from an installation's "variables.json".
void seedVariables(HmiRecord& record, const QString& jsonFile);

}  // namespace tavro::host_test
