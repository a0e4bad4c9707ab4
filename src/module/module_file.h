#pragma once

#include <QString>

namespace tavro::module {

// The absolute path of the file this code was loaded from: the module, when it runs as one.
// Empty when the loader cannot tell.
QString moduleFilePath();

// The web engine plugin that lies beside the module and that the browser opens at its first
// page.
QString webEnginePluginBeside(const QString& moduleFile);

}  // namespace tavro::module
