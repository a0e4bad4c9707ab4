// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "tavro/com_ptr.h"
#include "tavro/diagnostics.h"
#include "platform/hmi/panel_platform.h"
#include "apps/panel/host_options.h"
#include "apps/panel/panel_site.h"
#include "tavro/form_loader.h"
#include "tavro/site.h"

#include <QJsonObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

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
    // Creates the Help control for the current fault and sites it in a window of its own, or
    // headless in none. The window is the panel's screen: the compositor or the window system may
    // give it any size (a kiosk shell makes it full screen), and the help, which keeps the size
    // of its resolution, stands in its top left corner. Throws a Failure when the control cannot
    // be made.
    void createHelp();
    // Loads a form made in Qt Designer and brings its placed controls to life, each sited over
    // the HMI in its place; the form's first Help is the control the rest of the host serves.
    // Throws a Failure when the form cannot be loaded or one of its controls cannot be made.
    void createForm(const QString& file);
    // Shows the created control, or the form's window.
    void showHelp();
    // Releases the controls, which terminates them, and the form.
    void destroyHelp();
    // The Help control's widget, and what a headless run asks of it; null without a control.
    QWidget* helpWidget() const { return widget_; }
    // What is shown: the form's window, else the Help control's widget.
    QWidget* shownWidget() const { return form_ ? form_->window.get() : widget_; }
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
    com::ComPtr<com::ITavroInstallationTexts> loadTexts();
    SiteSettings siteSettings() const;
    // A set of the command line or a scenario: into the store, or onto the broker.
    void store(const QString& name, const Value& value);
    HostOptions options_;
    hmi::PanelPlatform platform_;
    com::ComPtr<com::ITavroControl> control_;
    com::ComPtr<com::ITavroDiagnostics> diagnostics_;
    QWidget* widget_ = nullptr;
    std::unique_ptr<QWidget> screen_;  // the window the help is placed in, shown on a screen
    std::optional<forms::LoadedForm> form_;
    // The operator messages of the last control, kept when it goes.
    QStringList messages_;
    bool closeRequested_ = false;
};

}  // namespace tavro::panel
