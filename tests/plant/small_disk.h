// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QByteArray>
#include <QString>

namespace tavro::testing {

// A small disk of the test's own: a tmpfs mounted in a mount namespace of the test process, which
// the programs it starts share and which ends with the process, so nothing is left mounted.
class SmallDisk {
public:
    // Gives the process its own mount namespace; false where that is not allowed (no
    // CAP_SYS_ADMIN, or threads already running).
    static bool possible();
    // Mounts a tmpfs of the size ("size=2m") on the folder, which is made if missing.
    SmallDisk(const QString& folder, const char* size);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    // Writes the file until the disk is full; false when something else stopped it.
    bool fill(const QString& file);

private:
    QByteArray folder_;
    bool mounted_ = false;
};

}  // namespace tavro::testing
