// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/notify/outbox.h"

#include "apps/notify/postgres_outbox.h"
#include "apps/notify/sqlite_outbox.h"

#include <QUuid>

namespace tavro::notify {

// Derives request keys and picks the outbox that the settings name. A key is a hash of panel,
// variable, text and identity, so equal input gives the same key in every process; the zero bytes
// between the parts keep panel "ab" with variable "c" apart from "a" with "bc". describeOutbox and
// openOutbox both branch on shared(), so the description matches the store opened.
QString requestKey(const QString& panel, const QString& variable, const QString& text, const QByteArray& identity)
{
    // A name-based UUID (version 5) in a namespace of the gateway's own.
    static const QUuid requests(QStringLiteral("6b1f3c2e-8d4a-4f0e-9a57-2c9e1d7b4a10"));
    const QByteArray name = panel.toUtf8() + '\0' + variable.toUtf8() + '\0' + text.toUtf8() + '\0' + identity;
    return QUuid::createUuidV5(requests, name).toString(QUuid::WithoutBraces);
}

QString describeOutbox(const OutboxSettings& settings)
{
    if (!settings.shared())
        return settings.file;
    return QStringLiteral("%1, shared, as gateway %2").arg(describePostgres(settings.postgresql), settings.gateway);
}

std::unique_ptr<Outbox> openOutbox(const OutboxSettings& settings, const Clock& clock)
{
    if (settings.shared())
        return std::make_unique<PostgresOutbox>(settings, clock);
    return std::make_unique<SqliteOutbox>(settings.file, clock);
}

}  // namespace tavro::notify
