// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "platform/registry/installation_names.h"

#include "tavro/installation_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace tavro::registry {

namespace {

// Turns the names panels give to files of an installation into paths on a file system that may
// tell letter case apart. resolveInstallationName refuses names that could lead outside, then
// walks the rest level by level, extending path with the spelling found on disk. Each level is
// looked up by listing the folder anew or through a FolderListings, which keeps what it listed, so
// later changes on disk stay unseen. installationPath offers the same walk for std::string names.
QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

}  // namespace

std::optional<QString> FolderListings::find(const QString& folder, const QString& part)
{
    auto known = listed_.constFind(folder);
    if (known == listed_.constEnd()) {
        Listing listing;
        if (QFileInfo(folder).isDir())
            listing.names = entriesOf(folder);
        // Names that differ in case only share one entry: "A.htm" and "a.htm" at 0 and 1 give
        // "a.htm" the list 0, 1.
        for (qsizetype i = 0; i < listing.names.size(); ++i)
            listing.byFolded[listing.names[i].toCaseFolded()].append(i);
        known = listed_.insert(folder, std::move(listing));
    }
    const auto candidates = known->byFolded.constFind(part.toCaseFolded());
    if (candidates == known->byFolded.constEnd())
        return std::nullopt;
    std::optional<QString> found;
    for (qsizetype i : *candidates) {
        const QString& name = known->names[i];
        if (name == part)
            return name;
        // The folding only picks candidates; this compare decides, as it does in the walk without
        // listings. The loop goes on, since an exact spelling may still follow.
        if (!found && name.compare(part, Qt::CaseInsensitive) == 0)
            found = name;
    }
    return found;
}

std::optional<QString> resolveInstallationName(const QString& root, const QString& relativeName, QString* why,
                                               FolderListings* listings)
{
    QString name = relativeName;
    // Done before the tests below, so that "\Alarms" counts as absolute and ".." is seen behind
    // either separator.
    name.replace(u'\\', u'/');
    const auto refuse = [&](const char* reason) -> std::optional<QString> {
        if (why)
            *why = QLatin1String(reason);
        return std::nullopt;
    };
    // A NUL or another control character (from a designation or a damaged file) names no file
    // a panel could hold, and the file system would cut the name at a NUL.
    if (std::any_of(name.begin(), name.end(), [](QChar c) { return c.category() == QChar::Other_Control; }))
        return refuse("holds a control character");
    if (name.startsWith(u'/'))
        return refuse("is absolute");
    if (name.size() >= 2 && name[1] == u':')
        return refuse("names a drive");
    const QStringList parts = name.split(u'/');
    QString path = QDir(root).absolutePath();
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        // Refused at any level, even where the walk would stay inside, as in "a/../b".
        if (part == QLatin1String(".."))
            return refuse("leaves the installation");
        // An empty first part comes only from an empty name, which resolves to root itself; a
        // separator at the end is dropped.
        if (part.isEmpty() || part == QLatin1String(".")) {
            if (part.isEmpty() && i != parts.size() - 1 && i != 0)
                path += u'/';
            continue;
        }
        const QString exact = path + u'/' + part;
        if (listings) {
            const std::optional<QString> match = listings->find(path, part);
            path = match ? path + u'/' + *match : exact;
            continue;
        }
        // Listing is left for a level whose exact spelling is absent. Below a level that is no
        // folder nothing can match, so the rest is appended as given.
        if (QFileInfo::exists(exact) || !QFileInfo(path).isDir()) {
            path = exact;
            continue;
        }
        const QStringList entries = entriesOf(path);
        const auto match = std::find_if(entries.begin(), entries.end(),
                                        [&](const QString& e) { return e.compare(part, Qt::CaseInsensitive) == 0; });
        path = match == entries.end() ? exact : path + u'/' + *match;
    }
    return path;
}

}  // namespace tavro::registry

namespace tavro::com {

std::optional<std::string> installationPath(const std::string& root, const std::string& relativeName,
                                            std::string* problem)
{
    QString why;
    const auto path = registry::resolveInstallationName(QFile::decodeName(root.c_str()),
                                                        QFile::decodeName(relativeName.c_str()), &why);
    // The caller reads, for example, "'../x' leaves the installation".
    if (!path) {
        if (problem)
            *problem = "'" + relativeName + "' " + QFile::encodeName(why).toStdString();
        return std::nullopt;
    }
    return QFile::encodeName(*path).toStdString();
}

}  // namespace tavro::com
