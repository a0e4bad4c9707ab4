#include "tavro/panel/panel_host.h"

#include "tavro/hmi/report_categories.h"

#include "tavro/key_operation.h"
#include "tavro/packaging/module_entry.h"
#include "tavro/shared/failure.h"
#include "tavro/db/access_import_cache.h"
#include "tavro/db/file_database_engine.h"
#include "tavro/hmi/project_texts.h"
#include "tavro/smsmail/smsmail.h"
#include "tavro/panel/panel_broker.h"
#include "tavro/panel/state_dump.h"

#include <QTimer>

#include <cmath>
#include <cstdio>

namespace tavro::panel {

namespace {

bool isNotificationRequest(const QString& name) { return name.contains(QLatin1String("_T_sms<"), Qt::CaseInsensitive); }

void print(const QString& line)
{
    std::fprintf(stdout, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

}  // namespace

void RecordedMessages::show(const QString& text)
{
    recorded_.show(text);
    if (onScreen_)
        boxes_.show(text);
}

PanelHost::PanelHost(const HostOptions& options)
    : options_(options), platform_(options.root, moduleAddress()), messages_(!options.headless)
{
    platform_.projectFile = options.projectFile;
    context_.fontSubstitute = options.fontSubstitute;
    context_.keys = options.keys;
    context_.resolveFile = [this](const QString& name) { return platform_.installation.resolve(name); };
    context_.installationRoot = platform_.installation.root();
    if (const auto broker = panelBroker(options)) {
        platform_.broker = std::make_unique<hmi::BrokerVariables>(broker->settings, broker->panel);
        // The control reads at once what it needs; give the broker a moment to send the values
        // it holds. Without it the panel starts all the same and the client keeps trying.
        if (!platform_.broker->connection().waitSynchronised(5000))
            std::fprintf(stderr, "tavro-panel: the broker at %s has not answered yet; reads fail until it does\n",
                         broker->settings.address().toLocal8Bit().constData());
    }
    for (const auto& [name, value] : options.sets)
        setVariable(name, value);

    platform_.onKeyOperation = [this](std::int32_t code) {
        print(QStringLiteral("key operation: %1").arg(code));
        const auto is = [code](KeyOperation op) { return code == static_cast<std::int32_t>(op); };
        if (!is(KeyOperation::LeaveByKey7) && !is(KeyOperation::LeaveByKey8) && !is(KeyOperation::ExitKey))
            return;
        closeRequested_ = true;
        // Never from inside the control's own handler.
        if (onClose)
            QTimer::singleShot(0, onClose);
    };
    platform_.variables.watch([this](const QString& name, const Value& value) {
        if (!isNotificationRequest(name) || value.isEmpty() || value.isNull() || value.toText().isEmpty())
            return;
        print(QStringLiteral("notification request: %1 = %2").arg(name, value.toText()));
        // On a screen the HMI side takes the request after a while; headless runs stay
        // deterministic and leave that to the scenario.
        if (!options_.headless)
            QTimer::singleShot(options_.notificationDelayMs,
                               [this, name] { platform_.variables.write(name, Value(QString())); });
    });
}

PanelHost::~PanelHost() { destroyHelp(); }

void PanelHost::store(const QString& name, const Value& value)
{
    if (!platform_.broker) {
        platform_.variables.write(name, value);
        return;
    }
    // On a broker a set is a write like any other HMI's; one that fails is said and skipped.
    try {
        platform_.broker->write(name, value);
    } catch (const Failure& f) {
        std::fprintf(stderr, "tavro-panel: %s\n", f.description().toLocal8Bit().constData());
    }
}

void PanelHost::setVariable(const QString& name, const QString& value)
{
    store(name, hmi::VariableStore::parse(value));
}

void PanelHost::setVariable(const QString& name, const QJsonValue& value)
{
    if (value.isBool())
        store(name, Value(value.toBool()));
    else if (value.isDouble()) {
        // Whole numbers stay integers, as in the seed file.
        const double d = value.toDouble();
        const bool whole = d == std::floor(d) && std::fabs(d) < 9.0e15;
        store(name, whole ? Value(static_cast<long long>(d)) : Value(d));
    } else if (value.isNull())
        store(name, Value::null());
    else
        store(name, Value(value.toString()));
}

void PanelHost::loadTexts()
{
    db::FileDatabaseEngine engine;
    try {
        // The project file the notification control asks for holds the texts of the text keys.
        const QString file = platform_.projectFilePath(SMSMail::projectFile());
        context_.texts = std::make_shared<hmi::TextCatalogue>(std::make_shared<hmi::ProjectTextFile>(engine, file),
                                                              options_.language);
    } catch (const Failure& f) {
        // Without project texts every key shows as written.
        qCWarning(hmi::lcDb).noquote() << QStringLiteral("project texts: ") + f.description();
        context_.texts = std::make_shared<hmi::TextCatalogue>(nullptr, options_.language);
    }
}

void PanelHost::createHelp()
{
    // The record of what was drawn is the shown help's: a new help starts a new one.
    context_.drawing = QJsonArray();
    loadTexts();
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
    widget_->setWindowTitle(QStringLiteral("Tavro help"));
}

void PanelHost::destroyHelp()
{
    widget_.reset();
    context_.drawing = QJsonArray();
}

QJsonObject PanelHost::dump() const { return dumpPanel(*widget_, *module_, platform_, messages_.texts()); }

}  // namespace tavro::panel
