// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "in_process_panel.h"

#include "apps/panel/panel_site.h"
#include "platform/db/file_database_engine.h"
#include "platform/hmi/variable_store.h"
#include "module/installation_texts_object.h"
#include "src/shared/variant.h"

namespace tavro::testing {

// Builds a help view inside the test process. The constructor prepares the platform and its
// variables; each createHelp call then assembles texts, site, module instance and view on that one
// platform. A variable written before createHelp is therefore in the store when the view is made.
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
    view_.reset();
    instance_.reset();
}

void InProcessPanel::setVariable(const QString& name, const QString& value)
{
    platform_.variables.write(name, hmi::VariableStore::parse(value));
}

const QStringList& InProcessPanel::messages() const
{
    // Before the first createHelp there is no instance to ask, so the empty member list stands in;
    // being a member, it can be returned by reference.
    return instance_ ? instance_->platform().messages() : noMessages_;
}

void InProcessPanel::createHelp()
{
    // The view goes first because it was built on a reference to *instance_.
    view_.reset();
    instance_.reset();
    // The installation's project texts from the module's own class, as tavro-panel has them.
    com::ComPtr<com::IClassFactory> factory;
    com::ComPtr<com::ITavroInstallationTexts> texts;
    module::createInstallationTextsFactory(com::IID_IClassFactory, factory.putVoid());
    factory->CreateInstance(nullptr, com::IID_ITavroInstallationTexts, texts.putVoid());
    com::BSTR root = toBstr(platform_.installation.root());
    com::BSTR projectFile = toBstr(platform_.projectFile);
    // A failed Open drops the object, so the site gets a null pointer for its texts and the view
    // is still made. Both strings are freed on either path.
    if (com::FAILED(texts->Open(root, projectFile, language_, nullptr)))
        texts.reset();
    com::SysFreeString(root);
    com::SysFreeString(projectFile);
    panel::SiteSettings settings{QStringLiteral("DejaVu Sans"), false, QString()};
    const auto site = panel::makePanelSite(platform_, std::move(settings), std::move(texts), nullptr);
    instance_ = module::ModuleInstance::acquire(site.get(), QStringLiteral(TAVRO_MODULE_FILE));
    view_ = std::make_unique<module::HelpView>(*instance_, module::SiteAccess(site.get()));
}

}  // namespace tavro::testing
