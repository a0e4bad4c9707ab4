#pragma once

#include "platform/web/web_page_view.h"

#include <QString>

namespace tavro::qt {

// The web engine plugin's entry point, opened from that file at the first call and kept for
// the life of the process; throws a Failure naming the file when it cannot be opened.
web::MakeWebPageView webEnginePlugin(const QString& pluginFile);

}  // namespace tavro::qt
