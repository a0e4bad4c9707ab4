// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/qt/qt_placed.h"

#include <QTimer>
#include <QWidget>

namespace tavro::qt {

// The band a panel's header draws: the machine's designation at the start of the line and the
// date and time at its end, in the panel's language and the help's colours, mirrored on a
// right-to-left panel, and kept current.
class HeaderBand : public QWidget {
public:
    HeaderBand(PanelContext& context, QWidget* parent);
    // The texts as the band shows them now: the machine, then the date and time.
    QString machineText() const;
    QString timeText() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    PanelContext& context_;
    QTimer clock_;
};

// The header of the panel application, which the help only places.
class QtHeader : public QtPlaced<PlacedControl> {
public:
    QtHeader(PanelContext& context, QWidget* parent, const ChildSpec& spec);
    const HeaderBand& band() const { return *static_cast<const HeaderBand*>(widget_.data()); }
};

// The locale of a Windows language id as the HMI gives it (1031 German, 1033 English, 1025
// Arabic...): its primary language decides; an unknown one is the C locale's English.
QLocale localeOfLanguage(std::int32_t languageId);

}  // namespace tavro::qt
