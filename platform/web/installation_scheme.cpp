// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "platform/web/installation_scheme.h"

#include "src/shared/outside_file.h"

#include <QFile>
#include <QMimeDatabase>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace tavro::web {

namespace {

// Opens a file of the page the one way outside files are opened (never waiting on it, a
// regular file of a page's size only, checked on the open descriptor); the job then reads it as
// the page takes it, once, never held whole, from a descriptor of its own.
std::unique_ptr<QFile> openPageFile(const QString& path, QString& why)
{
    OutsideFile checked(path, FileKind::Page);
    // The refusal follows the page's address in the note, so it says only what is wrong.
    switch (checked.problem()) {
    case FileProblem::None: break;
    case FileProblem::NotRegularFile: why = QStringLiteral("is not a regular file"); return nullptr;
    case FileProblem::TooLarge:
        why = QStringLiteral("is larger than %1 MB").arg(largestFile(FileKind::Page) >> 20);
        return nullptr;
    case FileProblem::OutsideFolder: why = QStringLiteral("is not in the installation"); return nullptr;
    case FileProblem::Missing:
    case FileProblem::CannotOpen: why = QStringLiteral("cannot be opened"); return nullptr;
    case FileProblem::CannotRead: why = QStringLiteral("cannot be read"); return nullptr;
    }
    const int fd = ::fcntl(checked.descriptor(), F_DUPFD_CLOEXEC, 0);
    auto file = std::make_unique<QFile>();
    if (fd < 0 || !file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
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
    std::unique_ptr<QFile> body = openPageFile(found.path, why);
    if (!body)
        return refuse(why, QWebEngineUrlRequestJob::RequestDenied);
    const QMimeType type = QMimeDatabase().mimeTypeForFile(found.path, QMimeDatabase::MatchExtension);
    // The job owns the file and closes it when the page is done with it.
    body->setParent(job);
    job->reply(type.name().toUtf8(), body.release());
}

}  // namespace tavro::web
