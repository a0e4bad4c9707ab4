#include "apps/notify/gateway.h"

#include "src/shared/failure.h"
#include "apps/notify/delivery_dispatcher.h"
#include "apps/notify/gateway_log.h"
#include "apps/notify/mail_sender.h"
#include "apps/notify/sms_sender.h"
#include "platform/hmi/variable_topics.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <unistd.h>

#include <chrono>

namespace tavro::notify {

Gateway::Gateway(GatewayConfig config, const Clock& clock)
    : config_(std::move(config)), clock_(clock), intake_(config_.outbox, clock_)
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
    const QString taken = QDateTime::fromMSecsSinceEpoch(clock_.nowMs(), QTimeZone::utc()).toString(Qt::ISODate);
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
        outbox = std::make_unique<Outbox>(config_.outbox, clock_);
    } catch (const Failure& f) {
        logLine(QStringLiteral("delivery stopped: %1").arg(f.description()));
        return;
    }
    DeliveryDispatcher dispatcher(*outbox, *mail_, *sms_, config_.retry, clock_,
                                  [this](const QString& panel, const QString& variable, const QString& key,
                                         const QString& state,
                                         const QString& reason) { report(panel, variable, key, state, reason); });
    const auto stopping = [this] {
        std::lock_guard stop(mutex_);
        return stopping_;
    };
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        work_ = false;
        lock.unlock();
        std::optional<std::int64_t> next;
        try {
            next = dispatcher.sendDue(50, stopping);
        } catch (const Failure& f) {
            logLine(QStringLiteral("delivery: %1").arg(f.description()));
            next = clock_.nowMs() + 1000;
        }
        lock.lock();
        if (stopping_ || work_)
            continue;
        const std::int64_t now = clock_.nowMs();
        if (next && *next <= now)
            continue;
        const auto wait = next ? std::chrono::milliseconds(*next - now) : std::chrono::milliseconds(60000);
        wake_.wait_for(lock, wait, [&] { return stopping_ || work_; });
    }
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
