// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/hmi/panel_platform.h"
#include "src/shared/database.h"
#include "src/shared/module.h"

#include <functional>
#include <memory>

namespace tavro::module {

// A module whose controls' code runs in the calling process over a panel's HMI substitutes,
// for tools, tests and benchmarks that read an installation the way the controls do. The
// module reads its databases, and the panel its project texts, with engines made by
// databaseEngine. Does not take ownership of the platform, the messages or the screen, which
// must outlive the module.
std::unique_ptr<Module> makeInProcessModule(hmi::PanelPlatform& platform,
                                            std::function<std::unique_ptr<DatabaseEngine>()> databaseEngine,
                                            MessageBoxService& messages, ScreenMetrics& screen);

}  // namespace tavro::module
