// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "src/shared/outside_file.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavro {

namespace {

constexpr qint64 megabytes(qint64 n) { return n << 20; }

// The file an open descriptor refers to, after every symbolic link: the kernel knows it,
// whatever the name has become since it was opened. One read of the descriptor's link, and
// no stat of it: the descriptor was checked already.
QString realPathOf(int descriptor, const QString& path)
{
    char link[PATH_MAX];
    const QByteArray proc = "/proc/self/fd/" + QByteArray::number(descriptor);
    const ssize_t n = ::readlink(proc.constData(), link, sizeof link);
    // readlink cuts a long target without an error, so a result that fills the whole buffer may be
    // incomplete. In that case, or when /proc gives nothing, the path is resolved by name instead.
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof link))
        return QFileInfo(path).canonicalFilePath();
    return QFile::decodeName(QByteArray(link, n));
}

bool liesIn(const QString& real, const QString& folder)
{
    // The folder is resolved as well, because real already has its links followed and the two are
    // compared as text. A folder that does not exist resolves to an empty string and contains
    // nothing.
    const QString top = QFileInfo(folder).canonicalFilePath();
    if (top.isEmpty() || real.isEmpty())
        return false;
    // The added slash keeps /opt/hmi2/a.ini from counting as inside /opt/hmi. The root needs its
    // own case, since "/" plus a slash would match no path.
    return top == QLatin1String("/") || real.startsWith(top + u'/');
}

}  // namespace

qint64 largestFile(FileKind kind)
{
    switch (kind) {
    // Five thousand lines of a panel's settings, in UTF-16 at that.
    case FileKind::IniFile: return megabytes(2);
    // An uncompressed bitmap of 8000 by 8000 pixels.
    case FileKind::Picture: return megabytes(256);
    case FileKind::Page: return megabytes(64);
    // Access's own limit for a database file.
    case FileKind::Database: return megabytes(2048);
    case FileKind::RegistryFile: return megabytes(4);
    case FileKind::VariablesFile: return megabytes(16);
    // A broker, an outbox, servers and recipient lists.
    case FileKind::ConfigurationFile: return megabytes(1);
    // The module with its debugging information.
    case FileKind::ModuleFile: return megabytes(256);
    // Every text of a large installation in one language, with its comments.
    case FileKind::TranslationFile: return megabytes(64);
    // As large as the largest kind above, read piece by piece.
    case FileKind::InstallationFile: return megabytes(2048);
    // Hundreds of widgets with their properties and texts.
    case FileKind::Form: return megabytes(4);
    }
    return 0;
}

QString fileKindName(FileKind kind)
{
    switch (kind) {
    case FileKind::IniFile: return QStringLiteral("INI file");
    case FileKind::Picture: return QStringLiteral("picture");
    case FileKind::Page: return QStringLiteral("page");
    case FileKind::Database: return QStringLiteral("database");
    case FileKind::RegistryFile: return QStringLiteral("registry file");
    case FileKind::VariablesFile: return QStringLiteral("variables file");
    case FileKind::ConfigurationFile: return QStringLiteral("configuration file");
    case FileKind::ModuleFile: return QStringLiteral("module file");
    case FileKind::TranslationFile: return QStringLiteral("translation file");
    case FileKind::InstallationFile: return QStringLiteral("file");
    case FileKind::Form: return QStringLiteral("form");
    }
    return QStringLiteral("file");
}

OutsideFile::OutsideFile(const QString& path, FileKind kind, const QString& folder) : path_(path), kind_(kind)
{
    const QString name = fileKindName(kind);
    // open takes a C string, which would end at an embedded NUL and so name a different file from
    // the one given.
    if (path.isEmpty() || path.contains(QChar(0))) {
        refuse(FileProblem::Missing, QStringLiteral("cannot open the %1: %2").arg(name, path));
        return;
    }
    // O_NONBLOCK keeps open from waiting for a writer on a FIFO, O_NOCTTY keeps a terminal from
    // becoming the controlling one, and O_CLOEXEC keeps the descriptor out of programs the process
    // executes.
    descriptor_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor_ < 0) {
        // ENOTDIR means that a part of the path used as a folder is not one, so the file cannot
        // exist either. Other errors, such as a denied permission, give CannotOpen.
        const bool missing = errno == ENOENT || errno == ENOTDIR;
        refuse(missing ? FileProblem::Missing : FileProblem::CannotOpen,
               QStringLiteral("cannot open the %1: %2").arg(name, path));
        return;
    }
    struct stat info {};
    if (::fstat(descriptor_, &info) != 0) {
        refuse(FileProblem::CannotOpen, QStringLiteral("cannot open the %1: %2").arg(name, path));
        return;
    }
    if (!S_ISREG(info.st_mode)) {
        refuse(FileProblem::NotRegularFile, QStringLiteral("the %1 is not a regular file: %2").arg(name, path));
        return;
    }
    realPath_ = realPathOf(descriptor_, path);
    if (!folder.isEmpty() && !liesIn(realPath_, folder)) {
        refuse(FileProblem::OutsideFolder, QStringLiteral("the %1 leads outside %2: %3").arg(name, folder, path));
        return;
    }
    size_ = info.st_size;
    // Seconds and nanoseconds become milliseconds: 5 s and 250,000,000 ns give 5250.
    modified_ = qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1'000'000;
    // A file of exactly the largest size passes.
    if (size_ > largestFile(kind))
        refuse(FileProblem::TooLarge,
               QStringLiteral("the %1 is larger than %2 MB: %3").arg(name).arg(largestFile(kind) >> 20).arg(path));
}

OutsideFile::~OutsideFile()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

// The source's descriptor becomes -1, so its destructor does not close the file that now belongs
// to this object.
OutsideFile::OutsideFile(OutsideFile&& other) noexcept
    : path_(std::move(other.path_)), kind_(other.kind_), descriptor_(std::exchange(other.descriptor_, -1)),
      size_(other.size_), modified_(other.modified_), realPath_(std::move(other.realPath_)), problem_(other.problem_),
      why_(std::move(other.why_))
{
}

void OutsideFile::refuse(FileProblem problem, const QString& why)
{
    problem_ = problem;
    why_ = why;
    if (descriptor_ >= 0)
        ::close(descriptor_);
    descriptor_ = -1;
}

QByteArray OutsideFile::readAt(qint64 offset, qint64 count)
{
    if (!isOpen() || count <= 0 || offset < 0)
        return {};
    // The request is capped at the kind's largest size before any memory is allocated for it.
    QByteArray bytes(static_cast<qsizetype>(std::min(count, largestFile(kind_))), Qt::Uninitialized);
    qsizetype got = 0;
    while (got < bytes.size()) {
        // pread carries its own offset and leaves the descriptor's position alone, so reads do not
        // affect one another.
        const ssize_t n =
            ::pread(descriptor_, bytes.data() + got, static_cast<size_t>(bytes.size() - got), offset + got);
        if (n < 0 && errno == EINTR)
            continue;
        // End of file and a read error both end the loop with the bytes got so far; neither
        // refuses the file.
        if (n <= 0)
            break;
        got += n;
    }
    bytes.truncate(got);
    return bytes;
}

QByteArray OutsideFile::readAll()
{
    if (!isOpen())
        return {};
    const qint64 largest = largestFile(kind_);
    // One byte more than allowed tells a file that grew since it was opened from one that fits.
    QByteArray bytes(static_cast<qsizetype>(std::min(size_, largest) + 1), Qt::Uninitialized);
    qsizetype got = 0;
    for (;;) {
        // Only a read of 0 bytes proves the end of the file, so a full buffer has to grow first. A
        // file of 100 bytes starts with a buffer of 101 and normally ends without growing; if more
        // data has arrived, the buffer doubles to 202, and so on up to largest + 1. When it is
        // full at that size, the file is too large.
        if (got == bytes.size()) {
            if (bytes.size() > largest)
                break;
            bytes.resize(static_cast<qsizetype>(std::min<qint64>(bytes.size() * 2, largest + 1)));
        }
        const ssize_t n = ::pread(descriptor_, bytes.data() + got, static_cast<size_t>(bytes.size() - got), got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // The error text is taken first, because the close inside refuse may change errno.
            const QString error = QString::fromLocal8Bit(std::strerror(errno));
            refuse(FileProblem::CannotRead,
                   QStringLiteral("cannot read the %1: %2 (%3)").arg(fileKindName(kind_), path_, error));
            return {};
        }
        if (n == 0)
            break;
        got += n;
    }
    if (got > largest) {
        refuse(
            FileProblem::TooLarge,
            QStringLiteral("the %1 is larger than %2 MB: %3").arg(fileKindName(kind_)).arg(largest >> 20).arg(path_));
        return {};
    }
    bytes.truncate(got);
    return bytes;
}

}  // namespace tavro
