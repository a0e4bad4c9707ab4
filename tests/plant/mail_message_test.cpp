// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// The gateway's mails as a strict reader takes them: Python's own mail parser under its strict
// policy decodes each one, and every line stays within the limits of RFC 5322 and RFC 2047.
#include "apps/notify/mail_message.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextBoundaryFinder>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace tavro::testing {
namespace {

using namespace tavro::notify;

// What the strict reader makes of a mail; a defect it finds fails the test with its words.
QJsonObject strictlyDecoded(const QByteArray& mail)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    EXPECT_FALSE(python.isEmpty()) << "python3 is missing (scripts/packages.sh installs it)";
    QProcess decoder;
    decoder.start(python, {QStringLiteral(TAVRO_MAIL_DECODER)});
    decoder.write(mail);
    decoder.closeWriteChannel();
    EXPECT_TRUE(decoder.waitForFinished(60000));
    EXPECT_EQ(decoder.exitCode(), 0) << decoder.readAllStandardError().toStdString() << mail.toStdString();
    return QJsonDocument::fromJson(decoder.readAllStandardOutput()).object();
}

qsizetype clusters(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype n = 0;
    while (finder.toNextBoundary() > 0)
        ++n;
    return n;
}

Delivery delivery(const QString& subject, const QString& body)
{
    Delivery d;
    d.requestKey = QStringLiteral("k1");
    d.key = QStringLiteral("k1.2");
    d.plan = DeliveryPlan{Channel::Mail, QStringLiteral("Mail 1"), 2, QStringLiteral("a@plant.test"), subject, body};
    return d;
}

struct MailCase {
    const char* name;
    QString subject;
    QString body;
    QString shownSubject;  // as the reader shows it
};

// A fault text of umlauts and Arabic, two UTF-8 bytes a letter, cut at each length around the
// places where an encoded word fills up (42 bytes on the Subject line, 45 on the next ones).
const QString mixed = QString(QStringLiteral("Öl läuft über – تسرب الزيت من المضخة ")).repeated(5);

std::vector<MailCase> mailCases()
{
    std::vector<MailCase> cases;
    for (const int length : {20, 21, 22, 23, 42, 43, 44, 45, 46, 119, 120, 121, 124}) {
        const QString s = mixed.left(length);
        cases.push_back({"umlauts and Arabic", s, s, length <= mailSubjectLength ? s : QString()});
    }
    const QString tenKilobytes = QStringLiteral("Oil pressure low at pump 3 ").repeated(380);
    cases.push_back({"a 10 kB request", QStringLiteral("M1 Alarm:7 ") + tenKilobytes,
                     QStringLiteral("Text: ") + tenKilobytes + u'\n', QString()});
    cases.push_back({"CR LF in the text", QStringLiteral("M1 Alarm:7 Oil\r\nBcc: evil@x.test"),
                     QStringLiteral("Text: Oil\r\nBcc: evil@x.test\n.\n"),
                     QStringLiteral("M1 Alarm:7 Oil  Bcc: evil@x.test")});
    cases.push_back({"an empty text", QString(), QString(), QString()});
    cases.push_back({"a letter under 60 marks", QStringLiteral("a") + QString(QChar(0x0301)).repeated(60),
                     QStringLiteral("a"), QStringLiteral("a") + QString(QChar(0x0301)).repeated(60)});
    return cases;
}

TEST(MailMessages, aStrictReaderTakesEveryMailAndNoLineIsTooLong)
{
    MailSettings settings;
    settings.from = QStringLiteral("panels@plant.test");
    const QDateTime date(QDate(2025, 6, 3), QTime(14, 5, 9), QTimeZone(7200));
    static const QRegularExpression encodedWord(QStringLiteral("=\\?UTF-8\\?B\\?[A-Za-z0-9+/=]*\\?="));
    for (const MailCase& c : mailCases()) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.subject.left(60).toStdString());
        const QByteArray mail = mailMessage(settings, delivery(c.subject, c.body), date);
        const QByteArray head = mail.left(mail.indexOf("\r\n\r\n") + 2);
        const QList<QByteArray> lines = mail.split('\n');
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            ASSERT_TRUE(lines[i].endsWith('\r')) << "a bare line feed after " << lines[i].toStdString();
            const QByteArray line = lines[i].chopped(1);
            EXPECT_LE(line.size(), 78) << line.toStdString();
            EXPECT_FALSE(line.contains('\r')) << "a bare carriage return in " << line.toStdString();
        }
        for (auto m = encodedWord.globalMatch(QString::fromLatin1(head)); m.hasNext();)
            EXPECT_LE(m.next().capturedLength(), 75);
        EXPECT_FALSE(head.contains("Bcc:"));

        const QJsonObject seen = strictlyDecoded(mail);
        const QString subject = seen.value(QLatin1String("subject")).toString();
        if (!c.shownSubject.isEmpty() || c.subject.isEmpty())
            EXPECT_EQ(subject, c.shownSubject);
        else {
            // Shortened: its beginning, then the ellipsis, and no longer than a subject may be.
            EXPECT_EQ(clusters(subject), mailSubjectLength);
            EXPECT_TRUE(subject.endsWith(u'…'));
            EXPECT_TRUE(c.subject.startsWith(subject.chopped(1)));
        }
        QString body = c.body;
        body.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1String("\n"), QLatin1String("\r\n"));
        EXPECT_EQ(seen.value(QLatin1String("body")).toString(), body);  // whole, whatever the subject shows
        EXPECT_EQ(seen.value(QLatin1String("messageId")).toString(), QStringLiteral("<k1.2@tavro-notify>"));
        EXPECT_EQ(seen.value(QLatin1String("date")).toString(), QStringLiteral("2025-06-03T14:05:09+02:00"));
    }
}

}  // namespace
}  // namespace tavro::testing
