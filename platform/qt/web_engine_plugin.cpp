#include "platform/qt/web_engine_plugin.h"

#include "src/shared/failure.h"

#include <QFile>

#include <dlfcn.h>
#include <unistd.h>

namespace tavro::qt {

web::MakeWebPageView webEnginePlugin(const QString& pluginFile)
{
    static web::MakeWebPageView make = nullptr;
    if (make)
        return make;
    // The engine refuses its sandbox to root and ends the whole process at the first page, so
    // a host running as root gets the engine without it; it reads the setting when the first
    // page is made, after this. A host that set it itself keeps its own value.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        qCInfo(lcWeb) << "running as root: the web engine runs without its sandbox, which refuses root";
    }
    // Never unloaded: the engine's Qt types and threads outlive any one view.
    void* plugin = dlopen(QFile::encodeName(pluginFile).constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!plugin)
        throw Failure(FileNotFound,
                      QStringLiteral("the web engine cannot be loaded: %1 (%2)")
                          .arg(pluginFile, QString::fromLocal8Bit(dlerror())),
                      QStringLiteral("WebBrowser"), lcWeb);
    make = reinterpret_cast<web::MakeWebPageView>(dlsym(plugin, web::makeWebPageViewName));
    if (!make)
        throw Failure(FileNotFound,
                      QStringLiteral("the web engine cannot be loaded: %1 (no entry point %2)")
                          .arg(pluginFile, QLatin1String(web::makeWebPageViewName)),
                      QStringLiteral("WebBrowser"), lcWeb);
    return make;
}

}  // namespace tavro::qt
