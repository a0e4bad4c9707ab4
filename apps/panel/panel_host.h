#pragma once

#include "tavro/qt/desktop.h"
#include "tavro/qt/help_widget.h"
#include "tavro/panel/host_options.h"
#include "tavro/hmi/panel_platform.h"

#include <QJsonObject>
#include <QStringList>

#include <memory>

namespace tavro::panel {

// Message boxes that are recorded for the dump and written to standard error; on a screen
// they are also shown, modal.
class RecordedMessages : public MessageBoxService {
public:
    explicit RecordedMessages(bool onScreen) : onScreen_(onScreen) {}
    void show(const QString& text) override;
    const QStringList& texts() const { return recorded_.texts(); }

private:
    bool onScreen_;
    hmi::RecordingMessageBoxes recorded_;
    qt::QtMessageBoxes boxes_;
};

// The panel application around the Help control: the installation, its variables with the
// command line's changes, the module, the widgets, and the HMI's part: key operations that
// close the help, and notification requests that the HMI takes after a delay.
class PanelHost {
public:
    // Throws a Failure naming the folder or file when the installation cannot be opened.
    explicit PanelHost(const HostOptions& options);
    ~PanelHost();

    // Sets process variables as the command line or a scenario gives them (text values).
    void setVariable(const QString& name, const QString& value);
    void setVariable(const QString& name, const QJsonValue& value);
    // Creates the Help control for the current fault, at the effective resolution.
    void createHelp();
    // Destroys the control, which terminates it.
    void destroyHelp();
    qt::HelpWidget* help() { return widget_.get(); }

    // A key operation has asked to close the help.
    bool closeRequested() const { return closeRequested_; }
    // What the window host does when the help is to close; deferred to the event loop.
    std::function<void()> onClose;

    QJsonObject dump() const;
    // What went wrong so far: the error sink's reports and the operator messages shown.
    int failureCount() const { return static_cast<int>(platform_.errors.reports().size()); }
    int messageCount() const { return static_cast<int>(messages_.texts().size()); }
    hmi::PanelPlatform& platform() { return platform_; }

private:
    void loadTexts();
    // A set of the command line or a scenario: into the store, or onto the broker.
    void store(const QString& name, const Value& value);
    HostOptions options_;
    hmi::PanelPlatform platform_;
    RecordedMessages messages_;
    std::unique_ptr<qt::PanelScreen> screen_;
    std::unique_ptr<Module> module_;
    qt::PanelContext context_;
    std::unique_ptr<qt::HelpWidget> widget_;
    bool closeRequested_ = false;
};

}  // namespace tavro::panel
