#include "apps/notify/gateway.h"

#include "src/shared/failure.h"
#include "apps/notify/gateway_log.h"
#include "apps/notify/mail_sender.h"
#include "apps/notify/sms_sender.h"
#include "platform/hmi/variable_topics.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace tavro::notify {

Gateway::Gateway(GatewayConfig config) : config_(std::move(config)), intake_(config_.outbox)
{
    mail_ = std::make_unique<MailSender>(config_.mail, config_.retry.timeoutSeconds);
    if (!config_.sms.command.isEmpty())
        sms_ = std::make_unique<CommandSmsSender>(config_.sms.command, config_.retry.timeoutSeconds);
    else
        sms_ = std::make_unique<HttpSmsSender>(config_.sms, config_.retry.timeoutSeconds);
    connection_ = std::make_unique<hmi::BrokerConnection>(
        config_.broker, QStringLiteral("tavro-notify-%1").arg(::getpid()),
        std::vector<QByteArray>{hmi::allVariablesFilter()}, [this](const auto& m) { receive(m); });
    worker_ = std::thread([this] { deliverAll(); });
    try {
        connection_->start();
    } catch (...) {
        stopWorker();
        throw;
    }
    logLine(QStringLiteral("tavro-notify: outbox %1, broker %2").arg(config_.outbox, config_.broker.address()));
}

Gateway::~Gateway()
{
    // The worker publishes over the connection, so it stops first.
    stopWorker();
    connection_.reset();
}

void Gateway::stopWorker()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void Gateway::receive(const hmi::BrokerConnection::Message& message)
{
    const auto address = hmi::parseVariableTopic(message.topic);
    if (!address)
        return;
    const auto designation = requestDesignation(address->name);
    if (!designation)
        return;
    try {
        Value value;
        try {
            value = hmi::decodeVariablePayload(message.payload, address->name);
        } catch (const Failure& f) {
            if (message.payload.isEmpty())
                return;  // removed from the broker
            // Not a request the gateway can read; emptied all the same, so the panel stops waiting.
            logLine(QStringLiteral("panel %1: request rejected: %2").arg(address->panel, f.description()));
            report(address->panel, address->name, QString(), QStringLiteral("rejected"), f.description());
            empty(address->panel, address->name);
            return;
        }
        const QString text = value.isText()                      ? value.toText()
                             : value.isEmpty() || value.isNull() ? QString()
                                                                 : value.describe();
        if (text.isEmpty()) {
            intake_.markEmptied(address->panel, address->name);
            return;
        }
        takeRequest(address->panel, address->name, *designation, text);
    } catch (const std::exception& e) {
        // The outbox could not store it: the variable stays as it is, so the request is not
        // lost; the broker sends it again on the next connection.
        logLine(QStringLiteral("panel %1: request not taken: %2").arg(address->panel, QString::fromUtf8(e.what())));
    }
}

void Gateway::takeRequest(const QString& panel, const QString& variable, const QString& designation,
                          const QString& text)
{
    RequestPlan planned;
    const TakenRequest taken = intake_.take(panel, variable, text, [&] {
        planned = plan(panel, designation, text);
        return planned;
    });
    // Stored first; only now may the panel stop waiting.
    empty(panel, variable);
    if (!taken.isNew)
        return;
    switch (planned.state) {
    case RequestPlan::State::Pending: {
        const QString list = planned.deliveries.front().list;
        logLine(QStringLiteral("panel %1: request %2 taken for %3 of %4, %5 recipient(s)")
                    .arg(panel, taken.key, list, designation)
                    .arg(planned.deliveries.size()));
        {
            std::lock_guard lock(mutex_);
            work_ = true;
        }
        wake_.notify_all();
        break;
    }
    case RequestPlan::State::Rejected:
    case RequestPlan::State::Failed: {
        const QString state =
            planned.state == RequestPlan::State::Rejected ? QStringLiteral("rejected") : QStringLiteral("failed");
        logLine(QStringLiteral("panel %1: request %2 %3: %4").arg(panel, taken.key, state, planned.reason));
        report(panel, variable, taken.key, state, planned.reason);
        break;
    }
    }
}

RequestPlan Gateway::plan(const QString& panel, const QString& designation, const QString& text) const
{
    RequestPlan p;
    QString problem;
    const auto request = parseRequest(text, &problem);
    if (!request) {
        p.state = RequestPlan::State::Rejected;
        p.reason = QStringLiteral("malformed request \"%1\": %2").arg(text, problem);
        return p;
    }
    const QString list = request->listName();
    const QStringList recipients = config_.recipients(panel, designation, list);
    if (recipients.isEmpty()) {
        p.state = RequestPlan::State::Failed;
        p.reason = QStringLiteral("no recipients configured for machine %1, list %2").arg(designation, list);
        return p;
    }
    const bool mail = request->channel == Channel::Mail;
    if (mail ? config_.mail.url.isEmpty() : config_.sms.url.isEmpty() && config_.sms.command.isEmpty()) {
        p.state = RequestPlan::State::Failed;
        p.reason = mail ? QStringLiteral("no mail server configured") : QStringLiteral("no SMS gateway configured");
        return p;
    }
    const QString summary = request->summary(designation);
    const QString taken = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    QString body = summary;
    if (mail) {
        body = QStringLiteral("Machine: %1\nPanel: %2\n").arg(designation, panel);
        if (!request->kindWord.isEmpty())
            body +=
                QStringLiteral("Fault: %1%2\nText: %3\n").arg(request->kindWord, request->number, request->faultText);
        body += QStringLiteral("Requested: %1\n").arg(taken);
    }
    for (qsizetype i = 0; i < recipients.size(); ++i)
        p.deliveries.push_back(
            DeliveryPlan{request->channel, list, static_cast<int>(i + 1), recipients[i], summary, body});
    return p;
}

void Gateway::empty(const QString& panel, const QString& variable)
{
    try {
        connection_->publish(hmi::variableTopic(panel, variable), hmi::encodeVariablePayload(Value(QString())), true);
    } catch (const Failure& f) {
        // The request stays on the broker and comes again with the next connection; the outbox
        // knows it then and only empties the variable.
        logLine(QStringLiteral("panel %1: variable not emptied yet: %2").arg(panel, f.description()));
    }
}

void Gateway::deliverAll()
{
    std::unique_ptr<Outbox> outbox;
    try {
        outbox = std::make_unique<Outbox>(config_.outbox);
    } catch (const Failure& f) {
        logLine(QStringLiteral("delivery stopped: %1").arg(f.description()));
        return;
    }
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        work_ = false;
        lock.unlock();
        std::optional<std::int64_t> next;
        try {
            for (const Delivery& d : outbox->due(QDateTime::currentMSecsSinceEpoch(), 50)) {
                deliver(*outbox, d);
                std::lock_guard stop(mutex_);
                if (stopping_)
                    break;
            }
            next = outbox->nextDue();
        } catch (const Failure& f) {
            logLine(QStringLiteral("delivery: %1").arg(f.description()));
            next = QDateTime::currentMSecsSinceEpoch() + 1000;
        }
        lock.lock();
        if (stopping_ || work_)
            continue;
        if (next && *next <= QDateTime::currentMSecsSinceEpoch())
            continue;
        const auto wait = next ? std::chrono::milliseconds(*next - QDateTime::currentMSecsSinceEpoch())
                               : std::chrono::milliseconds(60000);
        wake_.wait_for(lock, wait, [&] { return stopping_ || work_; });
    }
}

void Gateway::deliver(Outbox& outbox, const Delivery& d)
{
    DeliverySender& sender = d.plan.channel == Channel::Mail ? *mail_ : *sms_;
    const SendResult result = sender.send(d);
    const int attempts = d.attempts + 1;
    const QString who = QStringLiteral("request %1 %2 #%3").arg(d.requestKey, d.plan.list).arg(d.plan.position);
    bool settled = false;
    switch (result.outcome) {
    case SendResult::Outcome::Sent:
        outbox.markSent(d.id);
        logLine(QStringLiteral("panel %1: %2 sent").arg(d.panel, who));
        settled = true;
        break;
    case SendResult::Outcome::Retry:
        if (attempts < config_.retry.attempts) {
            const double delay =
                std::min(config_.retry.maxSeconds, config_.retry.firstSeconds * std::pow(2.0, attempts - 1));
            outbox.markRetry(d.id, attempts,
                             QDateTime::currentMSecsSinceEpoch() + static_cast<std::int64_t>(delay * 1000),
                             result.error);
            logLine(QStringLiteral("panel %1: %2 attempt %3 failed: %4; next in %5 s")
                        .arg(d.panel, who)
                        .arg(attempts)
                        .arg(result.error)
                        .arg(delay, 0, 'f', 1));
            break;
        }
        [[fallthrough]];
    case SendResult::Outcome::Permanent:
        outbox.markFailed(d.id, attempts, result.error);
        logLine(QStringLiteral("panel %1: %2 failed for good after %3 attempt(s): %4")
                    .arg(d.panel, who)
                    .arg(attempts)
                    .arg(result.error));
        report(d.panel, d.variable, d.requestKey, QStringLiteral("failed"),
               QStringLiteral("%1 #%2: %3").arg(d.plan.list).arg(d.plan.position).arg(result.error));
        break;
    }
    if (settled && outbox.requestState(d.requestKey) == QLatin1String("sent"))
        report(d.panel, d.variable, d.requestKey, QStringLiteral("sent"), QString());
}

void Gateway::report(const QString& panel, const QString& variable, const QString& key, const QString& state,
                     const QString& reason)
{
    QJsonObject o;
    o.insert(QLatin1String("request"), key);
    o.insert(QLatin1String("variable"), variable);
    o.insert(QLatin1String("state"), state);
    if (!reason.isEmpty())
        o.insert(QLatin1String("reason"), reason);
    try {
        connection_->publish(hmi::notificationStatusTopic(panel), QJsonDocument(o).toJson(QJsonDocument::Compact),
                             false);
    } catch (const Failure& f) {
        logLine(QStringLiteral("panel %1: status not published: %2").arg(panel, f.description()));
    }
}

}  // namespace tavro::notify
