// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/panel/panel_broker.h"
#include "apps/panel/program_output.h"

#include "src/shared/failure.h"

#include "platform/hmi/broker_variables.h"
#include "platform/hmi/json_configuration.h"
#include "platform/hmi/variable_store.h"

#include <QJsonObject>


namespace tavro::panel {

// Builds the result in layers: the configuration file first, then the command line over it, so the
// order of the steps decides which one wins.
std::optional<PanelBroker> panelBroker(const HostOptions& options)
{
    PanelBroker b;
    bool named = false;
    if (!options.config.isEmpty()) {
        const QJsonObject config = hmi::readConfigurationFile(options.config);
        // A missing "broker" entry, or one that is not an object, gives an empty object, which
        // leaves named false.
        const QJsonObject broker = config.value(QLatin1String("broker")).toObject();
        hmi::readBrokerSettings(b.settings, broker, options.config);
        // Tracks whether an address was given at all; other broker settings in the file do not
        // count as naming a broker.
        named = broker.contains(QLatin1String("address"));
        b.panel = config.value(QLatin1String("panel")).toString();
    }
    if (!options.broker.isEmpty()) {
        hmi::setBrokerAddress(b.settings, options.broker);
        named = true;
    }
    if (!options.panel.isEmpty())
        b.panel = options.panel;
    // Tested before the panel name, so a panel name without a broker is no error and yields
    // nullopt.
    if (!named)
        return std::nullopt;
    if (b.panel.isEmpty())
        throw Failure(TypeMismatch,
                      QStringLiteral("a panel on the broker %1 needs its name: --panel NAME").arg(b.settings.address()),
                      QStringLiteral("Tavro.Panel"));
    return b;
}

int publishVariables(const HostOptions& options)
{
    // The block covers the settings, the variables file and the broker, so a Failure from any of
    // them ends as one reported line and ExitFailure. Other exceptions pass through.
    try {
        const auto broker = panelBroker(options);
        if (!broker) {
            report(QStringLiteral("--publish-variables needs a broker: --broker HOST[:PORT] --panel NAME"));
            return ExitUsage;
        }
        // The file is loaded before the broker is contacted, so a Failure over the file ends the
        // run before anything is published.
        hmi::VariableStore file;
        file.loadJson(options.publishVariables);
        hmi::BrokerVariables variables(broker->settings, broker->panel);
        if (!variables.connection().waitSynchronised(10000))
            throw Failure(hmi::BrokerNotReachable,
                          QStringLiteral("the broker at %1 does not answer").arg(broker->settings.address()),
                          QStringLiteral("Tavro.Panel"));
        const QStringList names = file.names();
        for (const QString& name : names)
            variables.write(name, file.read(name));
        // The success line is printed only after this wait, so it is not claimed for writes still
        // on their way. After a failure here some variables may already be on the broker.
        if (!variables.connection().waitPublished(10000))
            throw Failure(
                hmi::BrokerNotReachable,
                QStringLiteral("the broker at %1 has not taken every variable").arg(broker->settings.address()),
                QStringLiteral("Tavro.Panel"));
        print(QStringLiteral("tavro-panel: %1 variables of %2 published for the panel %3 on %4")
                  .arg(names.size())
                  .arg(options.publishVariables, broker->panel, broker->settings.address()));
        return ExitDone;
    } catch (const Failure& f) {
        report(f.description());
        return ExitFailure;
    }
}

}  // namespace tavro::panel
