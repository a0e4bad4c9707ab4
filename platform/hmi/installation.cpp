#include "platform/hmi/installation.h"

#include "src/shared/failure.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace tavro::hmi {

Installation::Installation(QString root) : root_(QDir(root).absolutePath()) {}

QString Installation::resolve(const QString& relativeName) const
{
    QString name = relativeName;
    name.replace(u'\\', u'/');
    const auto refuse = [&](const char* why) {
        return Failure(PathNotFound, QStringLiteral("Path not found: '%1' %2").arg(relativeName, QLatin1String(why)),
                       QStringLiteral("Tavro.Installation"), lcHmi);
    };
    // A NUL or another control character (from a designation or a damaged file) names no file
    // a panel could hold, and the file system would cut the name at a NUL.
    if (std::any_of(name.begin(), name.end(), [](QChar c) { return c.category() == QChar::Other_Control; }))
        throw refuse("holds a control character");
    if (name.startsWith(u'/'))
        throw refuse("is absolute");
    if (name.size() >= 2 && name[1] == u':')
        throw refuse("names a drive");
    const QStringList parts = name.split(u'/');
    QString path = root_;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        if (part == QLatin1String(".."))
            throw refuse("leaves the installation");
        if (part.isEmpty() || part == QLatin1String(".")) {
            // An empty level (two separators in a row) stays in the path, where the file system
            // reads the two separators as one: with no language name, "Alarms//7.htm" finds
            // "Alarms/7.htm", as the panel's own platform does.
            if (part.isEmpty() && i != parts.size() - 1 && i != 0)
                path += u'/';
            continue;
        }
        const QString exact = path + u'/' + part;
        if (QFileInfo::exists(exact) || !QFileInfo(path).isDir()) {
            path = exact;
            continue;
        }
        const QStringList entries =
            QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        const auto match = std::find_if(entries.begin(), entries.end(),
                                        [&](const QString& e) { return e.compare(part, Qt::CaseInsensitive) == 0; });
        path = match == entries.end() ? exact : path + u'/' + *match;
    }
    return path;
}

InstallationApplicationService::InstallationApplicationService(const Installation& installation,
                                                               std::function<void(std::int32_t)> keyOperation)
    : installation_(installation), keyOperation_(std::move(keyOperation))
{
}

QString InstallationApplicationService::path(const QString& relativeName)
{
    return installation_.resolve(relativeName);
}

void InstallationApplicationService::keyOperation(std::int32_t code)
{
    if (keyOperation_)
        keyOperation_(code);
}

}  // namespace tavro::hmi
