#pragma once

#include "tavro/com_ptr.h"
#include "tavro/diagnostics.h"
#include "platform/hmi/panel_platform.h"
#include "platform/hmi/project_texts.h"
#include "apps/panel/host_options.h"
#include "tavro/site.h"

#include <QJsonObject>
#include <QStringList>

#include <functional>

class QWidget;

namespace tavro::panel {

// The panel application around the Help control: the installation, its variables with the
// command line's changes, and the HMI's part: key operations that close the help, and
// notification requests that the HMI takes after a delay. The control comes from the module
// the class registry names for "Tavro.Help", sited over the panel's HMI.
class PanelHost {
public:
    // Throws a Failure naming the folder or file when the installation cannot be opened.
    explicit PanelHost(const HostOptions& options);
    ~PanelHost();

    // Sets process variables as the command line or a scenario gives them (text values).
    void setVariable(const QString& name, const QString& value);
    void setVariable(const QString& name, const QJsonValue& value);
    // Creates the Help control for the current fault and sites it in a window of its own.
    // Throws a Failure when the control cannot be made.
    void createHelp();
    // Shows the created control.
    void showHelp();
    // Releases the control, which terminates it.
    void destroyHelp();
    // The control's window, and what a headless run asks of it; null without a control.
    QWidget* helpWidget() const { return widget_; }
    com::ITavroDiagnostics* diagnostics() const { return diagnostics_.get(); }

    // A key operation has asked to close the help.
    bool closeRequested() const { return closeRequested_; }
    // What the window host does when the help is to close; deferred to the event loop.
    std::function<void()> onClose;

    // The control's state with the HMI's part: the control's writes, the key operations and
    // the error sink's reports.
    QJsonObject dump() const;
    // What went wrong so far: the error sink's reports and the operator messages shown.
    int failureCount() const { return static_cast<int>(platform_.errors.reports().size()); }
    int messageCount() const;

private:
    // The control's own part of the state, as its diagnostics describe it.
    QJsonObject describeControl() const;
    std::shared_ptr<const hmi::ProjectTextFile> loadTexts();
    // A set of the command line or a scenario: into the store, or onto the broker.
    void store(const QString& name, const Value& value);
    HostOptions options_;
    hmi::PanelPlatform platform_;
    com::ComPtr<com::ITavroControl> control_;
    com::ComPtr<com::ITavroDiagnostics> diagnostics_;
    QWidget* widget_ = nullptr;
    // The operator messages of the last control, kept when it goes.
    QStringList messages_;
    bool closeRequested_ = false;
};

}  // namespace tavro::panel
