#pragma once

#include "tavro/qt/help_widget.h"
#include "tavro/hmi/panel_platform.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

namespace tavro::panel {

// The state of a help screen as one JSON object: the control's part (see describeHelp), what
// the HMI received, the error reports and the messages.
QJsonObject dumpPanel(const qt::HelpWidget& widget, const Module& module, const hmi::PanelPlatform& platform,
                      const QStringList& messages);

// A value of the HMI as JSON.
QJsonValue toJson(const Value& value);

}  // namespace tavro::panel
