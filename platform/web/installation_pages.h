// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>

namespace tavro::web {

// Where the URLs of help pages lead: tavro://installation/<name>, a file of the installation
// found the way the installation finds names (letter case, "\"). A name that leaves the
// installation, also through a symbolic link, and any file that is not part of a page (the
// variables, INI files, databases, the project file) is refused, so that no frame of a page
// reads the panel's configuration or the machine's files. Qt Core only: the web engine's
// scheme serves what this finds.
class InstallationPages {
public:
    static const QByteArray scheme;

    // resolve turns a name relative to the installation into a full path (empty, with the
    // reason, when the installation refuses it).
    InstallationPages(QString root, std::function<QString(const QString&, QString&)> resolve);

    static bool serves(const QUrl& url);
    // The URL of a file of the installation; empty for a path outside it.
    QUrl urlOf(const QString& fullPath) const;

    struct Found {
        QString path;  // the real path, symbolic links resolved; empty when refused
        QString why;  // why it was refused
        bool missing = false;  // refused because there is no such file
    };
    // The file a URL names, when a page may load it. Does not open it.
    Found find(const QUrl& url) const;

private:
    QString root_;  // as given
    QString canonicalRoot_;  // symbolic links resolved
    std::function<QString(const QString&, QString&)> resolve_;
};

}  // namespace tavro::web
