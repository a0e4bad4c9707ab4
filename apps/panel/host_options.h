// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/hmi/panel_keys.h"
#include "platform/hmi/program_files.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

namespace tavro::panel {

// What the command line asks of the panel host.
struct HostOptions {
    QString root = hmi::exampleInstallation();
    std::vector<std::pair<QString, QString>> sets;  // --set NAME=VALUE, in order
    int language = 1033;
    bool headless = false;
    bool screens = false;  // headless runs in turn, one per line of standard input
    QString scenario, screenshot, dump;
    QString form;  // a form made in Qt Designer to show in place of the help's own window
    int notificationDelayMs = 3000;  // until the HMI side takes a notification request
    QString fontSubstitute = QStringLiteral("DejaVu Sans");
    QString projectFile;  // empty: the panel's project file mapped into the installation
    bool strict = false;  // a headless run with failures or messages exits 1
    bool verbose = false;  // the debug messages of every tavro category, the web engine's among them
    QString keyChanges;  // every --keys, in order and comma-separated, as the control takes them
    // The keyboard keys that press the help's keys: the default map with the changes.
    hmi::PanelKeyMap keys() const;
    QString broker;  // HOST[:PORT]: the process variables are on this MQTT broker
    QString panel;  // the panel's name on the broker
    QString config;  // the configuration file: broker login and TLS, broker, panel
    QString publishVariables;  // instead of showing the help: put this variables file on the broker
    // Instead of showing the help: register or unregister the module, or print a module
    // file's resources.
    enum class ModuleAction { None, Register, Unregister, Info } moduleAction = ModuleAction::None;
    QString module;  // the module file to register; empty: the one built with this host
    QString moduleInfoFile;
};

// The host's exit codes.
enum ExitCode : int {
    ExitDone = 0,  // ran and ended normally (also --help and --version)
    ExitFailure = 1,  // a failure at run time: no display, a file that cannot be written
    ExitUsage = 2,  // the command line or a scenario is wrong
};

// One option of the command line. `apply` takes the option's value (the empty text for a
// switch), once per occurrence and in order, and returns false when the value is not valid.
struct HostOption {
    QStringList names;
    QString description;
    QString valueName;  // empty: a switch without a value
    std::function<bool(HostOptions&, const QString&)> apply;
};

// Every option of tavro-panel. New options go here; help, parsing and errors follow.
const std::vector<HostOption>& hostOptionTable();

// The outcome of reading the command line.
struct CommandLine {
    enum class Outcome { Run, Help, Version, UsageError } outcome = Outcome::Run;
    HostOptions options;  // for Run
    QString text;  // for Help and Version the text to print, for UsageError the message
};

// Reads the arguments after the program name. The help text is Qt's and needs a
// QCoreApplication (for the program name); parsing itself does not.
CommandLine parseCommandLine(const QStringList& arguments);


}  // namespace tavro::panel
