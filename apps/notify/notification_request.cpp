// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/notify/notification_request.h"

#include <QRegularExpression>

namespace tavro::notify {

// Turns a request variable's text into a channel, a list number and an optional fault, and puts
// these into words for people. parseRequest splits off the key prefix and matches the rest;
// listName and summary read the fields it filled in. requestDesignation looks at the variable's
// name instead of its text.
QString NotificationRequest::listName() const
{
    return QStringLiteral("%1 %2")
        .arg(channel == Channel::Sms ? QStringLiteral("SMS") : QStringLiteral("Mail"))
        .arg(list);
}

QString NotificationRequest::summary(const QString& designation) const
{
    if (kindWord.isEmpty())
        return QStringLiteral("%1 notification").arg(designation);
    // The three-argument arg() fills all places in one pass, so a "%2" inside the designation
    // stays as it is.
    QString s = QStringLiteral("%1 %2%3").arg(designation, kindWord, number);
    if (!faultText.isEmpty())
        s += u' ' + faultText;
    return s;
}

std::optional<NotificationRequest> parseRequest(const QString& text, QString* problem)
{
    const auto reject = [&](const QString& why) -> std::optional<NotificationRequest> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    // The first digit picks the list, the second the channel: 11 SMS 1, 21 SMS 2, 12 Mail 1,
    // 22 Mail 2.
    if (text.size() < 3 || text[2] != u'|')
        return reject(QStringLiteral("no key prefix (two digits and \"|\")"));
    const QChar list = text[0], channel = text[1];
    if ((list != u'1' && list != u'2') || (channel != u'1' && channel != u'2'))
        return reject(QStringLiteral("unknown key prefix \"%1\"").arg(text.left(3)));
    NotificationRequest r;
    r.list = list == u'1' ? 1 : 2;
    r.channel = channel == u'1' ? Channel::Sms : Channel::Mail;
    // For "11|" nothing is left: the request is valid, with an empty kind word, and summary gives
    // "M1 notification" for it.
    const QString rest = text.mid(3);
    if (rest.isEmpty())
        return r;
    static const QRegularExpression fault(QStringLiteral("^(Alarm:|Warning:|BrandChange:)([0-9]{1,4}) (.*)$"),
                                          QRegularExpression::DotMatchesEverythingOption);
    // The dot matches line breaks too, so a fault text of several lines stays whole. "Alarm:123"
    // without the blank after it does not match; with the blank it does, and the fault text is
    // empty.
    const QRegularExpressionMatch m = fault.match(rest);
    if (!m.hasMatch())
        return reject(
            QStringLiteral("after the key prefix neither a fault (kind word, number, blank, text) nor nothing"));
    r.kindWord = m.captured(1);
    r.number = m.captured(2);
    r.faultText = m.captured(3);
    // A lone "0" is rejected here as well, which leaves 1 to 9999.
    if (r.number.startsWith(u'0'))
        return reject(QStringLiteral("fault number %1 has a leading zero").arg(r.number));
    return r;
}

std::optional<QString> requestDesignation(const QString& variable)
{
    static const QRegularExpression pattern(QStringLiteral("^Ch-1\\.(.+)_T_sms<\\.m(.+)_sms>$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(variable);
    // The pattern alone would accept two different names, so the captures are compared:
    // "Ch-1.M1_T_sms<.mM2_sms>" gives nullopt. Where only the letter case differs, the first
    // spelling is returned.
    if (!m.hasMatch() || m.captured(1).compare(m.captured(2), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return m.captured(1);
}

}  // namespace tavro::notify
