// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "platform/qt/plugin_entry.h"

#include "src/shared/failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace tavro::qt {

// Finds a plugin's file next to a module and resolves a named symbol in it, turning either loader
// failure into a Failure that names the file.
QString pluginBeside(const QString& moduleFile, const char* pluginFile)
{
    return QDir(QFileInfo(moduleFile).absolutePath()).filePath(QLatin1String(pluginFile));
}

void* pluginEntry(const QString& pluginFile, const char* entry, const QString& what, const QString& source,
                  LogArea area)
{
    // Never unloaded; opening it again finds the one already open.
    void* plugin = dlopen(QFile::encodeName(pluginFile).constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    // RTLD_NOW makes an unresolved function fail here instead of at a later call. dlerror() tells
    // only of the latest failure, so no other dl call may come before it.
    if (!plugin)
        throw Failure(
            FileNotFound,
            QStringLiteral("%1 cannot be loaded: %2 (%3)").arg(what, pluginFile, QString::fromLocal8Bit(dlerror())),
            source, area);
    void* address = dlsym(plugin, entry);
    if (!address)
        throw Failure(
            FileNotFound,
            QStringLiteral("%1 cannot be loaded: %2 (no entry point %3)").arg(what, pluginFile, QLatin1String(entry)),
            source, area);
    return address;
}

}  // namespace tavro::qt
