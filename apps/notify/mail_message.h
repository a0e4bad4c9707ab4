// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "apps/notify/gateway_config.h"
#include "apps/notify/outbox.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace tavro::notify {

// The longest subject a mail shows, in characters (grapheme clusters); a longer one is cut and
// ends with "…". The body always holds the whole fault text.
inline constexpr qsizetype mailSubjectLength = 120;

// The subject as the mail shows it: on one line (line breaks and other control characters
// become blanks), without direction controls, at most mailSubjectLength characters.
QString mailSubject(const QString& summary);

// The text without the controls that embed, override or isolate a direction (U+202A to U+202E,
// U+2066 to U+2069): a fault text could otherwise show a recipient its words in another order,
// or turn what follows it in a subject or on a page around.
QString withoutDirectionControls(const QString& text);

// The whole mail of one delivery as it goes to the mail server, CR LF line ends: Date (the given
// time), From, To, the subject in RFC 2047 encoded words of at most 75 characters with no header
// line longer than 78, the Message-ID that carries the delivery's idempotency key, and the body
// (without direction controls) as UTF-8 text in base64 lines of 76 characters.
QByteArray mailMessage(const MailSettings& settings, const Delivery& delivery, const QDateTime& date);

}  // namespace tavro::notify
