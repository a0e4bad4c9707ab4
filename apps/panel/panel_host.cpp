// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/panel/panel_host.h"
#include "apps/panel/program_output.h"

#include "platform/db/access_import_cache.h"
#include "platform/db/file_database_engine.h"
#include "platform/hmi/json_value.h"
#include "tavro/key_operation.h"
#include "apps/panel/panel_broker.h"
#include "apps/panel/panel_site.h"
#include "apps/panel/registered_control.h"
#include "apps/panel/state_dump.h"
#include "src/shared/failure.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTimer>
#include <QWidget>

#include <cmath>

namespace tavro::panel {

namespace {

using namespace tavro::com;

// The panel application's project, whose texts the HMI shows in its display language.

QStringList controlMessages(const QJsonObject& control)
{
    QStringList texts;
    for (const QJsonValue& v : control.value(QLatin1String("messages")).toArray())
        texts << v.toString();
    return texts;
}

// "Ch-1.<D>_T_sms<.m<D>_sms>", not its neighbour the outcome variable "..._outcome>".
bool isNotificationRequest(const QString& name)
{
    return name.contains(QLatin1String("_T_sms<"), Qt::CaseInsensitive) &&
           name.endsWith(QLatin1String("_sms>"), Qt::CaseInsensitive);
}

}  // namespace

namespace {

// An HMI installation holds its "Program" folder (the help texts, the help tree, the project
// texts); a folder without one is a wrong --root, said in one line rather than in a failure
// for every file the help looks for.
QString installationRoot(const QString& root)
{
    const QDir folder(root);
    if (folder.exists() &&
        folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot)
            .filter(QRegularExpression(QStringLiteral("^program$"), QRegularExpression::CaseInsensitiveOption))
            .isEmpty())
        throw Failure(PathNotFound, QStringLiteral("not an HMI installation: %1 (it has no Program folder)").arg(root),
                      QStringLiteral("Tavro.Panel"), lcHmi);
    return root;
}

}  // namespace

PanelHost::PanelHost(const HostOptions& options) : options_(options), platform_(installationRoot(options.root))
{
    platform_.projectFile = options.projectFile;
    platform_.useDatabaseEngine([imports = std::make_shared<db::AccessImportCache>()] {
        return std::make_unique<db::FileDatabaseEngine>(imports);
    });
    if (const auto broker = panelBroker(options)) {
        platform_.broker = std::make_unique<hmi::BrokerVariables>(broker->settings, broker->panel);
        // The control reads at once what it needs; give the broker a moment to send the values
        // it holds. Without it the panel starts all the same and the client keeps trying.
        if (!platform_.broker->connection().waitSynchronised(5000))
            report(QStringLiteral("the broker at %1 has not answered yet; reads fail until it does")
                       .arg(broker->settings.address()));
    }
    for (const auto& [name, value] : options.sets)
        setVariable(name, value);

    platform_.onKeyOperation = [this](std::int32_t code) {
        print(QStringLiteral("key operation: %1").arg(code));
        // On a broker the plant learns of every key the panel hands over, the machine's
        // function keys among them.
        if (platform_.broker) {
            try {
                platform_.broker->publishKeyOperation(code);
            } catch (const Failure& f) {
                report(f.description());
            }
        }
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
        report(f.description());
    }
}

void PanelHost::setVariable(const QString& name, const QString& value)
{
    store(name, hmi::VariableStore::parse(value));
}

void PanelHost::setVariable(const QString& name, const QJsonValue& value)
{
    // What is no process value (an array, an object) is a text, as it always was: the empty one.
    store(name, hmi::valueFromJson(value).value_or(Value(value.toString())));
}

com::ComPtr<com::ITavroInstallationTexts> PanelHost::loadTexts()
{
    std::string problem;
    com::ComPtr<com::ITavroInstallationTexts> texts;
    if (com::FAILED(com::openInstallationTexts(QFile::encodeName(platform_.installation.root()).toStdString(),
                                               options_.language, texts.put(), &problem,
                                               QFile::encodeName(platform_.projectFile).toStdString()))) {
        // Without project texts every key shows as written.
        qCWarning(lcDb).noquote() << QStringLiteral("project texts: ") + QString::fromLocal8Bit(problem);
        return {};
    }
    return texts;
}

SiteSettings PanelHost::siteSettings() const
{
    return {options_.fontSubstitute, !options_.headless, options_.keyChanges};
}

void PanelHost::createHelp()
{
    destroyHelp();
    if (!options_.headless) {
        screen_ = std::make_unique<QWidget>();
        screen_->setWindowTitle(QStringLiteral("Tavro help"));
    }
    const auto site = makePanelSite(platform_, siteSettings(), loadTexts(), screen_.get());
    auto control = createRegisteredControl(QStringLiteral("Tavro.Help"));
    if (const HRESULT hr = control->SetSite(site.get()); FAILED(hr))
        throw Failure(CannotCreateObject,
                      QStringLiteral("the Help control refuses its site (0x%1)")
                          .arg(static_cast<std::uint32_t>(hr), 8, 16, QLatin1Char('0')),
                      QStringLiteral("Tavro.Panel"));
    void* widget = nullptr;
    control->GetWidget(&widget);
    control->QueryInterface(IID_ITavroDiagnostics, diagnostics_.putVoid());
    control_ = std::move(control);
    widget_ = static_cast<QWidget*>(widget);
}

void PanelHost::createForm(const QString& file)
{
    destroyHelp();
    const auto texts = loadTexts();
    std::string problem;
    form_ = forms::loadForm(
        file,
        [&](const QString&, QWidget* placeholder) {
            return makePanelSite(platform_, siteSettings(), texts, placeholder);
        },
        nullptr, &problem);
    if (!form_)
        throw Failure(CannotCreateObject, QString::fromLocal8Bit(problem), QStringLiteral("Tavro.Panel"));
    for (const forms::PlacedControl& placed : form_->controls) {
        if (placed.progId != QLatin1String(PROGID_Help))
            continue;
        void* widget = nullptr;
        placed.control->GetWidget(&widget);
        placed.control->QueryInterface(IID_ITavroDiagnostics, diagnostics_.putVoid());
        control_ = placed.control;
        widget_ = static_cast<QWidget*>(widget);
        break;
    }
}

void PanelHost::showHelp()
{
    if (form_) {
        form_->window->show();
    } else if (control_) {
        control_->Show();
        if (screen_ && widget_) {
            screen_->resize(widget_->size());
            screen_->show();
        }
    }
}

void PanelHost::destroyHelp()
{
    if (control_)
        messages_ += controlMessages(describeControl());
    widget_ = nullptr;
    diagnostics_.reset();
    control_.reset();
    form_.reset();
    screen_.reset();
}

QJsonObject PanelHost::describeControl() const
{
    if (!diagnostics_)
        return {};
    BSTR json = nullptr;
    if (FAILED(diagnostics_->Describe(&json)))
        return {};
    const QByteArray text = QString::fromUtf16(json, static_cast<qsizetype>(SysStringLen(json))).toUtf8();
    SysFreeString(json);
    return QJsonDocument::fromJson(text).object();
}

int PanelHost::messageCount() const
{
    return static_cast<int>(messages_.size() + controlMessages(describeControl()).size());
}

QJsonObject PanelHost::dump() const
{
    QJsonObject control = describeControl();
    control.insert(QStringLiteral("messages"), QJsonArray::fromStringList(messages_ + controlMessages(control)));
    return dumpPanel(std::move(control), platform_);
}

}  // namespace tavro::panel
