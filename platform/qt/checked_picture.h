// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "src/shared/os_services.h"

#include <QImage>
#include <QSize>
#include <QString>

namespace tavro::qt {

// Decodes a picture from the open file its loader checked, never again by its name; a picture
// made without a loader is checked now, against the installation folder. With a bound the
// picture is decoded no larger than fits in it, keeping its proportions (a JPEG decodes scaled
// down from the start). A null image when it cannot be read, with the reason in error.
QImage decodeCheckedPicture(const Picture& picture, const QString& installationRoot, QSize bound = QSize(),
                            QString* error = nullptr);

}  // namespace tavro::qt
