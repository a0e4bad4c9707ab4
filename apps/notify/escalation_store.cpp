// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/notify/escalation_store.h"

#include "apps/notify/postgres_escalation_store.h"
#include "apps/notify/sqlite_escalation_store.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <array>

namespace tavro::notify {

QString acknowledgerName(const QString& name, const QString& list, int position)
{
    return name.isEmpty() ? QStringLiteral("%1 #%2").arg(list).arg(position) : name;
}

namespace {

// Lower-case hex of the SHA-256 of the UTF-8 text. Issuing and checking both go through here, so a
// change of encoding would leave the hashes already stored without a match.
QString hashOf(const QString& secret)
{
    return QString::fromLatin1(QCryptographicHash::hash(secret.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// A reply code is short enough to type, so its hash is bound to its delivery.
QString replyHash(std::int64_t delivery, const QString& code)
{
    // Delivery 7 with code 00001234 hashes "reply:7:00001234", so two deliveries that draw the
    // same code still have different hashes.
    return hashOf(QStringLiteral("reply:%1:%2").arg(delivery).arg(code));
}

}  // namespace

QString digitsOf(const QString& text)
{
    QString out;
    // isDigit() also accepts the digits of other scripts; the second test keeps ASCII only.
    for (const QChar c : text)
        if (c.isDigit() && c.unicode() < 128)
            out += c;
    return out;
}

std::unique_ptr<EscalationStore> openEscalationStore(const OutboxSettings& settings, const Clock& clock)
{
    if (settings.shared())
        return std::make_unique<PostgresEscalationStore>(settings, clock);
    return std::make_unique<SqliteEscalationStore>(settings.file, clock);
}

EscalationStore::Credential EscalationStore::newCredential(std::int64_t delivery, Channel channel)
{
    Credential c;
    if (channel == Channel::Sms) {
        // The bound is exclusive, so the number is at most 99999999; 1234 is padded to "00001234",
        // since acknowledgeByReply() takes exactly eight digits.
        c.clear = QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(100000000u), 8, 10, QLatin1Char('0'));
        c.hash = replyHash(delivery, c.clear);
        c.kind = "reply";
        return c;
    }
    // Eight 32-bit words are 32 bytes, which give 43 base64url characters without padding; these
    // need no escaping in a link.
    std::array<quint32, 8> random;
    QRandomGenerator::system()->fillRange(random.data(), random.size());
    c.clear = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(random.data()), sizeof random)
                                      .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    c.hash = hashOf(c.clear);
    return c;
}

QString EscalationStore::credentialOf(const Delivery& d, int validSeconds)
{
    // The expiry set at issue stands: validSeconds counts only for a credential made below.
    if (!d.reply.isEmpty())
        return d.reply;
    const Credential c = newCredential(d.id, d.plan.channel);
    // Widened before multiplying: 30 days are 2592000000 ms, more than a 32-bit int holds. Stored
    // before it is returned, so no message carries a credential whose hash was not kept.
    store(c, d.id, nowMs() + static_cast<std::int64_t>(validSeconds) * 1000);
    return c.clear;
}

QString escalationDeliveryKey(const QString& requestKey, int step, int position)
{
    return QStringLiteral("%1.e%2.%3").arg(requestKey).arg(step).arg(position);
}

EscalationStore::Acknowledgement EscalationStore::lookUp(const QString& token)
{
    return settle(hashOf(token), Use::Look);
}

EscalationStore::Acknowledgement EscalationStore::acknowledgeByToken(const QString& token)
{
    return settle(hashOf(token), Use::Take);
}

EscalationStore::Acknowledgement EscalationStore::acknowledgeByReply(const QString& from, const QString& text)
{
    const QString code = digitsOf(text);
    const QString number = digitsOf(from);
    // Digits anywhere in the text count, so "12345678, room 4" has nine and is Unknown. A sender
    // without digits would otherwise equal an address without any.
    if (code.size() != 8 || number.isEmpty())
        return {};
    // The deliveries to that number with a reply code: the code is checked against each. A code
    // that expired within the last day is still told expired rather than unknown.
    for (const Recipient& r : replyRecipients(nowMs() - 86400000)) {
        if (digitsOf(r.address) != number)
            continue;
        // The hash depends on the delivery, so it is computed anew for each candidate; the first
        // one known decides the result.
        const QString hash = replyHash(r.delivery, code);
        if (known(hash))
            return settle(hash, Use::Take);
    }
    return {};
}

}  // namespace tavro::notify
