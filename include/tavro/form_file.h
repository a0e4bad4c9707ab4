// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

// A form made in Qt Designer, read for Qt's form loader (tavro/form_loader.h). Part of the host
// helper (Tavro::ClassRegistry).
//
// A form comes from whoever made the panel's forms, so it is read as outside input: once,
// through the reader that takes a regular file only and never waits on one (a FIFO or a device
// cannot hold the host up), and screened before Qt's form loader sees a byte of it:
// - its widgets are of the classes a panel form needs: the module's controls (by the names
//   progIdOf knows), QWidget, QFrame, Designer's Line and QLabel; its layouts QVBoxLayout,
//   QHBoxLayout, QGridLayout and QFormLayout, with spacers;
// - no property reads a file by name (a pixmap, an icon, a URL), and no style sheet names a
//   file (url(...)), sets properties (qproperty-) or uses escapes; no signal is connected and
//   no label opens its links with the desktop;
// - the pictures a rich text names (<img src>, background, <link href>, url(...) in a style)
//   lie in the form's folder, and are read through the same reader and handed to the text
//   inline (data: URLs), so that the text itself reads nothing; a name with a scheme, an
//   absolute name, "..", an escape or an entity in a tag is refused;
// - its elements nest at most formDepth deep.

#include "tavro/tavro.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace tavro::forms {

// The ProgID of a class a form places, empty for a class that is no control of the module.
// A placed control's class is its name in Designer's widget box ("Help", "SMSMail": ProgIDs
// "Tavro.Help", "Tavro.SMSMail") or a ProgID itself ("Tavro.Help").
inline QString progIdOf(const QString& className)
{
    if (className == QLatin1String("Help"))
        return QString::fromLatin1(com::PROGID_Help);
    if (className == QLatin1String("SMSMail"))
        return QString::fromLatin1(com::PROGID_SMSMail);
    if (className.startsWith(QLatin1String("Tavro.")))
        return className;
    return {};
}

inline constexpr int formDepth = 64;

// The screened bytes of the form in file, its pictures inline; null when the form is refused,
// *problem (when not null) then saying why in one phrase that names the line of the form.
std::optional<QByteArray> readFormFile(const QString& file, QString* problem);

}  // namespace tavro::forms
