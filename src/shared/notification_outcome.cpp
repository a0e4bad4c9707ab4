// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "src/shared/notification_outcome.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace tavro {

// Builds and recognises the names of the process variables for a notification request and its
// outcome, shortens outcome texts, and turns an outcome into compact JSON and back. The name
// format stands both in outcomeVariable and in the pattern of isOutcomeVariable, so the two have
// to change together; likewise the JSON keys in encodeOutcome and decodeOutcome.
QString outcomeVariable(const QString& designation)
{
    return QStringLiteral("Ch-1.") + designation + QStringLiteral("_T_sms<.m") + designation +
           QStringLiteral("_outcome>");
}

QString requestVariable(const QString& designation)
{
    return QStringLiteral("Ch-1.") + designation + QStringLiteral("_T_sms<.m") + designation + QStringLiteral("_sms>");
}

bool isOutcomeVariable(const QString& name)
{
    // The back-reference makes both designations agree: "Ch-1.A1_T_sms<.mA1_outcome>" matches,
    // "Ch-1.A1_T_sms<.mB2_outcome>" does not.
    static const QRegularExpression pattern(QStringLiteral("^Ch-1\\.(.+)_T_sms<\\.m\\1_outcome>$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern.match(name).hasMatch();
}

QString shortOutcomeText(const QString& text)
{
    if (text.size() <= shownOutcomeText)
        return text;
    QString cut = text.left(shownOutcomeText);
    // Not between the halves of a surrogate pair.
    if (cut.back().isHighSurrogate())
        cut.chop(1);
    // The mark comes on top of the limit: 100 characters become 80 plus "…", 81 in all. Shortening
    // that result again leaves it unchanged.
    return cut + u'…';
}

QString notificationLineKey(const QString& ocxName, const char* line)
{
    return ocxName + QStringLiteral(".Notify.") + QLatin1String(line);
}

QString gatewayOnlineVariable() { return QStringLiteral("Ch-1.intern<.notify_online>"); }

QString encodeOutcome(const NotificationOutcome& outcome)
{
    QJsonObject o;
    o.insert(QLatin1String("request"), outcome.request);
    o.insert(QLatin1String("state"), outcome.state);
    // Empty optional fields are left out; decodeOutcome reads a missing key back as an empty
    // string, so the round trip keeps them.
    if (!outcome.reason.isEmpty())
        o.insert(QLatin1String("reason"), outcome.reason);
    if (!outcome.by.isEmpty())
        o.insert(QLatin1String("by"), outcome.by);
    if (!outcome.at.isEmpty())
        o.insert(QLatin1String("at"), outcome.at);
    if (!outcome.step.isEmpty())
        o.insert(QLatin1String("step"), outcome.step);
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

std::optional<NotificationOutcome> decodeOutcome(const QString& text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    NotificationOutcome out{o.value(QLatin1String("request")).toString(), o.value(QLatin1String("state")).toString(),
                            o.value(QLatin1String("reason")).toString(),  o.value(QLatin1String("by")).toString(),
                            o.value(QLatin1String("at")).toString(),      o.value(QLatin1String("step")).toString()};
    // Only the state is required. A state that is missing or not a JSON string reads as empty and
    // is refused here too.
    if (out.state.isEmpty())
        return std::nullopt;
    return out;
}

}  // namespace tavro
