// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "module/help_widget.h"

#include <QJsonObject>
#include <QString>

#include <functional>

namespace tavro::module {

// The Help control's part of a help screen's state as one JSON object: the Help state, the
// module's resolution state and report count, the control and every child, the footer keys,
// the notification state and what was drawn.
QJsonObject describeHelp(const HelpWidget& widget, const Module& module);

// The steps a test or a headless run takes on a shown help screen, the way the control's own
// timers and the player take them (keys are pressed with pressKey). Each answers false when
// the screen has no such thing.
bool tickTimer(MadeControls& made, const QString& name);
// Waits up to ms until the video is opened; true when it is (or there is none).
bool waitForVideo(MadeControls& made, int ms);
// Waits up to ms until the video, once started, has shown its first picture; true when it has
// (or there is no video, or it has not been started).
bool waitForVideoPicture(MadeControls& made, int ms);
// Waits up to ms until the page has loaded and painted what it loaded (see
// QtWebBrowser::settled; it may have painted before the wait); true when there is no page or it has.
bool waitForPage(MadeControls& made, int ms);

// Runs the event loop for up to ms, until done answers true.
void waitFor(int ms, const std::function<bool()>& done);

}  // namespace tavro::module
