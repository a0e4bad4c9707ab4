// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "platform/qt/web_engine_plugin.h"

#include "platform/qt/plugin_entry.h"

#include <unistd.h>

namespace tavro::qt {

web::MakeWebPageView webEnginePlugin(const QString& pluginFile)
{
    // The engine refuses its sandbox to root and ends the whole process at the first page, so
    // a host running as root gets the engine without it; it reads the setting when the first
    // page is made, after this. A host that set it itself keeps its own value.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        qCInfo(lcWeb) << "running as root: the web engine runs without its sandbox, which refuses root";
    }
    return pluginEntry<web::MakeWebPageView>(pluginFile, web::makeWebPageViewName, QStringLiteral("the web engine"),
                                             QStringLiteral("WebBrowser"), lcWeb);
}

}  // namespace tavro::qt
