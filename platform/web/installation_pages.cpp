// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "platform/web/installation_pages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdlib>

namespace tavro::web {

namespace {

const QString host = QStringLiteral("installation");

// What a page may load: pages, pictures, styles with their fonts, scripts and media. The rest
// of the installation is the panel's configuration.
bool isPagePart(const QString& path)
{
    static const QStringList served{
        QStringLiteral("htm"),  QStringLiteral("html"), QStringLiteral("xhtml"), QStringLiteral("css"),
        QStringLiteral("js"),   QStringLiteral("mjs"),  QStringLiteral("png"),   QStringLiteral("jpg"),
        QStringLiteral("jpeg"), QStringLiteral("gif"),  QStringLiteral("bmp"),   QStringLiteral("svg"),
        QStringLiteral("webp"), QStringLiteral("ico"),  QStringLiteral("woff"),  QStringLiteral("woff2"),
        QStringLiteral("ttf"),  QStringLiteral("otf"),  QStringLiteral("mp4"),   QStringLiteral("m4v"),
        QStringLiteral("webm"), QStringLiteral("ogv"),  QStringLiteral("ogg"),   QStringLiteral("oga"),
        QStringLiteral("mp3"),  QStringLiteral("m4a"),  QStringLiteral("wav"),   QStringLiteral("vtt"),
    };
    return served.contains(QFileInfo(path).suffix().toLower());
}

// The path with every symbolic link, "." and ".." resolved by the system, or empty when the
// file does not exist or the path cannot be resolved. Qt's canonical path falls back to
// cleaning a name it cannot resolve (a name longer than the system allows) as text, which
// turns "x/../page.htm" into a page that is not there; the system's answer has no such guess.
QString realPathOf(const QString& path)
{
    char* real = ::realpath(QFile::encodeName(path).constData(), nullptr);
    if (!real)
        return QString();
    const QString resolved = QFile::decodeName(real);
    ::free(real);
    return resolved;
}

// Whether a path relative to the installation leaves it.
bool leaves(const QString& relative)
{
    return relative == QLatin1String("..") || relative.startsWith(QLatin1String("../")) ||
           QDir::isAbsolutePath(relative);
}

}  // namespace

const QByteArray InstallationPages::scheme = QByteArrayLiteral("tavro");

InstallationPages::InstallationPages(QString root, std::function<QString(const QString&, QString&)> resolve)
    : root_(QDir::cleanPath(QDir(root).absolutePath())), canonicalRoot_(realPathOf(root_)), resolve_(std::move(resolve))
{
}

bool InstallationPages::serves(const QUrl& url) { return url.scheme() == QLatin1String(scheme) && url.host() == host; }

QUrl InstallationPages::urlOf(const QString& fullPath) const
{
    const QString relative = QDir(root_).relativeFilePath(QDir::cleanPath(QDir(fullPath).absolutePath()));
    if (relative.isEmpty() || relative == QLatin1String(".") || leaves(relative))
        return QUrl();
    QUrl url;
    url.setScheme(QString::fromLatin1(scheme));
    url.setHost(host);
    url.setPath(u'/' + relative);
    return url;
}

InstallationPages::Found InstallationPages::find(const QUrl& url) const
{
    if (!serves(url))
        return {QString(), QStringLiteral("is not a page of the installation")};
    const QString name = url.path(QUrl::FullyDecoded).mid(1);
    QString why;
    const QString path = resolve_ ? resolve_(name, why) : QString();
    if (path.isEmpty())
        return {QString(), why.isEmpty() ? QStringLiteral("is not in the installation") : why};
    // The installation's own rules keep ".." out; a symbolic link may still point elsewhere.
    const QString real = realPathOf(path);
    if (real.isEmpty())
        return {QString(), QStringLiteral("does not exist"), true};
    if (canonicalRoot_.isEmpty() || !real.startsWith(canonicalRoot_ + u'/'))
        return {QString(), QStringLiteral("leads outside the installation")};
    // Judged by the file itself, so that a link named like a page does not serve the rest.
    if (!isPagePart(real))
        return {QString(), QStringLiteral("is not a page, picture, style, script or medium")};
    return {real, QString()};
}

}  // namespace tavro::web
