#include "platform/qt/web_page_view.h"

#include "src/packaging/module_entry.h"
#include "src/shared/failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace tavro::qt {

namespace {

// The folder of the module file that holds the controls' code.
QString moduleFolder()
{
    Dl_info info{};
    if (dladdr(moduleAddress(), &info) == 0 || !info.dli_fname)
        return QString();
    return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
}

}  // namespace

MakeWebPageView webEnginePlugin()
{
    static MakeWebPageView make = nullptr;
    if (make)
        return make;
    const QString path = QDir(moduleFolder()).filePath(QLatin1String(webEnginePluginFile));
    // Never unloaded: the engine's Qt types and threads outlive any one view.
    void* plugin = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!plugin)
        throw Failure(
            FileNotFound,
            QStringLiteral("the web engine cannot be loaded: %1 (%2)").arg(path, QString::fromLocal8Bit(dlerror())),
            QStringLiteral("WebBrowser"));
    make = reinterpret_cast<MakeWebPageView>(dlsym(plugin, makeWebPageViewName));
    if (!make)
        throw Failure(FileNotFound,
                      QStringLiteral("the web engine cannot be loaded: %1 (no entry point %2)")
                          .arg(path, QLatin1String(makeWebPageViewName)),
                      QStringLiteral("WebBrowser"));
    return make;
}

}  // namespace tavro::qt
