// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

// A help screen made the way the module makes it, in process, for tests that look inside the
// control: its record of made children and its state. The site is the panel host's own, over
// the HMI substitutes; only the class factory and the binary interface are left out.

#include "platform/hmi/panel_platform.h"
#include "module/help_view.h"
#include "tavro/com_ptr.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

namespace tavro::testing {

class InProcessPanel {
public:
    // The installation in root, with process variables set as a command line sets them (text
    // values). Operator messages are recorded, not shown.
    explicit InProcessPanel(const QString& root, const std::vector<std::pair<QString, QString>>& sets = {},
                            int language = 1033);
    ~InProcessPanel();

    void setVariable(const QString& name, const QString& value);
    // Creates the Help control for the current fault, at the effective resolution, with a
    // fresh module state.
    void createHelp();
    module::HelpWidget* help() { return view_ ? view_->widget() : nullptr; }
    hmi::PanelPlatform& platform() { return platform_; }
    const QStringList& messages() const;

private:
    int language_;
    hmi::PanelPlatform platform_;
    std::shared_ptr<module::ModuleInstance> instance_;
    std::unique_ptr<module::HelpView> view_;
    QStringList noMessages_;
};

}  // namespace tavro::testing
