// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "module/site_context.h"

#include "platform/media/video_playback.h"
#include "platform/qt/plugin_entry.h"
#include "platform/web/web_page_view.h"
#include "src/shared/logging.h"
#include "src/shared/procedure.h"

namespace tavro::module {

namespace {

// The texts of the HMI's display language, as the site gives them.
class SiteLanguageTexts : public LanguageTexts {
public:
    explicit SiteLanguageTexts(SiteAccess site) : site_(std::move(site)) {}
    std::int32_t language() const override { return site_.language(); }
    std::optional<QString> findText(const QString& key) const override { return site_.textForKey(key); }

private:
    SiteAccess site_;
};

}  // namespace

void setUpPanelContext(qt::PanelContext& context, ModuleInstance& instance, const SiteAccess& site)
{
    Module& module = instance.module();
    context.twipsPerPixel = instance.platform().twipsPerPixel();
    context.texts = std::make_shared<SiteLanguageTexts>(site);
    if (auto font = site.ambientText("FontSubstitute"); font && !font->isEmpty())
        context.fontSubstitute = *font;
    // Footer pictures are files of the HMI installation, found through its application service.
    context.resolveFile = [&module](const QString& name) { return module.application().path(name); };
    // Help pages are served from the installation only: the folder the application service
    // resolves "." into. Without one the browser refuses every page and says so.
    try {
        context.installationRoot = module.installationFolder();
    } catch (const std::exception&) {
    }
    // The plugins lie beside the module.
    context.webEnginePlugin = qt::pluginBeside(instance.platform().moduleFile(), web::webEnginePluginFile);
    context.mediaPlugin = qt::pluginBeside(instance.platform().moduleFile(), media::mediaPluginFile);
    // A machine's function key on the footer hands its code to the HMI, which acts on it; the
    // help stays.
    context.machineKey = [&module](std::int16_t code) {
        Procedure p(module.global, lcHelp, QStringLiteral("Fußzeile_TasteClick"));
        p([&] { module.application().keyOperation(code); });
    };
}

hmi::PanelKeyMap panelKeys(const SiteAccess& site)
{
    const auto changes = site.ambientText("Keys");
    if (!changes)
        return hmi::defaultPanelKeys();
    QString bad;
    if (auto changed = hmi::changedPanelKeys(hmi::defaultPanelKeys(), *changes, bad))
        return std::move(*changed);
    qCWarning(lcHelp).noquote()
        << QStringLiteral("ambient property \"Keys\": \"%1\" is not understood; the default keys hold").arg(bad);
    return hmi::defaultPanelKeys();
}

QWidget* parentWidget(const SiteAccess& site) { return static_cast<QWidget*>(site.parentWidget()); }

}  // namespace tavro::module
