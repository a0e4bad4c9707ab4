#pragma once

#include "tavro/qt/help_widget.h"
#include "tavro/hmi/panel_platform.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

namespace tavro::panel {

// The state of a help screen as one JSON object: the Help state, the module's resolution
// state and report count, the control and every child, the footer keys, the notification
// state, what the HMI received, the error reports, the messages and the drawing.
QJsonObject dumpPanel(const qt::HelpWidget& widget, const Module& module, const hmi::PanelPlatform& platform,
                      const QStringList& messages, const QJsonArray& drawing);

// A value of the HMI as JSON.
QJsonValue toJson(const Value& value);

}  // namespace tavro::panel
