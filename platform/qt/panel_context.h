// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "src/shared/int16.h"
#include "src/shared/hmi_services.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QJsonArray>
#include <QString>

#include <functional>
#include <memory>

namespace tavro::qt {

// 0x00BBGGRR, as the panel keeps colours.
inline QColor toQColor(Colour c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// What every widget of a panel shares: the scale between twips and pixels, the texts by key in
// the current language, the font that stands in for the panel's font, where footer pictures
// are found, where the web engine and the media plugin lie, and the record of what was drawn on the control
// surfaces.
// What the panel's header band shows of the help it stands on: the machine the help is for,
// the help's background, and whether the panel reads right to left.
struct HeaderFacts {
    QString machine;
    Colour background = 0xC00000;
    bool rightToLeft = false;
};

struct PanelContext {
    float twipsPerPixel = 15.0f;
    std::shared_ptr<const LanguageTexts> texts;
    // Fonts the panel names that the machine lacks map to this one (covering Latin, Cyrillic,
    // Greek and Arabic).
    QString fontSubstitute = QStringLiteral("DejaVu Sans");
    // A relative file name of the installation to a full path; throws a Failure when it
    // cannot be resolved.
    std::function<QString(const QString&)> resolveFile;
    // The folder resolveFile resolves in: help pages are served from it and nowhere else.
    QString installationRoot;
    // The web engine plugin's file, opened at the first page, and the media plugin's, opened at
    // the first video.
    QString webEnginePlugin;
    QString mediaPlugin;
    // Where the footer hands the code of a machine's function key when it is pressed: the
    // HMI's key operation.
    std::function<void(std::int16_t code)> machineKey;
    // Where a click on footer key 1 to 11 goes: the control's one way of pressing a key.
    std::function<void(std::uint8_t key)> footerKeyPressed;
    // What the header shows; without it (at design time) the header is a plain band.
    std::function<HeaderFacts()> headerFacts;
    QJsonArray drawing;

    int pixels(float twips) const { return qRound(twips / twipsPerPixel); }
    // A panel font: a known family stays, a missing one becomes the substitute; the point
    // size becomes pixels by the panel's twips per pixel (20 twips to the point).
    QFont font(const QString& family, double points, bool bold) const;
    // What a text control shows for its text: an "@" text is a key in the current language.
    QString display(const QString& text) const { return texts ? texts->display(text) : text; }

private:
    // The family drawn for each family the panel names, looked up once.
    mutable QHash<QString, QString> families_;
};

}  // namespace tavro::qt
