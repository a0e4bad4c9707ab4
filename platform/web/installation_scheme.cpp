#include "platform/web/installation_scheme.h"

#include <QFile>
#include <QMimeDatabase>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavro::web {

namespace {

// A page and its parts are small; a file beyond this is no help page.
constexpr qint64 largestFile = qint64(64) << 20;

// Opens a regular file without ever waiting on it: opened without blocking and checked on the
// open descriptor (so it cannot be swapped for a pipe in between). The file is read as the
// page takes it, once, never held whole.
std::unique_ptr<QFile> openRegularFile(const QString& path, QString& why)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        why = QStringLiteral("cannot be opened");
        return nullptr;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        why = QStringLiteral("is not a regular file");
        return nullptr;
    }
    if (info.st_size > largestFile) {
        ::close(fd);
        why = QStringLiteral("is larger than %1 MB").arg(largestFile >> 20);
        return nullptr;
    }
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        why = QStringLiteral("cannot be read");
        return nullptr;
    }
    return file;
}

}  // namespace

InstallationSchemeHandler::InstallationSchemeHandler(InstallationPages pages,
                                                     std::function<void(const QString&)> refused, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), pages_(std::move(pages)), refused_(std::move(refused))
{
}

void InstallationSchemeHandler::registerScheme()
{
    if (QWebEngineUrlScheme::schemeByName(InstallationPages::scheme).name() == InstallationPages::scheme)
        return;
    QWebEngineUrlScheme s(InstallationPages::scheme);
    s.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    s.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(s);
}

void InstallationSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job)
{
    const QUrl url = job->requestUrl();
    const auto refuse = [&](const QString& why, QWebEngineUrlRequestJob::Error error) {
        if (refused_)
            refused_(QStringLiteral("%1 %2").arg(url.toDisplayString(), why));
        job->fail(error);
    };
    if (job->requestMethod() != "GET")
        return refuse(QStringLiteral("is not a page of the installation"), QWebEngineUrlRequestJob::RequestDenied);
    const InstallationPages::Found found = pages_.find(url);
    if (found.path.isEmpty())
        return refuse(found.why,
                      found.missing ? QWebEngineUrlRequestJob::UrlNotFound : QWebEngineUrlRequestJob::RequestDenied);
    QString why;
    std::unique_ptr<QFile> body = openRegularFile(found.path, why);
    if (!body)
        return refuse(why, QWebEngineUrlRequestJob::RequestDenied);
    const QMimeType type = QMimeDatabase().mimeTypeForFile(found.path, QMimeDatabase::MatchExtension);
    // The job owns the file and closes it when the page is done with it.
    body->setParent(job);
    job->reply(type.name().toUtf8(), body.release());
}

}  // namespace tavro::web
