// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/web/web_page_view.h"

#include <QString>

namespace tavro::qt {

// The web engine plugin's entry point (see pluginEntry), with the engine's setting for a host
// that runs as root made before the engine starts; throws a Failure naming the file when it
// cannot be opened.
web::MakeWebPageView webEnginePlugin(const QString& pluginFile);

}  // namespace tavro::qt
