#pragma once

// A help screen with the controls' code in process, for tests that look inside the control:
// its record of made children and its state. The panel host itself runs the module.

#include "platform/hmi/desktop_services.h"
#include "platform/hmi/panel_platform.h"
#include "platform/qt/desktop.h"
#include "platform/qt/help_widget.h"

#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace tavro::testing {

class InProcessPanel {
public:
    // The installation in root, with process variables set as a command line sets them (text
    // values). The error log does not echo.
    explicit InProcessPanel(const QString& root, const std::vector<std::pair<QString, QString>>& sets = {},
                            int language = 1033);
    ~InProcessPanel();

    void setVariable(const QString& name, const QString& value);
    // Creates the Help control for the current fault, at the effective resolution.
    void createHelp();
    qt::HelpWidget* help() { return widget_.get(); }
    hmi::PanelPlatform& platform() { return platform_; }
    const QStringList& messages() const { return messages_.texts(); }

private:
    int language_;
    hmi::PanelPlatform platform_;
    hmi::RecordingMessageBoxes messages_;
    std::unique_ptr<qt::PanelScreen> screen_;
    std::unique_ptr<Module> module_;
    qt::PanelContext context_;
    std::unique_ptr<qt::HelpWidget> widget_;
};

}  // namespace tavro::testing
