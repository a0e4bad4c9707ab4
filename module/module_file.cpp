// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "module/module_file.h"

#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace tavro::module {

namespace {
// Finds the loaded file by asking dladdr which one contains this constant's address; only the
// address matters, the value is not read.
const char moduleMarker = 0;
}

QString moduleFilePath()
{
    Dl_info info{};
    if (dladdr(&moduleMarker, &info) == 0 || !info.dli_fname)
        return QString();
    return QFileInfo(QFile::decodeName(info.dli_fname)).absoluteFilePath();
}

}  // namespace tavro::module
