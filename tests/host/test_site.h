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
};

// A new site over the record, placing controls in parent.
ComPtr<ITavroSite> makeSite(HmiRecord& record, QWidget* parent);

// Seeds the variables from an installation's "variables.json".
void seedVariables(HmiRecord& record, const QString& jsonFile);

}  // namespace tavro::host_test
