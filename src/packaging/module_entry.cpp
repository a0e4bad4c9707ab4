/*
 * Implements the COM entry points of the module: handing out class factories, telling whether it
 * may be unloaded, and registering or unregistering its classes. Both registration calls share one
 * path, which finds the module's file and builds the same entries for adding and removing.
 */
#include "src/packaging/module_entry.h"

#include "src/packaging/control_objects.h"
#include "src/packaging/registration.h"

#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace tavro {

namespace {

// The module's own file, absolute, as registration records it.
QString modulePath()
{
    // dladdr names the file that holds the given address, so this finds the module itself and not
    // the host program. The name may be relative, hence the absolute path.
    Dl_info info{};
    if (dladdr(moduleAddress(), &info) == 0 || !info.dli_fname)
        return QString();
    return QFileInfo(QFile::decodeName(info.dli_fname)).absoluteFilePath();
}

com::HRESULT changeRegistration(bool add) noexcept
{
    // Exceptions must not reach the C entry points, so a standard exception gives the same status
    // as an unknown path.
    try {
        const QString path = modulePath();
        if (path.isEmpty())
            return com::SELFREG_E_CLASS;
        auto registry = packaging::createClassRegistry();
        const auto entries = packaging::registrationEntries(packaging::library(), path);
        return add ? registry->add(entries) : registry->remove(entries);
    } catch (const std::exception&) {
        return com::SELFREG_E_CLASS;
    }
}
}  // namespace

}  // namespace tavro

using namespace tavro::com;

// The module's four entry points: the only symbols it exports.

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow()
{
    // S_OK needs both counts at zero: live objects and server locks.
    return tavro::packaging::moduleInUse() ? S_FALSE : S_OK;
}

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // The caller's pointer is already null here, so an unknown class leaves no stale value behind.
    const tavro::packaging::ClassDescription* c = tavro::packaging::findClass(clsid);
    if (!c)
        return CLASS_E_CLASSNOTAVAILABLE;
    return tavro::packaging::createClassFactory(*c, riid, object);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    return tavro::changeRegistration(true);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    return tavro::changeRegistration(false);
}
