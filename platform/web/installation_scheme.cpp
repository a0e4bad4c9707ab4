#include "platform/web/installation_scheme.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavro::web {

namespace {

const QString host = QStringLiteral("installation");

// A page and its parts are small; a file beyond this is no help page.
constexpr qint64 largestFile = qint64(64) << 20;

// Reads a regular file without ever waiting on it: opened without blocking, checked on the
// open descriptor (so it cannot be swapped for a pipe in between), read to its end.
std::optional<QByteArray> readRegularFile(const QString& path, QString& why)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        why = QStringLiteral("cannot be opened");
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        why = QStringLiteral("is not a regular file");
        return std::nullopt;
    }
    if (info.st_size > largestFile) {
        ::close(fd);
        why = QStringLiteral("is larger than %1 MB").arg(largestFile >> 20);
        return std::nullopt;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        why = QStringLiteral("cannot be read");
        return std::nullopt;
    }
    QByteArray bytes = file.read(largestFile);
    if (file.error() != QFileDevice::NoError) {
        why = QStringLiteral("cannot be read");
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

const QByteArray InstallationSchemeHandler::scheme = QByteArrayLiteral("tavro");

InstallationSchemeHandler::InstallationSchemeHandler(QString root,
                                                     std::function<QString(const QString&, QString&)> resolve,
                                                     std::function<void(const QString&)> refused, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), root_(QDir::cleanPath(QDir(root).absolutePath())),
      canonicalRoot_(QFileInfo(root_).canonicalFilePath()), resolve_(std::move(resolve)), refused_(std::move(refused))
{
}

void InstallationSchemeHandler::registerScheme()
{
    if (QWebEngineUrlScheme::schemeByName(scheme).name() == scheme)
        return;
    QWebEngineUrlScheme s(scheme);
    s.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    s.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(s);
}

bool InstallationSchemeHandler::serves(const QUrl& url)
{
    return url.scheme() == QLatin1String(scheme) && url.host() == host;
}

QUrl InstallationSchemeHandler::urlOf(const QString& fullPath) const
{
    const QString relative = QDir(root_).relativeFilePath(QDir::cleanPath(QDir(fullPath).absolutePath()));
    if (relative.isEmpty() || relative.startsWith(QLatin1String("..")) || QDir::isAbsolutePath(relative))
        return QUrl();
    QUrl url;
    url.setScheme(QString::fromLatin1(scheme));
    url.setHost(host);
    url.setPath(u'/' + relative);
    return url;
}

void InstallationSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job)
{
    const QUrl url = job->requestUrl();
    const auto refuse = [&](const QString& why, QWebEngineUrlRequestJob::Error error) {
        if (refused_)
            refused_(QStringLiteral("%1 %2").arg(url.toDisplayString(), why));
        job->fail(error);
    };
    if (!serves(url) || job->requestMethod() != "GET")
        return refuse(QStringLiteral("is not a page of the installation"), QWebEngineUrlRequestJob::RequestDenied);
    const QString name = url.path(QUrl::FullyDecoded).mid(1);
    QString why;
    const QString path = resolve_(name, why);
    if (path.isEmpty())
        return refuse(why, QWebEngineUrlRequestJob::RequestDenied);
    // The installation's own rules keep ".." out; a symbolic link may still point elsewhere.
    const QString real = QFileInfo(path).canonicalFilePath();
    if (real.isEmpty())
        return refuse(QStringLiteral("does not exist"), QWebEngineUrlRequestJob::UrlNotFound);
    if (canonicalRoot_.isEmpty() || !real.startsWith(canonicalRoot_ + u'/'))
        return refuse(QStringLiteral("leads outside the installation"), QWebEngineUrlRequestJob::RequestDenied);
    const std::optional<QByteArray> bytes = readRegularFile(real, why);
    if (!bytes)
        return refuse(why, QWebEngineUrlRequestJob::RequestDenied);
    auto* body = new QBuffer(job);
    body->setData(*bytes);
    const QMimeType type = QMimeDatabase().mimeTypeForFile(real, QMimeDatabase::MatchExtension);
    job->reply(type.name().toUtf8(), body);
}

}  // namespace tavro::web
