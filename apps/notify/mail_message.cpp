// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/notify/mail_message.h"

#include <QLocale>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cstdlib>

namespace tavro::notify {

namespace {

// A header line holds at most 78 characters before its CR LF, an encoded word at most 75.
constexpr qsizetype headerLine = 78;
constexpr qsizetype encodedWordLength = 75;
const QByteArray wordStart = "=?UTF-8?B?";
const QByteArray wordEnd = "?=";
const QByteArray subjectField = "Subject: ";

// How many UTF-8 bytes an encoded word of at most `room` characters carries: base64 takes 4
// characters for 3 bytes.
qsizetype bytesInWord(qsizetype room)
{
    const qsizetype base64 = std::min(room, encodedWordLength) - wordStart.size() - wordEnd.size();
    return base64 / 4 * 3;
}

QByteArray encodedWord(const QByteArray& utf8) { return wordStart + utf8.toBase64() + wordEnd; }

// The text's grapheme clusters: a word ends only between two of them, so that a character with
// its marks stays in one piece where it fits.
QStringList graphemes(const QString& text)
{
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype from = 0;
    while (finder.toNextBoundary() > 0) {
        out << text.mid(from, finder.position() - from);
        from = finder.position();
    }
    return out;
}

// "Subject: " and the encoded words, folded: each word holds whole characters (RFC 2047), the
// first shares its line with the field name and each further one has a line of its own after a
// blank, which a reader drops between two encoded words.
QByteArray subjectHeader(const QString& subject)
{
    QList<QByteArray> words;
    QByteArray word;
    qsizetype capacity = bytesInWord(headerLine - subjectField.size());
    const auto close = [&] {
        words << encodedWord(word);
        word.clear();
        capacity = bytesInWord(headerLine - 1);
    };
    for (const QString& cluster : graphemes(subject)) {
        const QByteArray bytes = cluster.toUtf8();
        if (!word.isEmpty() && word.size() + bytes.size() > capacity)
            close();
        if (bytes.size() <= capacity) {
            word += bytes;
            continue;
        }
        // A cluster too long for any word (a letter under dozens of marks) is split between its
        // code points; each word still holds whole characters.
        for (const char32_t c : cluster.toUcs4()) {
            const QByteArray one = QString::fromUcs4(&c, 1).toUtf8();
            if (!word.isEmpty() && word.size() + one.size() > capacity)
                close();
            word += one;
        }
    }
    if (!word.isEmpty() || words.isEmpty())
        close();
    return subjectField + words.join("\r\n ") + "\r\n";
}

// RFC 5322's date: "Tue, 03 Jun 2025 14:05:09 +0200".
QByteArray dateHeader(const QDateTime& date)
{
    const int offset = date.offsetFromUtc() / 60;
    const int magnitude = std::abs(offset);
    const QString zone = QStringLiteral("%1%2%3")
                             .arg(QLatin1Char(offset < 0 ? '-' : '+'))
                             .arg(magnitude / 60, 2, 10, QLatin1Char('0'))
                             .arg(magnitude % 60, 2, 10, QLatin1Char('0'));
    return "Date: " + QLocale::c().toString(date, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss ")).toUtf8() +
           zone.toLatin1() + "\r\n";
}

// The body's text with CR LF line ends, as text travels in a mail, in base64 lines of 76.
QByteArray base64Body(const QString& body)
{
    QString text = body;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    const QByteArray encoded = text.toUtf8().toBase64();
    QByteArray lines;
    for (qsizetype i = 0; i < encoded.size(); i += 76)
        lines += encoded.mid(i, 76) + "\r\n";
    return lines;
}

}  // namespace

QString withoutDirectionControls(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x202a && u <= 0x202e) || (u >= 0x2066 && u <= 0x2069))
            continue;
        out += c;
    }
    return out;
}

QString mailSubject(const QString& summary)
{
    QString line;
    for (const QChar c : withoutDirectionControls(summary)) {
        const QChar::Category category = c.category();
        const bool breaking = category == QChar::Other_Control || category == QChar::Separator_Line ||
                              category == QChar::Separator_Paragraph;
        line += breaking ? QChar(u' ') : c;
    }
    const QStringList clusters = graphemes(line);
    if (clusters.size() <= mailSubjectLength)
        return line;
    return clusters.mid(0, mailSubjectLength - 1).join(QString()) + QChar(u'…');
}

QByteArray mailMessage(const MailSettings& settings, const Delivery& d, const QDateTime& date)
{
    return dateHeader(date) + "From: <" + settings.from.toUtf8() + ">\r\n" + "To: <" + d.plan.recipient.toUtf8() +
           ">\r\n" + subjectHeader(mailSubject(d.plan.subject)) + "Message-ID: <" + d.key.toUtf8() + "@tavro-notify>\r\n" + "MIME-Version: 1.0\r\n" +
           "Content-Type: text/plain; charset=UTF-8\r\n" + "Content-Transfer-Encoding: base64\r\n" + "\r\n" +
           base64Body(withoutDirectionControls(d.plan.body));
}

}  // namespace tavro::notify
