/*
 * Defines the logging categories and chooses one for an error report. The source decides when it
 * is in the table; only for other sources does the procedure name count.
 */
#include "platform/hmi/report_categories.h"

#include <QStringList>

namespace tavro::hmi {

// QtInfoMsg keeps debug messages off until a logging rule turns them on.
Q_LOGGING_CATEGORY(lcHelp, "tavro.help", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSmsMail, "tavro.smsmail", QtInfoMsg)
Q_LOGGING_CATEGORY(lcDb, "tavro.db", QtInfoMsg)
Q_LOGGING_CATEGORY(lcHmi, "tavro.hmi", QtInfoMsg)
Q_LOGGING_CATEGORY(lcMedia, "tavro.media", QtInfoMsg)
Q_LOGGING_CATEGORY(lcWeb, "tavro.web", QtInfoMsg)

const QLoggingCategory& reportCategory(const QString& source, const QString& procedure)
{
    // Holds the functions that return the categories. A new source needs a row here, or its
    // reports are sorted by procedure.
    static const std::pair<const char*, const QLoggingCategory& (*)()> bySource[] = {
        {"Tavro.Database", lcDb},
        {"Tavro.ProjectTexts", lcDb},
        {"Tavro.VariableStore", lcHmi},
        {"Tavro.Broker", lcHmi},
        {"Tavro.BrokerVariables", lcHmi},
        {"Tavro.Installation", lcHmi},
        {"Tavro.Panel", lcHmi},
        {"Tavro.Module", lcHmi},
        {"Tavro.Pictures", lcMedia},
        {"ActiveMovie", lcMedia},
        {"WebBrowser", lcWeb},
    };
    for (const auto& [name, category] : bySource)
        if (source.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return category();
    static const QStringList smsMailOnly = {QStringLiteral("Start"), QStringLiteral("Senden_Click"),
                                            QStringLiteral("WartenTimer_Timer"), QStringLiteral("BackColor")};
    // Sources match in any case, but procedures only as spelt: "Start" gives lcSmsMail, "start"
    // gives lcHelp.
    return smsMailOnly.contains(procedure) ? lcSmsMail() : lcHelp();
}

}  // namespace tavro::hmi
