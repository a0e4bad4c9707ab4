// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "src/shared/module.h"

#include "src/shared/failure.h"

#include <QDir>

namespace tavro {

namespace {

// Creates and keeps the module's outside objects and hands out references to them and to the
// platform's services. An object is made by its factory when first asked for, and later calls
// return the same one. If the factory is absent or gives null, the call throws and the slot stays
// empty, so the next call tries again. The services are borrowed pointers, checked for null at
// each request.
template <class T>
T& createOnFirstUse(std::unique_ptr<T>& held, const std::function<std::unique_ptr<T>()>& factory, const char* what)
{
    if (!held) {
        if (factory)
            held = factory();
        if (!held)
            throw Failure(CannotCreateObject,
                          QStringLiteral("ActiveX component can't create object: %1").arg(QLatin1String(what)));
    }
    return *held;
}

template <class T>
T& require(T* service, const char* what)
{
    if (!service)
        throw objectNotSet(QLatin1String(what));
    return *service;
}

}  // namespace

// global and ini are declared before services_ and so are built first: their constructors may keep
// the reference to the module but must not call it.
Module::Module(ModuleServices services) : global(*this), ini(*this), services_(std::move(services)) {}

VariableService& Module::variables()
{
    return createOnFirstUse(variables_, services_.createVariables, "variable service");
}
ApplicationService& Module::application()
{
    return createOnFirstUse(application_, services_.createApplication, "application service");
}
// Asks the application service each time. cleanPath works on the text alone, turning "C:/Hmi/."
// into "C:/Hmi", and does not resolve symbolic links.
QString Module::installationFolder() { return QDir::cleanPath(application().path(QStringLiteral("."))); }
DatabaseEngine& Module::databaseEngine()
{
    return createOnFirstUse(databaseEngine_, services_.createDatabaseEngine, "database engine");
}
std::unique_ptr<ProjectTexts> Module::createProjectTexts()
{
    // A local, empty holder, so each call makes a new object yet shares the null check.
    std::unique_ptr<ProjectTexts> texts;
    createOnFirstUse(texts, services_.createProjectTexts, "project text service");
    return texts;
}
std::unique_ptr<ErrorSink> Module::createErrorSink()
{
    // Returns null instead of throwing; FehlerMelden checks for that itself.
    return services_.createErrorSink ? services_.createErrorSink() : nullptr;
}

MessageBoxService& Module::messages() { return require(services_.messages, "message box"); }
void Module::showMessage(LogArea area, const QString& text)
{
    // Logged first, so the message is on record even if no message box service was supplied. Only
    // the log gets the escaped text.
    qCWarning(area()).noquote() << QStringLiteral("message: ") + printable(text);
    messages().show(text);
}
PictureLoader& Module::pictures() { return require(services_.pictures, "picture loader"); }
FileQuery& Module::files() { return require(services_.files, "file query"); }
ModuleFile& Module::moduleFile() { return require(services_.moduleFile, "module file"); }
ProfileReader& Module::profiles() { return require(services_.profiles, "profile reader"); }
ScreenMetrics& Module::screen() { return require(services_.screen, "screen"); }

}  // namespace tavro
