#include "apps/panel/registered_control.h"

#include "platform/registry/registry_file.h"
#include "src/shared/failure.h"

#include <QFile>

#include <dlfcn.h>

namespace tavro::panel {

namespace {

using namespace tavro::com;

Failure cannotCreate(const QString& why)
{
    return Failure(CannotCreateObject, QStringLiteral("ActiveX component can't create object: %1").arg(why),
                   QStringLiteral("Tavro.Panel"));
}

QString hex(HRESULT status)
{
    return QStringLiteral("0x%1").arg(static_cast<std::uint32_t>(status), 8, 16, QLatin1Char('0'));
}

}  // namespace

ComPtr<ITavroControl> createRegisteredControl(const QString& progId)
{
    QString problem;
    const auto entry = registry::findInprocServer(progId, &problem);
    if (!entry)
        throw cannotCreate(QStringLiteral("%1 is not registered in %2 or %3%4; register the module with "
                                          "tavro-panel --register")
                               .arg(progId, registry::registrationPath(), registry::systemRegistryPath(),
                                    problem.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(problem)));
    CLSID clsid{};
    if (!parseGuid(entry->clsid.toLatin1().constData(), clsid))
        throw cannotCreate(
            QStringLiteral("%1 is registered with the class id \"%2\", which is none").arg(progId, entry->clsid));

    // Loaded once and kept, as COM keeps an in-process server until the process ends.
    void* handle = dlopen(QFile::encodeName(entry->module).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw cannotCreate(QStringLiteral("cannot load the module %1 that %2 is registered with: %3")
                               .arg(entry->module, progId, QString::fromLocal8Bit(dlerror())));
    auto getClassObject = reinterpret_cast<DllGetClassObjectFunction>(dlsym(handle, "DllGetClassObject"));
    if (!getClassObject)
        throw cannotCreate(QStringLiteral("the module %1 has no DllGetClassObject").arg(entry->module));

    ComPtr<IClassFactory> factory;
    if (const HRESULT hr = getClassObject(clsid, IID_IClassFactory, factory.putVoid()); FAILED(hr) || !factory)
        throw cannotCreate(QStringLiteral("the module %1 has no class factory for %2 %3 (%4)")
                               .arg(entry->module, progId, entry->clsid, hex(hr)));
    ComPtr<ITavroControl> control;
    if (const HRESULT hr = factory->CreateInstance(nullptr, IID_ITavroControl, control.putVoid());
        FAILED(hr) || !control)
        throw cannotCreate(
            QStringLiteral("the class factory of %1 in %2 failed (%3)").arg(progId, entry->module, hex(hr)));
    return control;
}

}  // namespace tavro::panel
