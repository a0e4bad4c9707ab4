#include "tavro/class_registry.h"

#include "platform/registry/registry_file.h"
#include "tavro/com_ptr.h"
#include "tavro/loaded_module.h"

#include <QFile>

#include <cstdio>

namespace tavro::com {

namespace {

std::string hex(HRESULT status)
{
    char text[11];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(status));
    return text;
}

}  // namespace

std::string registrationFile() { return QFile::encodeName(registry::registrationPath()).toStdString(); }

std::string systemRegistryFile() { return QFile::encodeName(registry::systemRegistryPath()).toStdString(); }

std::optional<RegisteredClass> findClass(std::string_view progIdOrClsid, std::string* problem)
{
    const QString name = QString::fromLocal8Bit(progIdOrClsid.data(), static_cast<qsizetype>(progIdOrClsid.size()));
    const QString files[] = {registry::registrationPath(), registry::systemRegistryPath()};
    QString damaged;
    for (const QString& path : files) {
        QString why;
        const auto file = registry::RegistryFile::load(path, &why);
        if (!file) {
            if (damaged.isEmpty())
                damaged = why;
            continue;
        }
        QString clsid = name;
        if (!clsid.startsWith(u'{')) {
            const auto found = file->string(QStringLiteral("HKEY_CLASSES_ROOT\\%1\\CLSID").arg(name), QString());
            if (!found)
                continue;
            clsid = *found;
        }
        const auto module =
            file->string(QStringLiteral("HKEY_CLASSES_ROOT\\CLSID\\%1\\InprocServer32").arg(clsid), QString());
        if (!module)
            continue;
        RegisteredClass registered{};
        if (!parseGuid(clsid.toLatin1().constData(), registered.clsid)) {
            if (problem)
                *problem = QStringLiteral("%1 is registered in %2 with the class id \"%3\", which is none")
                               .arg(name, path, clsid)
                               .toLocal8Bit()
                               .toStdString();
            return std::nullopt;
        }
        registered.module = QFile::encodeName(*module).toStdString();
        return registered;
    }
    if (problem)
        *problem =
            QStringLiteral("%1 is not registered in %2 or %3%4; register the module with tavro-panel --register")
                .arg(name, files[0], files[1], damaged.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(damaged))
                .toLocal8Bit()
                .toStdString();
    return std::nullopt;
}

HRESULT createInstance(std::string_view progIdOrClsid, REFIID riid, void** object, std::string* problem) noexcept
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    try {
        const auto registered = findClass(progIdOrClsid, problem);
        if (!registered)
            return REGDB_E_CLASSNOTREG;
        LoadedModule module;
        if (const HRESULT hr = loadModule(registered->module, &module, problem); FAILED(hr))
            return hr;
        char clsid[39];
        formatGuid(registered->clsid, clsid);
        const std::string name(progIdOrClsid);
        ComPtr<IClassFactory> factory;
        if (const HRESULT hr = module.getClassObject(registered->clsid, IID_IClassFactory, factory.putVoid());
            FAILED(hr) || !factory) {
            if (problem)
                *problem = "the module " + registered->module + " has no class factory for " + name + " " + clsid +
                           " (" + hex(hr) + ")";
            return FAILED(hr) ? hr : E_UNEXPECTED;
        }
        if (const HRESULT hr = factory->CreateInstance(nullptr, riid, object); FAILED(hr) || !*object) {
            *object = nullptr;
            if (problem)
                *problem = "the class factory of " + name + " in " + registered->module + " failed (" + hex(hr) + ")";
            return FAILED(hr) ? hr : E_UNEXPECTED;
        }
        return S_OK;
    } catch (...) {
        // Only the texts' allocations throw here.
        return E_OUTOFMEMORY;
    }
}

}  // namespace tavro::com
