// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "tests/plant/small_disk.h"

#include <QDir>
#include <QFile>

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstdio>

namespace tavro::testing {

// Provides a tmpfs that a test can fill up. possible() has to succeed first, because it makes the
// mounts private in a new namespace, so that the constructor's mount does not spread to the rest
// of the machine. The destructor detaches only what was really mounted.
bool SmallDisk::possible()
{
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

SmallDisk::SmallDisk(const QString& folder, const char* size) : folder_(QFile::encodeName(folder))
{
    QDir().mkpath(folder);
    mounted_ = ::mount("tavro-test", folder_.constData(), "tmpfs", 0, size) == 0;
}

SmallDisk::~SmallDisk()
{
    // Lazily: a program of the test may still hold a file on it.
    if (mounted_)
        ::umount2(folder_.constData(), MNT_DETACH);
}

bool SmallDisk::fill(const QString& file)
{
    std::FILE* f = std::fopen(QFile::encodeName(file).constData(), "wb");
    if (!f)
        return false;
    const QByteArray block(4096, 'x');
    // Cleared so that an ENOSPC from an earlier call cannot pass for a full disk. Flushing each
    // block brings the error out inside the loop.
    errno = 0;
    while (std::fwrite(block.constData(), 1, static_cast<size_t>(block.size()), f) ==
               static_cast<size_t>(block.size()) &&
           std::fflush(f) == 0) {
    }
    const bool full = errno == ENOSPC;
    std::fclose(f);
    return full;
}

}  // namespace tavro::testing
