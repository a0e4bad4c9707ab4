// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/notify/sms_sender.h"

#include "platform/process/process_launcher.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <curl/curl.h>

#include <memory>
#include <utility>
#include <vector>

namespace tavro::notify {

namespace {

// Replaces libcurl's default, which writes the answer's body to standard output. Returning less
// than the full size would make libcurl abort the transfer.
size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

// Replaces "{to}", "{text}" and "{id}" in one pass from left to right: what a value brings along
// (a panel text holding "{id}") stays as it is.
QString expandPlaceholders(const QString& argument, const QString& to, const QString& text, const QString& id)
{
    const std::pair<QLatin1String, const QString*> placeholders[] = {
        {QLatin1String("{to}"), &to}, {QLatin1String("{text}"), &text}, {QLatin1String("{id}"), &id}};
    QString out;
    qsizetype i = 0;
    while (i < argument.size()) {
        bool replaced = false;
        for (const auto& [name, value] : placeholders) {
            // For "{to}:{text}" with to "A" and text "{id}", i goes 0, 4, 5, 11 and the result is
            // "A:{id}": i walks the argument alone, never the text put in.
            if (QStringView(argument).mid(i).startsWith(name)) {
                out += *value;
                i += name.size();
                replaced = true;
                break;
            }
        }
        if (!replaced)
            out += argument[i++];
    }
    return out;
}

}  // namespace

SendResult HttpSmsSender::send(const Delivery& d)
{
    if (!curl_)
        curl_.reset(curl_easy_init());
    if (!curl_)
        return {SendResult::Outcome::Retry, QStringLiteral("cannot start an SMS transfer")};
    // A reset keeps the open connection for the next request to the same endpoint.
    curl_easy_reset(curl_.get());
    QJsonObject o;
    o.insert(QLatin1String("to"), d.plan.recipient);
    o.insert(QLatin1String("text"), d.plan.body);
    o.insert(QLatin1String("id"), d.key);
    const QByteArray body = QJsonDocument(o).toJson(QJsonDocument::Compact);
    const QByteArray url = settings_.url.toUtf8(), ca = settings_.caFile.toUtf8();
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    headers = curl_slist_append(headers, ("Idempotency-Key: " + d.key.toUtf8()).constData());
    if (!settings_.token.isEmpty())
        headers = curl_slist_append(headers, ("Authorization: Bearer " + settings_.token.toUtf8()).constData());
    std::unique_ptr<curl_slist, void (*)(curl_slist*)> headerList(headers, curl_slist_free_all);
    CURL* c = curl_.get();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.constData());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, discard);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(timeoutSeconds_));
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    if (!ca.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
    const CURLcode rc = curl_easy_perform(c);
    if (rc != CURLE_OK) {
        const QString why = QString::fromUtf8(curl_easy_strerror(rc));
        // The whole request went out and no answer came back: the gateway may have sent the SMS.
        curl_off_t uploaded = 0;
        long status = 0;
        curl_easy_getinfo(c, CURLINFO_SIZE_UPLOAD_T, &uploaded);
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
        // The next request opens a connection of its own, not one in a state nobody knows.
        curl_.reset();
        if (status == 0 && uploaded >= body.size())
            return {SendResult::Outcome::Unconfirmed,
                    QStringLiteral("%1 after the whole request was sent; the SMS may have gone out").arg(why)};
        return {SendResult::Outcome::Retry, why};
    }
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 200 && status < 300)
        return {SendResult::Outcome::Sent, QString()};
    const QString why = QStringLiteral("the SMS gateway answered HTTP %1").arg(status);
    if (status >= 400 && status < 500 && status != 408 && status != 429)
        return {SendResult::Outcome::Permanent, why};
    return {SendResult::Outcome::Retry, why};
}

SendResult CommandSmsSender::send(const Delivery& d)
{
    if (command_.isEmpty())
        return {SendResult::Outcome::Permanent, QStringLiteral("no SMS gateway configured")};
    // The command starts as from a fresh login shell's point of view (the launcher's promise):
    // nothing of the gateway's open (not the broker's socket), its stop signals not blocked and
    // SIGPIPE not ignored.
    process::Launch launch;
    launch.program = command_.front();
    for (qsizetype i = 1; i < command_.size(); ++i)
        launch.arguments << expandPlaceholders(command_[i], d.plan.recipient, d.plan.body, d.key);
    launch.timeout = std::chrono::seconds(timeoutSeconds_);
    launch.largestOutput = 0;
    const process::Finished run = process::run(launch);
    if (!run.started)
        return {SendResult::Outcome::Retry, QStringLiteral("cannot run the SMS command %1: %2").arg(command_.front(), run.why)};
    if (run.overdue)
        // It had the whole SMS and may have handed it on before it hung.
        return {SendResult::Outcome::Unconfirmed, QStringLiteral("the SMS command %1 ran past %2 s; it may have sent")
                                                      .arg(command_.front())
                                                      .arg(timeoutSeconds_)};
    if (run.succeeded())
        return {SendResult::Outcome::Sent, QString()};
    if (run.signal != 0)
        return {SendResult::Outcome::Retry,
                QStringLiteral("the SMS command %1 was ended by signal %2").arg(command_.front()).arg(run.signal)};
    if (run.exitCode < 0)
        return {SendResult::Outcome::Retry, QStringLiteral("lost the SMS command %1").arg(command_.front())};
    const QString why = QStringLiteral("the SMS command %1 ended with %2").arg(command_.front()).arg(run.exitCode);
    return {run.exitCode == 65 || run.exitCode == 67 ? SendResult::Outcome::Permanent : SendResult::Outcome::Retry, why};
}

}  // namespace tavro::notify
