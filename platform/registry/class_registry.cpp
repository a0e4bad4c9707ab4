// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "tavro/class_registry.h"

#include "platform/registry/registry_file.h"
#include "tavro/com_ptr.h"
#include "tavro/loaded_module.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tavro::com {

namespace {

// Finds the module that serves a COM class, by ProgID or class id, in two registry files and
// creates objects from it. A creation runs through lookUp, which has refusal judge the module's
// path, then loads the module, asks it for a class factory and lets that make the object. No state
// is kept here between calls. Failures come back as an HRESULT, with a text in problem when the
// caller passed one.
std::string hex(HRESULT status)
{
    // "0x", eight digits and the closing null make 11 characters.
    char text[11];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(status));
    return text;
}

const char* kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a directory";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

// Why the loader must not be handed a module file a registry names, or nothing when it may.
// The loader would search the library path for a bare name and the current folder for a
// relative one, and run the code of a file that someone else can change. A file that is not
// there is left to the loader, which says so.
std::optional<QString> refusal(const QString& module)
{
    if (!module.startsWith(u'/'))
        return QStringLiteral("it is not an absolute path");
    struct stat file {};
    // stat follows symbolic links, so type, mode and owner below are those of the file a link
    // leads to.
    if (stat(QFile::encodeName(module).constData(), &file) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return std::nullopt;
        // Any other error, such as EACCES on a folder of the path, refuses the module, since its
        // mode and owner stay unknown.
        return QStringLiteral("it cannot be examined (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
    }
    if (!S_ISREG(file.st_mode))
        return QStringLiteral("it is %1, not a regular file").arg(QLatin1String(kindOf(file.st_mode)));
    if (file.st_mode & S_IWOTH)
        return QStringLiteral("it is writable by others");
    // Mode 0777 is stopped by the check above, 0775 by this one, and 0755 passes both.
    if (file.st_mode & S_IWGRP)
        return QStringLiteral("it is writable by its group");
    if (file.st_uid != 0 && file.st_uid != geteuid())
        return QStringLiteral("it belongs to user %1, neither root nor the user running").arg(file.st_uid);
    return std::nullopt;
}

// The class of a name with its module, or why there is none: REGDB_E_CLASSNOTREG for a class
// the registry does not have, CO_E_DLLNOTFOUND for one whose module is refused.
std::optional<RegisteredClass> lookUp(std::string_view progIdOrClsid, std::string* problem, HRESULT* status)
{
    const QString name = QString::fromLocal8Bit(progIdOrClsid.data(), static_cast<qsizetype>(progIdOrClsid.size()));
    // The order is the precedence: the first file that has both the class and its module decides.
    const QString files[] = {registry::registrationPath(), registry::systemRegistryPath()};
    const auto fail = [&](HRESULT result, const QString& why) {
        *status = result;
        if (problem)
            *problem = why.toLocal8Bit().toStdString();
        return std::nullopt;
    };
    QString damaged;
    for (const QString& path : files) {
        QString why;
        const auto file = registry::RegistryFile::load(path, &why);
        if (!file) {
            // A file that cannot be loaded does not end the search; the first such reason is kept
            // and told only if no file has the class.
            if (damaged.isEmpty())
                damaged = why;
            continue;
        }
        // Starts again from the name for each file, so a class id found in one file is never
        // paired with a module from the other.
        QString clsid = name;
        // A name that opens with a brace is taken as a class id; any other is a ProgID, whose
        // CLSID key gives the id.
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
        if (!parseGuid(clsid.toLatin1().constData(), registered.clsid))
            return fail(REGDB_E_CLASSNOTREG,
                        QStringLiteral("%1 is registered in %2 with the class id \"%3\", which is none")
                            .arg(name, path, clsid));
        // A refused module ends the search, as a malformed class id does: the next file is not
        // tried in its place.
        if (const auto refused = refusal(*module))
            return fail(CO_E_DLLNOTFOUND, QStringLiteral("cannot load the module \"%1\" registered for %2 in %3: %4")
                                              .arg(*module, name, path, *refused));
        registered.module = QFile::encodeName(*module).toStdString();
        return registered;
    }
    return fail(
        REGDB_E_CLASSNOTREG,
        QStringLiteral("%1 is not registered in %2 or %3%4; register the module with tavro-panel --register")
            .arg(name, files[0], files[1], damaged.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(damaged)));
}

}  // namespace

std::string registrationFile() { return QFile::encodeName(registry::registrationPath()).toStdString(); }

std::string systemRegistryFile() { return QFile::encodeName(registry::systemRegistryPath()).toStdString(); }

// The status is dropped here, so only problem tells a missing class from a refused module.
std::optional<RegisteredClass> findClass(std::string_view progIdOrClsid, std::string* problem)
{
    HRESULT status = S_OK;
    return lookUp(progIdOrClsid, problem, &status);
}

HRESULT createInstance(std::string_view progIdOrClsid, REFIID riid, void** object, std::string* problem) noexcept
{
    return createModuleObject(progIdOrClsid, nullptr, riid, object, problem);
}

// The name finds the module; served, when given, is the class asked of that module in place of the
// registered one.
HRESULT createModuleObject(std::string_view progIdOrClsid, const CLSID* served, REFIID riid, void** object,
                           std::string* problem) noexcept
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    try {
        HRESULT status = S_OK;
        const auto registered = lookUp(progIdOrClsid, problem, &status);
        if (!registered)
            return status;
        // Declared before factory, so that the factory is released first when both go out of
        // scope.
        LoadedModule module;
        if (const HRESULT hr = loadModule(registered->module, &module, problem); FAILED(hr))
            return hr;
        const CLSID& wanted = served ? *served : registered->clsid;
        char clsid[39];
        formatGuid(wanted, clsid);
        const std::string name = served ? std::string("the class ") + clsid : std::string(progIdOrClsid) + " " + clsid;
        ComPtr<IClassFactory> factory;
        if (const HRESULT hr = module.getClassObject(wanted, IID_IClassFactory, factory.putVoid()); FAILED(hr) || !factory) {
            if (problem)
                *problem = "the module " + registered->module + " has no class factory for " + name + " (" + hex(hr) + ")";
            // A module that reports success but gives no factory must not pass as success, hence
            // E_UNEXPECTED.
            return FAILED(hr) ? hr : E_UNEXPECTED;
        }
        // The null first argument asks for an object that is not aggregated. On failure the
        // caller's pointer is cleared again, whatever the factory left in it.
        if (const HRESULT hr = factory->CreateInstance(nullptr, riid, object); FAILED(hr) || !*object) {
            *object = nullptr;
            if (problem)
                *problem = "the class factory of " + (served ? name : std::string(progIdOrClsid)) + " in " +
                           registered->module + " failed (" + hex(hr) + ")";
            return FAILED(hr) ? hr : E_UNEXPECTED;
        }
        return S_OK;
    } catch (...) {
        // Only the texts' allocations throw here.
        return E_OUTOFMEMORY;
    }
}

}  // namespace tavro::com
