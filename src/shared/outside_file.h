// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QByteArray>
#include <QString>

namespace tavro {

// The kinds of file read from an installation, a registry or a configuration. Each has a
// largest size that such a file has any reason to be; anything larger is refused unread.
enum class FileKind {
    IniFile,
    Picture,
    Page,
    Database,
    RegistryFile,
    VariablesFile,
    ConfigurationFile,
    ModuleFile,
    TranslationFile,
    InstallationFile,  // any file of an installation read for its bytes alone, a video among them
    Form  // a form made in Qt Designer
};

// Why a file was refused.
enum class FileProblem { None, Missing, CannotOpen, NotRegularFile, OutsideFolder, TooLarge, CannotRead };

// The largest file of a kind, in bytes (a whole number of megabytes).
qint64 largestFile(FileKind kind);
// The kind as a sentence names it: "INI file", "picture".
QString fileKindName(FileKind kind);

// The one way to read a file that comes from outside: an installation, a registry, a
// configuration. It is opened without ever waiting on it (a FIFO or a device cannot hold the
// caller up), and everything is checked on the open descriptor, so that nothing can be swapped
// in between the check and the read: a regular file only, no larger than its kind allows, and,
// when a folder is given, lying inside that folder after every symbolic link. A refusal says in
// one sentence what is wrong and names the file; the reader itself reports nothing, so that
// its caller reports it once, in its own way.
class OutsideFile {
public:
    OutsideFile(const QString& path, FileKind kind, const QString& folder = QString());
    ~OutsideFile();
    OutsideFile(OutsideFile&& other) noexcept;
    OutsideFile& operator=(OutsideFile&&) = delete;
    OutsideFile(const OutsideFile&) = delete;
    OutsideFile& operator=(const OutsideFile&) = delete;

    bool isOpen() const { return problem_ == FileProblem::None; }
    FileProblem problem() const { return problem_; }
    // The refusal as a sentence that names the file; empty while the file is open.
    const QString& why() const { return why_; }
    const QString& path() const { return path_; }
    FileKind kind() const { return kind_; }
    // Where the open file lies after every symbolic link: the name to hand a library that
    // opens files by name itself, once the checks are done.
    const QString& realPath() const { return realPath_; }
    qint64 size() const { return size_; }
    // The time of its last change, in milliseconds since 1970.
    qint64 modified() const { return modified_; }
    // The open descriptor, for a reader that takes the file as a stream (a picture decoder);
    // it stays the file's, -1 once refused.
    int descriptor() const { return descriptor_; }

    // The whole file. A file that cannot be read, or that has grown beyond its kind's largest
    // size since it was opened, is refused (problem() and why() say so) and gives nothing.
    QByteArray readAll();
    // At most count bytes from offset on, for a look at a header or a trailer; a failed read
    // gives nothing.
    QByteArray readAt(qint64 offset, qint64 count);

private:
    void refuse(FileProblem problem, const QString& why);

    QString path_;
    FileKind kind_;
    int descriptor_ = -1;
    qint64 size_ = 0;
    qint64 modified_ = 0;
    QString realPath_;
    FileProblem problem_ = FileProblem::None;
    QString why_;
};

}  // namespace tavro
