#include "host_options.h"

namespace tavro::panel {

QString usage()
{
    return QStringLiteral(
        "usage: tavro-panel [--root DIR] [--set NAME=VALUE]... [--language N] [--headless]\n"
        "                   [--scenario FILE] [--screenshot PNG] [--dump JSON]\n"
        "                   [--notification-delay MS] [--font FAMILY] [--project-file FILE]\n");
}

std::pair<std::optional<HostOptions>, QString> parseOptions(const QStringList& arguments)
{
    HostOptions o;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        const auto value = [&](QString& target) -> bool {
            if (i + 1 >= arguments.size())
                return false;
            target = arguments[++i];
            return true;
        };
        const auto number = [&](int& target) -> bool {
            QString text;
            bool ok = false;
            if (value(text))
                target = text.toInt(&ok);
            return ok;
        };
        bool ok = true;
        if (a == QLatin1String("--root")) {
            ok = value(o.root);
        } else if (a == QLatin1String("--set")) {
            QString assignment;
            ok = value(assignment) && assignment.indexOf(u'=') > 0;
            if (ok)
                o.sets.emplace_back(assignment.section(u'=', 0, 0), assignment.section(u'=', 1));
        } else if (a == QLatin1String("--language")) {
            ok = number(o.language) && o.language > 0;
        } else if (a == QLatin1String("--headless")) {
            o.headless = true;
        } else if (a == QLatin1String("--scenario")) {
            ok = value(o.scenario);
        } else if (a == QLatin1String("--screenshot")) {
            ok = value(o.screenshot);
        } else if (a == QLatin1String("--dump")) {
            ok = value(o.dump);
        } else if (a == QLatin1String("--notification-delay")) {
            ok = number(o.notificationDelayMs) && o.notificationDelayMs >= 0;
        } else if (a == QLatin1String("--font")) {
            ok = value(o.fontSubstitute);
        } else if (a == QLatin1String("--project-file")) {
            ok = value(o.projectFile);
        } else {
            return {std::nullopt, QStringLiteral("unknown option: %1").arg(a)};
        }
        if (!ok)
            return {std::nullopt, QStringLiteral("bad or missing value for %1").arg(a)};
    }
    return {o, QString()};
}

}  // namespace tavro::panel
