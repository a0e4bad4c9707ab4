// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "src/shared/logging.h"

#include <QString>

namespace tavro::qt {

// The file of a plugin that lies beside the module file (TavroWebEngine.so, TavroMedia.so).
QString pluginBeside(const QString& moduleFile, const char* pluginFile);

// The entry point named entry of the plugin in pluginFile, which is opened at its first use and
// kept for the life of the process: the Qt types and threads of what it makes outlive any one
// object. Throws a Failure from source, logged under area, saying that what ("the web engine")
// cannot be loaded and naming the file, when the file cannot be opened or lacks the entry.
void* pluginEntry(const QString& pluginFile, const char* entry, const QString& what, const QString& source,
                  LogArea area);

template <class Entry>
Entry pluginEntry(const QString& pluginFile, const char* entry, const QString& what, const QString& source,
                  LogArea area)
{
    return reinterpret_cast<Entry>(pluginEntry(pluginFile, entry, what, source, area));
}

}  // namespace tavro::qt
