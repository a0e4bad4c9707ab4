// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/notify/mail_sender.h"

#include "apps/notify/mail_message.h"

#include <QDateTime>

#include <cstring>

namespace tavro::notify {

namespace {

struct Upload {
    QByteArray data;
    qsizetype offset = 0;
    bool ended = false;  // the end of the data was handed over: the server may have the whole mail
};

size_t readUpload(char* buffer, size_t size, size_t count, void* user)
{
    auto& u = *static_cast<Upload*>(user);
    const size_t room = size * count;
    const size_t left = static_cast<size_t>(u.data.size() - u.offset);
    const size_t n = left < room ? left : room;
    if (n == 0)
        u.ended = true;
    std::memcpy(buffer, u.data.constData() + u.offset, n);
    u.offset += static_cast<qsizetype>(n);
    return n;
}

}  // namespace

SendResult MailSender::send(const Delivery& d)
{
    if (settings_.url.isEmpty())
        return {SendResult::Outcome::Permanent, QStringLiteral("no mail server configured")};
    if (!curl_)
        curl_.reset(curl_easy_init());
    if (!curl_)
        return {SendResult::Outcome::Retry, QStringLiteral("cannot start a mail transfer")};
    // A reset keeps the open connection for the next mail to the same server.
    curl_easy_reset(curl_.get());
    Upload upload{mailMessage(settings_, d, QDateTime::fromMSecsSinceEpoch(clock_.wallMs()))};
    const QByteArray url = settings_.url.toUtf8(), from = ("<" + settings_.from + ">").toUtf8(),
                     to = ("<" + d.plan.recipient + ">").toUtf8(), user = settings_.username.toUtf8(),
                     password = settings_.password.toUtf8(), ca = settings_.caFile.toUtf8();
    curl_slist* recipients = curl_slist_append(nullptr, to.constData());
    std::unique_ptr<curl_slist, void (*)(curl_slist*)> recipientList(recipients, curl_slist_free_all);
    CURL* c = curl_.get();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(c, CURLOPT_READDATA, &upload);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(timeoutSeconds_));
    if (!user.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }
    if (settings_.startTls)
        curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    if (!ca.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
    const CURLcode rc = curl_easy_perform(c);
    if (rc == CURLE_OK)
        return {SendResult::Outcome::Sent, QString()};
    long code = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
    // After a failed transfer the session's state is unknown: a server that answers late would
    // have its answer to this mail read as the answer to the next command. The next mail opens
    // a connection of its own.
    curl_.reset();
    // The server's own words may echo the address; only the numbers are kept.
    const QString why = code > 0
                            ? QStringLiteral("%1 (SMTP %2)").arg(QString::fromUtf8(curl_easy_strerror(rc))).arg(code)
                            : QString::fromUtf8(curl_easy_strerror(rc));
    if (code >= 500 && code < 600)
        return {SendResult::Outcome::Permanent, why};
    // No answer to the end of the data (the last one came before it: 354): the server may have
    // stored the mail and answer after the time-out.
    if (upload.ended && code < 400)
        return {SendResult::Outcome::Unconfirmed,
                QStringLiteral("%1 after the whole mail was sent; it may have arrived").arg(why)};
    return {SendResult::Outcome::Retry, why};
}

}  // namespace tavro::notify
