#include "apps/panel/panel_broker.h"

#include "src/shared/failure.h"

#include <QJsonObject>

namespace tavro::panel {

std::optional<PanelBroker> panelBroker(const HostOptions& options)
{
    PanelBroker b;
    bool named = false;
    if (!options.config.isEmpty()) {
        const QJsonObject config = hmi::readConfigurationFile(options.config);
        const QJsonObject broker = config.value(QLatin1String("broker")).toObject();
        hmi::readBrokerSettings(b.settings, broker, options.config);
        named = broker.contains(QLatin1String("address"));
        b.panel = config.value(QLatin1String("panel")).toString();
    }
    if (!options.broker.isEmpty()) {
        hmi::setBrokerAddress(b.settings, options.broker);
        named = true;
    }
    if (!options.panel.isEmpty())
        b.panel = options.panel;
    if (!named)
        return std::nullopt;
    if (b.panel.isEmpty())
        throw Failure(TypeMismatch,
                      QStringLiteral("a panel on the broker %1 needs its name: --panel NAME").arg(b.settings.address()),
                      QStringLiteral("Tavro.Panel"));
    return b;
}

}  // namespace tavro::panel
