// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QByteArray>

namespace tavro::packaging {

// The toolbox bitmaps of the two controls, drawn here: 16 x 15 pixels, 24 bits, as a
// device-independent bitmap (BITMAPINFOHEADER and the rows bottom-up). Help shows a page
// with a question mark, SMSMail a letter.
QByteArray helpToolboxBitmap();
QByteArray smsmailToolboxBitmap();

}  // namespace tavro::packaging
