// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QByteArray>
#include <QString>

namespace tavro {

// Decodes a settings file: valid UTF-8 (with or without a byte order mark) as UTF-8, anything
// else as Windows-1252, the code page of the panels the files come from.
QString decodeSettingsText(const QByteArray& bytes);

}  // namespace tavro
