// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "apps/check/installation_survey.h"
#include "platform/qt/control_widget.h"
#include "platform/qt/panel_context.h"

#include <QSize>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tavro::check {

// The Help control's screen at one resolution, laid out by the module's own positioning
// routine from the design-time layout: the text area's width and font, and the band between
// heading and footer that pictures and videos are shown in. Lengths in twips.
struct PanelGeometry {
    int resolution = 1280;
    float twipsPerPixel = 15.0f;
    Twips controlWidth = 0, controlHeight = 0;
    Twips lineWidth = 0;  // the width of TextAusgabe(1), the wrap width
    Twips bandTop = 0, bandHeight = 0;
    Twips headingWidth = 0;  // the width of the heading Überschrift, which shows one line
    // The width of a detail group's lines, by the group's control array; the groups show their
    // lines in the font of the text lines.
    std::map<QString, Twips> detailLineWidths;

    // Works the layout out with the module's resolution routines; fontFamily stands in for
    // fonts the machine lacks, as in the panel host.
    static PanelGeometry at(InstallationSurvey& survey, int resolution, const QString& fontFamily);

    // The number of lines a help text takes in the text view, counted up to 'limit', measured
    // by the Help control's own surface in the font of its text lines.
    int lineCount(const QString& text, int limit) const;
    // The size in pixels a picture of the given pixel size is shown at.
    QSize pictureShown(QSize pixels) const;
    // The width one line of text takes in the font of the text lines.
    Twips textWidth(const QString& text) const;
    // The width a heading takes in the heading's font.
    Twips headingTextWidth(const QString& text) const;
    QSize bandPixels() const;
    int pixels(Twips twips) const { return static_cast<int>(twips / twipsPerPixel); }

private:
    std::shared_ptr<qt::PanelContext> context_;
    std::shared_ptr<qt::ControlWidget> widget_;
    std::shared_ptr<qt::QtSurface> surface_;
    std::shared_ptr<qt::QtSurface> headingSurface_;
};

// Why a heading cannot stand on the panel, or nothing: it must fit the heading on one line at
// every resolution, have no more characters than the narrowest heading has pixels (a character
// that takes no room, a zero-width space or another format character, counts as well), and
// leave the notification request that carries it within what the gateway takes.
std::optional<QString> headingRefusal(const std::vector<PanelGeometry>& screens, const QString& heading,
                                      qint64 length);

}  // namespace tavro::check
