// What the module is made of on this platform: the Qt kit for the controls' children, the
// database engine for SQLite and Access files, the operating-system services, and the class
// registry in registry files.
#include "platform/db/access_import_cache.h"
#include "platform/db/file_database_engine.h"
#include "platform/hmi/desktop_services.h"
#include "platform/hmi/profile_reader.h"
#include "src/packaging/module_entry.h"
#include "src/packaging/registration.h"
#include "platform/qt/desktop.h"
#include "platform/qt/module_views.h"
#include "platform/registry/registry_file.h"
#include "src/shared/failure.h"

#include <QApplication>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace tavro {

namespace {

// Operator messages: logged and recorded always, and shown modal unless the host has no
// operator. The record keeps each text as it was shown, in order.
class ModuleMessages : public MessageBoxService {
public:
    explicit ModuleMessages(bool onScreen) : onScreen_(onScreen) {}
    void show(const QString& text) override
    {
        texts_ << text;
        std::fprintf(stderr, "message: %s\n", text.toUtf8().constData());
        if (onScreen_)
            boxes_.show(text);
    }
    const QStringList& texts() const { return texts_; }

private:
    bool onScreen_;
    QStringList texts_;
    qt::QtMessageBoxes boxes_;
};

class QtModulePlatform : public packaging::ModulePlatform {
public:
    explicit QtModulePlatform(const packaging::SiteAccess& site)
        : messages_(site.ambientBoolean("MessageBoxes").value_or(true)), moduleFile_(moduleAddress())
    {
        // The panel's display is as wide as the effective resolution the module works out.
        screen_ = std::make_unique<qt::PanelScreen>([this] {
            const int width = module_ ? module_->global.Aufloesung : 0;
            return static_cast<float>(width >= 800 ? width : 1280);
        });
    }

    void completeServices(ModuleServices& s) override
    {
        // Every engine of the module shares its imports of Access files.
        s.createDatabaseEngine = [imports = imports_] { return std::make_unique<db::FileDatabaseEngine>(imports); };
        s.messages = &messages_;
        s.pictures = &pictures_;
        s.files = &files_;
        s.moduleFile = &moduleFile_;
        s.profiles = &profiles_;
        s.screen = screen_.get();
    }
    void attach(Module& module) override { module_ = &module; }

    std::unique_ptr<packaging::ControlView> createHelp(Module& module, const packaging::SiteAccess& site,
                                                       const packaging::ChildControlMaker& makeChild) override
    {
        return std::make_unique<qt::QtHelpView>(module, site, screen_->twipsPerPixelX(), makeChild, messages_.texts());
    }
    std::unique_ptr<packaging::ControlView> createSMSMail(Module& module, const packaging::SiteAccess& site,
                                                          packaging::ControlView* parent) override
    {
        return std::make_unique<qt::QtSMSMailView>(module, site, screen_->twipsPerPixelX(),
                                                   dynamic_cast<qt::QtHelpView*>(parent));
    }

private:
    ModuleMessages messages_;
    std::shared_ptr<db::AccessImportCache> imports_ = std::make_shared<db::AccessImportCache>();
    hmi::NormalFileQuery files_;
    hmi::ImagePictureLoader pictures_;
    hmi::LoadedModuleFile moduleFile_;
    hmi::IniProfileReader profiles_;
    std::unique_ptr<qt::PanelScreen> screen_;
    Module* module_ = nullptr;
};

// Registration into the registry file that TAVRO_REGISTRY names, else the user's.
class FileClassRegistry : public packaging::ClassRegistry {
public:
    com::HRESULT add(const std::vector<packaging::RegistrationEntry>& entries) noexcept override
    {
        return change([&](registry::RegistryFile& file) {
            for (const auto& e : entries) {
                if (e.value)
                    file.setString(e.key, e.name, *e.value);
                else
                    file.addKey(e.key);
            }
        });
    }
    com::HRESULT remove(const std::vector<packaging::RegistrationEntry>& entries) noexcept override
    {
        return change([&](registry::RegistryFile& file) {
            QStringList keys;
            for (const auto& e : entries) {
                if (e.value)
                    file.removeValue(e.key, e.name);
                if (!keys.contains(e.key, Qt::CaseInsensitive))
                    keys << e.key;
            }
            // Deepest keys first, so that a parent we emptied goes after its children.
            std::sort(keys.begin(), keys.end(),
                      [](const QString& a, const QString& b) { return a.count(u'\\') > b.count(u'\\'); });
            for (const QString& key : keys)
                file.removeKeyIfEmpty(key);
        });
    }

private:
    template <class F>
    com::HRESULT change(F&& edit) noexcept
    {
        try {
            const QString path = registry::registrationPath();
            QString problem;
            auto file = registry::RegistryFile::load(path, &problem);
            if (!file) {
                std::fprintf(stderr, "Tavro: %s\n", problem.toUtf8().constData());
                return com::REGDB_E_DAMAGED;
            }
            edit(*file);
            if (!file->save(path, &problem)) {
                std::fprintf(stderr, "Tavro: %s\n", problem.toUtf8().constData());
                return com::SELFREG_E_CLASS;
            }
            return com::S_OK;
        } catch (const std::exception&) {
            return com::SELFREG_E_CLASS;
        }
    }
};

}  // namespace

std::unique_ptr<packaging::ModulePlatform> packaging::createModulePlatform(const SiteAccess& site)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        throw Failure(CannotCreateObject, QStringLiteral("the controls need a QApplication on the host's thread"));
    return std::make_unique<QtModulePlatform>(site);
}

std::unique_ptr<packaging::ClassRegistry> packaging::createClassRegistry()
{
    return std::make_unique<FileClassRegistry>();
}

}  // namespace tavro
