/*
 * Sets up a help control in the test's own process. The constructor prepares a platform with its
 * variables, and createHelp() then stacks a site, a module instance and a view on it. Until the
 * first createHelp() there is no instance, so messages() falls back to an empty list.
 */
#include "in_process_panel.h"

#include "apps/panel/panel_site.h"
#include "platform/db/file_database_engine.h"
#include "platform/hmi/project_texts.h"
#include "platform/hmi/variable_store.h"
#include "src/smsmail/smsmail.h"

namespace tavro::testing {

InProcessPanel::InProcessPanel(const QString& root, const std::vector<std::pair<QString, QString>>& sets, int language)
    : language_(language), platform_(root)
{
    // The HMI reads its project texts with an engine of its own, as the panel host does.
    platform_.useDatabaseEngine([] { return std::make_unique<db::FileDatabaseEngine>(); });
    for (const auto& [name, value] : sets)
        setVariable(name, value);
}

InProcessPanel::~InProcessPanel()
{
    // The view was made from *instance_, so it goes before the instance does.
    view_.reset();
    instance_.reset();
}

void InProcessPanel::setVariable(const QString& name, const QString& value)
{
    platform_.variables.write(name, hmi::VariableStore::parse(value));
}

const QStringList& InProcessPanel::messages() const
{
    return instance_ ? instance_->platform().messages() : noMessages_;
}

void InProcessPanel::createHelp()
{
    view_.reset();
    instance_.reset();
    db::FileDatabaseEngine engine;
    std::shared_ptr<const hmi::ProjectTextFile> texts;
    // A Failure here leaves texts null, and the site is then made without project texts instead of
    // ending the test.
    try {
        texts = std::make_shared<hmi::ProjectTextFile>(engine, platform_.projectFilePath(SMSMail::projectFile()));
    } catch (const Failure&) {
    }
    panel::SiteSettings settings{QStringLiteral("DejaVu Sans"), false, QString()};
    const auto site = panel::makePanelSite(platform_, std::move(settings), std::move(texts), language_, nullptr);
    instance_ = module::ModuleInstance::acquire(site.get(), QStringLiteral(TAVRO_MODULE_FILE));
    view_ = std::make_unique<module::HelpView>(*instance_, module::SiteAccess(site.get()));
}

}  // namespace tavro::testing
