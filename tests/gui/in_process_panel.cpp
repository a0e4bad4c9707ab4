#include "in_process_panel.h"

#include "platform/db/access_import_cache.h"
#include "platform/db/file_database_engine.h"
#include "platform/hmi/project_texts.h"
#include "platform/hmi/variable_store.h"
#include "src/packaging/module_entry.h"
#include "src/smsmail/smsmail.h"

namespace tavro::testing {

InProcessPanel::InProcessPanel(const QString& root, const std::vector<std::pair<QString, QString>>& sets, int language)
    : language_(language), platform_(root, moduleAddress())
{
    platform_.errors.setEcho(false);
    context_.fontSubstitute = QStringLiteral("DejaVu Sans");
    context_.resolveFile = [this](const QString& name) { return platform_.installation.resolve(name); };
    context_.installationRoot = platform_.installation.root();
    for (const auto& [name, value] : sets)
        setVariable(name, value);
}

InProcessPanel::~InProcessPanel() { widget_.reset(); }

void InProcessPanel::setVariable(const QString& name, const QString& value)
{
    platform_.variables.write(name, hmi::VariableStore::parse(value));
}

void InProcessPanel::createHelp()
{
    widget_.reset();
    context_.drawing = QJsonArray();
    db::FileDatabaseEngine engine;
    std::shared_ptr<const hmi::ProjectTextFile> texts;
    try {
        texts = std::make_shared<hmi::ProjectTextFile>(engine, platform_.projectFilePath(SMSMail::projectFile()));
    } catch (const Failure&) {
    }
    context_.texts = std::make_shared<hmi::TextCatalogue>(texts, language_);
    // The panel's display is as wide as the effective resolution the module works out.
    screen_ = std::make_unique<qt::PanelScreen>([this] {
        const int width = module_ ? module_->global.Aufloesung : 0;
        return static_cast<float>(width >= 800 ? width : 1280);
    });
    context_.twipsPerPixel = screen_->twipsPerPixelX();
    module_ = std::make_unique<Module>(platform_.moduleServices(
        [imports = std::make_shared<db::AccessImportCache>()] {
            return std::make_unique<db::FileDatabaseEngine>(imports);
        },
        messages_, *screen_));
    widget_ = std::make_unique<qt::HelpWidget>(context_, *module_);
}

}  // namespace tavro::testing
