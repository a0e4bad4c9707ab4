#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace tavro::panel {

// What the command line asks of the panel host.
struct HostOptions {
    QString root = QStringLiteral("examples/panel");
    std::vector<std::pair<QString, QString>> sets;  // --set NAME=VALUE, in order
    int language = 1033;
    bool headless = false;
    QString scenario, screenshot, dump;
    int notificationDelayMs = 3000;  // until the HMI side takes a notification request
    QString fontSubstitute = QStringLiteral("DejaVu Sans");
    QString projectFile;  // empty: the panel's project file mapped into the installation
};

// Parses the arguments after the program name. Returns the options, or the message that
// names the bad option.
std::pair<std::optional<HostOptions>, QString> parseOptions(const QStringList& arguments);

QString usage();

}  // namespace tavro::panel
