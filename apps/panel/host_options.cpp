// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/panel/host_options.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <optional>

namespace tavro::panel {

namespace {

// Turns the command line into host options by way of one table, which holds each option's names,
// help text and a function that checks and stores its value. The parser is filled from the table,
// and once the arguments are read the same table is walked again to apply the values. Functions
// that store a value return false to refuse it, and the first refusal ends the reading with a
// usage error. Help and version requests end it before values are applied.
bool setText(QString& target, const QString& value)
{
    target = value;
    return true;
}

// Takes a whole decimal number of at least `minimum`. Empty text, "12x" and a number too large for
// an int are refused, and the target then keeps its former value. With minimum 1 a language of 0
// is refused, while a notification delay of 0 passes with minimum 0.
bool setNumber(int& target, const QString& value, int minimum)
{
    bool ok = false;
    const int n = value.toInt(&ok);
    if (!ok || n < minimum)
        return false;
    target = n;
    return true;
}

// One of --register, --unregister and --module-info.
bool setAction(HostOptions& o, HostOptions::ModuleAction action)
{
    // Naming the same action twice is accepted, two different ones are not. As register stands
    // before unregister in the table, giving both is reported against --unregister, whichever was
    // typed first.
    if (o.moduleAction != HostOptions::ModuleAction::None && o.moduleAction != action)
        return false;
    o.moduleAction = action;
    return true;
}

}  // namespace

// Applies the collected changes to the default map anew at each call. Should the joined text be
// refused, the default map is returned without changes.
hmi::PanelKeyMap HostOptions::keys() const
{
    // The changes were checked as they were read.
    QString bad;
    return hmi::changedPanelKeys(hmi::defaultPanelKeys(), keyChanges, bad).value_or(hmi::defaultPanelKeys());
}

// The table is built on the first call and stays the same afterwards, so parseCommandLine() can
// match its entries by index.
const std::vector<HostOption>& hostOptionTable()
{
    // The order of the entries is also the order in which values are applied. A switch's function
    // returns the value of its assignment, which is true, so it cannot refuse; --screens sets
    // headless as well, and main() relies on that to choose the offscreen platform.
    static const std::vector<HostOption> table = {
        {{QStringLiteral("root")},
         QStringLiteral("The HMI installation (default: the example installation)."),
         QStringLiteral("DIR"),
         [](HostOptions& o, const QString& v) { return setText(o.root, v); }},
        {{QStringLiteral("set")},
         QStringLiteral("Sets a process variable before the control is created (a number, true/false, or text)."),
         QStringLiteral("NAME=VALUE"),
         [](HostOptions& o, const QString& v) {
             // Splits at the first equals sign: "A=b=c" sets A to "b=c", and "A=" sets it to the
             // empty text. Without a sign (-1) or with no name before it (0) the value is refused.
             // A name given twice stays in the list twice, in order.
             const qsizetype equals = v.indexOf(u'=');
             if (equals <= 0)
                 return false;
             o.sets.emplace_back(v.left(equals), v.mid(equals + 1));
             return true;
         }},
        {{QStringLiteral("language")},
         QStringLiteral("The panel's current language (1033 English, 1031 German, 1025 Arabic)."),
         QStringLiteral("N"),
         [](HostOptions& o, const QString& v) { return setNumber(o.language, v, 1); }},
        {{QStringLiteral("headless")},
         QStringLiteral("Runs offscreen: the scenario, then the screenshot and the dump."),
         QString(),
         [](HostOptions& o, const QString&) { return o.headless = true; }},
        {{QStringLiteral("screens")},
         QStringLiteral("Runs headless screens in turn, one for each line of standard input: the options of one "
                        "headless run as a JSON array of texts. After each, a line on standard error says "
                        "\"tavro-panel: screen done, exit N\"."),
         QString(),
         [](HostOptions& o, const QString&) { return o.screens = o.headless = true; }},
        {{QStringLiteral("form")},
         QStringLiteral("Shows a form made in Qt Designer with its Help and SMSMail controls live (.ui)."),
         QStringLiteral("FILE"),
         [](HostOptions& o, const QString& v) { return setText(o.form, v); }},
        {{QStringLiteral("scenario")},
         QStringLiteral("The steps of a headless run (JSON)."),
         QStringLiteral("FILE"),
         [](HostOptions& o, const QString& v) { return setText(o.scenario, v); }},
        {{QStringLiteral("screenshot")},
         QStringLiteral("Saves the screen at the end of a headless run."),
         QStringLiteral("PNG"),
         [](HostOptions& o, const QString& v) { return setText(o.screenshot, v); }},
        {{QStringLiteral("dump")},
         QStringLiteral("Writes the state of the help at its end."),
         QStringLiteral("JSON"),
         [](HostOptions& o, const QString& v) { return setText(o.dump, v); }},
        {{QStringLiteral("notification-delay")},
         QStringLiteral("On a screen, the HMI side takes a notification request after this time (default 3000)."),
         QStringLiteral("MS"),
         [](HostOptions& o, const QString& v) { return setNumber(o.notificationDelayMs, v, 0); }},
        {{QStringLiteral("font")},
         QStringLiteral("The installed font that stands in for fonts the panel names and the machine lacks (default "
                        "DejaVu Sans)."),
         QStringLiteral("FAMILY"),
         [](HostOptions& o, const QString& v) { return setText(o.fontSubstitute, v); }},
        {{QStringLiteral("project-file")},
         QStringLiteral("The project text file, instead of the panel's own."),
         QStringLiteral("FILE"),
         [](HostOptions& o, const QString& v) { return setText(o.projectFile, v); }},
        {{QStringLiteral("keys")},
         QStringLiteral("Changes which keyboard keys press the help's keys: KEY=N for footer key N (1 to 11), "
                        "KEY=smsN for notification key N (1 to 4), KEY= for none; by default F1 to F11 press "
                        "footer keys 1 to 11 and Shift+F1 to Shift+F4 the notification keys."),
         QStringLiteral("KEY=TARGET,..."),
         [](HostOptions& o, const QString& v) {
             // Each list is checked by itself against the default map and added only when it is
             // valid. "F1=2" followed by "F2=3" is kept as "F1=2,F2=3", the form keys() passes on.
             QString bad;
             if (!hmi::changedPanelKeys(hmi::defaultPanelKeys(), v, bad))
                 return false;
             o.keyChanges += (o.keyChanges.isEmpty() ? QString() : QStringLiteral(",")) + v;
             return true;
         }},
        {{QStringLiteral("verbose")},
         QStringLiteral("Shows the debug messages of the tavro.* logging categories, the web engine's diagnostics "
                        "among them (QT_LOGGING_RULES still has the last word)."),
         QString(),
         [](HostOptions& o, const QString&) { return o.verbose = true; }},
        {{QStringLiteral("register")},
         QStringLiteral("Registers the module in the class registry (the file TAVRO_REGISTRY names, else the user's) "
                        "and exits."),
         QString(),
         [](HostOptions& o, const QString&) { return setAction(o, HostOptions::ModuleAction::Register); }},
        {{QStringLiteral("unregister")},
         QStringLiteral("Removes the module's registration and exits."),
         QString(),
         [](HostOptions& o, const QString&) { return setAction(o, HostOptions::ModuleAction::Unregister); }},
        {{QStringLiteral("module")},
         QStringLiteral("The module file that --register and --unregister load."),
         QStringLiteral("FILE"),
         [](HostOptions& o, const QString& v) { return setText(o.module, v); }},
        {{QStringLiteral("module-info")},
         QStringLiteral(
             "Prints the resources of a module file (type library, interface lists, version, bitmaps) and exits."),
         QStringLiteral("FILE"),
         [](HostOptions& o, const QString& v) {
             // setText() returns true, so the file is stored first and setAction() decides:
             // together with --register this option is refused.
             return setText(o.moduleInfoFile, v) && setAction(o, HostOptions::ModuleAction::Info);
         }},
        {{QStringLiteral("strict")},
         QStringLiteral("A headless run exits 1 when the control reported failures or showed messages."),
         QString(),
         [](HostOptions& o, const QString&) { return o.strict = true; }},
        {{QStringLiteral("broker")},
         QStringLiteral("Takes the process variables from this MQTT broker instead of variables.json."),
         QStringLiteral("HOST[:PORT]"),
         [](HostOptions& o, const QString& v) { return setText(o.broker, v); }},
        {{QStringLiteral("panel")},
         QStringLiteral("The panel's name on the broker: its variables are tavro/NAME/var/..."),
         QStringLiteral("NAME"),
         [](HostOptions& o, const QString& v) { return !v.isEmpty() && setText(o.panel, v); }},
        {{QStringLiteral("config")},
         QStringLiteral("The host's configuration file (JSON): broker address, login and TLS files, panel name."),
         QStringLiteral("FILE"),
         [](HostOptions& o, const QString& v) { return setText(o.config, v); }},
        {{QStringLiteral("publish-variables")},
         QStringLiteral("Puts every variable of a variables file on the panel's broker (--broker, --panel), "
                        "retained, as a PLC gateway does, and exits."),
         QStringLiteral("FILE"),
         [](HostOptions& o, const QString& v) { return setText(o.publishVariables, v); }},
    };
    return table;
}

// The checks run in a fixed order: syntax, help, version, stray arguments, values. An unknown
// option is therefore an error even beside --help, whereas --help beside a bad language number
// still prints the help.
CommandLine parseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Shows the machine help of an HMI installation, in a window or headless.\n"
                       "--check, --list-topics, --atlas OUT, --compare OLD NEW, --export-translations OUT and\n"
                       "--import-translations FILE... run tavro-check (tavro-check --help)."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    // Runs parallel to the table: options[i] is made from entry i, and the loop that applies the
    // values depends on it. An empty value name makes Qt treat the option as a switch.
    std::vector<QCommandLineOption> options;
    for (const HostOption& o : hostOptionTable()) {
        options.emplace_back(o.names, o.description, o.valueName);
        parser.addOption(options.back());
    }

    CommandLine result;
    // Qt skips the first element as the program's name, so one is put in front; without it the
    // first real argument would be lost. parse() reports errors to the caller, where process()
    // would print them and end the program.
    if (!parser.parse(QStringList{QStringLiteral("tavro-panel")} + arguments)) {
        result.outcome = CommandLine::Outcome::UsageError;
        result.text = parser.errorText();
        return result;
    }
    if (parser.isSet(help)) {
        // Qt's help text names the program through the application object; a short-lived one
        // serves when the host has not made its own yet.
        int argc = 1;
        // The application object keeps references to argc and argv, so both are declared before it
        // and outlive it.
        char name[] = "tavro-panel";
        char* argv[] = {name, nullptr};
        std::optional<QCoreApplication> application;
        if (!QCoreApplication::instance())
            application.emplace(argc, argv);
        result.outcome = CommandLine::Outcome::Help;
        result.text = parser.helpText();
        return result;
    }
    if (parser.isSet(version)) {
        result.outcome = CommandLine::Outcome::Version;
        result.text = QStringLiteral("tavro-panel %1 (Qt %2)\n")
                          .arg(QStringLiteral(TAVRO_VERSION), QString::fromLatin1(qVersion()));
        return result;
    }
    // Comes after help and version, so a stray word beside --help does not hide the help.
    if (!parser.positionalArguments().isEmpty()) {
        result.outcome = CommandLine::Outcome::UsageError;
        result.text = QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first());
        return result;
    }
    // Goes by the table, not by the order typed; only the values of one option keep their typed
    // order. So "--root a --root b" ends with b.
    for (std::size_t i = 0; i < options.size(); ++i) {
        const HostOption& o = hostOptionTable()[i];
        // A switch has no values to list, so one empty text stands for it when it is set and none
        // when it is not. A switch typed twice is applied once.
        const QStringList values = o.valueName.isEmpty() ? QStringList(parser.isSet(options[i]) ? 1 : 0, QString())
                                                         : parser.values(options[i]);
        for (const QString& v : values) {
            // Earlier values are already stored when one is refused, so the options are complete
            // only when the outcome is Run.
            if (!o.apply(result.options, v)) {
                result.outcome = CommandLine::Outcome::UsageError;
                // Both texts go in with one call, so a "%2" inside the value is not taken for a
                // placeholder.
                result.text = QStringLiteral("invalid value '%1' for --%2").arg(v, o.names.first());
                return result;
            }
        }
    }
    return result;
}

}  // namespace tavro::panel
