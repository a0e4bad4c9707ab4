#pragma once

#include <QLoggingCategory>
#include <QString>

namespace tavro::hmi {

// The logging categories of the panel's areas, so that QT_LOGGING_RULES turns each on and off
// ("tavro.db.warning=false"): the controls, the database engine, the HMI's own services, the
// video player with the pictures, and the web browser.
Q_DECLARE_LOGGING_CATEGORY(lcHelp)
Q_DECLARE_LOGGING_CATEGORY(lcSmsMail)
Q_DECLARE_LOGGING_CATEGORY(lcDb)
Q_DECLARE_LOGGING_CATEGORY(lcHmi)
Q_DECLARE_LOGGING_CATEGORY(lcMedia)
Q_DECLARE_LOGGING_CATEGORY(lcWeb)

// The category of an error report, by what raised it (the report's source), else by the
// control whose procedure it names. The error sink is told no control, so a procedure both
// controls have counts as the Help control's.
const QLoggingCategory& reportCategory(const QString& source, const QString& procedure);

}  // namespace tavro::hmi
