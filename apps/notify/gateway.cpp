// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/notify/gateway.h"

#include "src/shared/failure.h"
#include "src/shared/notification_outcome.h"
#include "apps/notify/notify_logging.h"
#include "src/shared/thread_name.h"
#include "apps/notify/delivery_sender.h"
#include "platform/hmi/variable_topics.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <set>
#include <utility>

namespace tavro::notify {

namespace {

// How soon a request the outbox could not store is tried again.
constexpr std::chrono::milliseconds storeRetry{1000};
// The most messages one transaction takes: a burst is stored in a few commits, and the first
// variables of a long one are emptied without waiting for the last.
constexpr size_t largestBatch = 500;

// Descriptors kept for everything but the acknowledgement endpoint's clients: the broker, the
// outbox's connections, the log, name lookups and a margin, beside one per delivery connection.
constexpr int keptDescriptors = 64;

// How many clients the endpoint may hold at once without taking the descriptors that delivery
// needs: as the configuration says, or fewer when the process may not open that many files.
// The soft limit is raised to the hard one first.
int endpointConnections(const GatewayConfig& config)
{
    const int kept = keptDescriptors + config.mail.connections + config.sms.connections;
    const int wanted = config.acknowledgement.connections;
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0)
        return wanted;
    if (files.rlim_cur != RLIM_INFINITY && files.rlim_cur < static_cast<rlim_t>(kept + wanted)) {
        rlimit raised = files;
        raised.rlim_cur = files.rlim_max == RLIM_INFINITY
                              ? static_cast<rlim_t>(kept + wanted)
                              : std::min(files.rlim_max, static_cast<rlim_t>(kept + wanted));
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            files = raised;
    }
    if (files.rlim_cur == RLIM_INFINITY || files.rlim_cur >= static_cast<rlim_t>(kept + wanted))
        return wanted;
    const int room = static_cast<int>(files.rlim_cur) - kept;
    if (room < 1)
        throw Failure(CannotCreateObject,
                      QStringLiteral("the gateway may open %1 files (LimitNOFILE), and keeps %2 of them for "
                                     "delivery and the broker: none is left for the acknowledgement endpoint")
                          .arg(files.rlim_cur)
                          .arg(kept),
                      QStringLiteral("Tavro.Notify"));
    qCWarning(lcNotify).noquote()
        << QStringLiteral("the acknowledgement endpoint takes %1 connections at once, not %2: the "
                          "gateway may open %3 files (LimitNOFILE) and keeps %4 for delivery and the broker")
               .arg(room)
               .arg(wanted)
               .arg(files.rlim_cur)
               .arg(kept);
    return room;
}

QString stateName(RequestPlan::State state)
{
    switch (state) {
    case RequestPlan::State::Pending: return QStringLiteral("pending");
    case RequestPlan::State::Rejected: return QStringLiteral("rejected");
    case RequestPlan::State::Failed: return QStringLiteral("failed");
    }
    return QString();
}

// The request variables of the configured machines, and nothing else of the plant's traffic: a
// machine "D" on every panel, "PANEL/D" on that panel only. Topics keep the letter case the panels
// write them in, so the designations are spelt as the panels spell them.
std::vector<QByteArray> requestFilters(const GatewayConfig& config)
{
    std::set<QByteArray> filters;
    for (auto it = config.machines.begin(); it != config.machines.end(); ++it) {
        const QString& entry = it.key();
        const qsizetype slash = entry.indexOf(u'/');
        if (slash < 0)
            filters.insert("tavro/+/var/" + hmi::escapeTopicLevel(requestVariable(entry)).toUtf8());
        else
            filters.insert(hmi::variableTopic(entry.left(slash), requestVariable(entry.mid(slash + 1))));
    }
    return {filters.begin(), filters.end()};
}

}  // namespace

// A request stored by a batch, announced once the batch is committed.
struct Gateway::Taken {
    QString panel;
    QString variable;
    QString designation;
    TakenRequest request;
    RequestPlan plan;
    // What a new request owes its panel: its outcome.
    std::vector<OwedMessage> owed;
};

// Walks the batch backwards, so the first message met on a topic is its latest, then turns the
// result round again. For the sequence A1, B1, empty of A, A2 it meets A2, the empty and B1, drops
// A1, and returns B1, the empty, A2.
std::vector<Gateway::Received> Gateway::stillOwed(const std::vector<Received>& batch)
{
    std::vector<Received> kept;
    QSet<QByteArray> topics;
    for (auto it = batch.rbegin(); it != batch.rend(); ++it) {
        // An own empty neither drops out nor makes an older message of its topic drop out, because
        // it stands for an event to record and not for a newer text of the panel.
        if (!it->ownEmpty && topics.contains(it->message.topic))
            continue;
        if (!it->ownEmpty)
            topics.insert(it->message.topic);
        kept.push_back(*it);
    }
    std::reverse(kept.begin(), kept.end());
    return kept;
}

Gateway::Gateway(GatewayConfig config, const Clock& clock)
    : config_(std::move(config)), clock_(clock), intake_(openOutbox(config_.outbox, clock_)),
      rate_(config_.rate.requests, config_.rate.seconds)
{
    reporter_ = std::make_unique<Reporter>(config_.outbox, clock_);
    const auto reportOutcome = [this](std::vector<OwedMessage> owed, std::function<void()> log) {
        reporter_->post(std::move(owed), std::move(log));
    };
    DeliveryConnections::Preparer preparer;
    if (config_.acknowledgement.enabled())
        preparer = [this]() -> DeliveryConnections::Prepare {
            std::shared_ptr<EscalationStore> store = openEscalationStore(config_.outbox, clock_);
            return [this, store](const Delivery& d) { return withAcknowledgement(*store, d); };
        };
    std::vector<std::unique_ptr<DeliverySender>> mails, texts;
    for (int i = 0; i < config_.mail.connections; ++i)
        mails.push_back(makeSender(config_, Channel::Mail, clock_));
    for (int i = 0; i < config_.sms.connections; ++i)
        texts.push_back(makeSender(config_, Channel::Sms, clock_));
    mail_ = std::make_unique<DeliveryWorker>(config_.outbox, Channel::Mail, std::move(mails), config_.retry, clock_,
                                             reportOutcome, preparer);
    sms_ = std::make_unique<DeliveryWorker>(config_.outbox, Channel::Sms, std::move(texts), config_.retry, clock_,
                                            reportOutcome, preparer);
    // Its own empties do not come back as messages: the broker's acknowledgement of each, in
    // order with the messages, says the variable is empty. One it refuses (the access list
    // lacks the machine) leaves the request where it is, and the connection logs it.
    hmi::BrokerConnection::Options options;
    options.ownMessagesReturned = false;
    // Gateways sharing an outbox share the requests: the broker hands each to one of them. Where
    // it cannot, each takes every one, and the outbox lets the first to store a request have it.
    if (config_.outbox.shared()) {
        options.sharedGroup = QByteArrayLiteral("tavro-notify");
        options.watched = {hmi::gatewayPresenceFilter()};
    }
    options.onAcknowledged = [this](const QByteArray& topic, int id) {
        reporter_->acknowledged(id);
        const auto address = hmi::parseVariableTopic(topic);
        if (address && requestDesignation(address->name))
            receive(Received{{topic, QByteArray(), false}, true});
    };
    options.onConnected = [this] { reporter_->connected(); };
    connection_ = std::make_unique<hmi::BrokerConnection>(
        config_.broker,
        QStringLiteral("tavro-notify-%1-%2").arg(hmi::escapeTopicLevel(config_.outbox.gateway)).arg(::getpid()),
        requestFilters(config_),
        [this](const hmi::BrokerConnection::Message& m) {
            if (m.topic.startsWith(hmi::gatewayPresenceFilter().chopped(1)))
                otherGateway(m);
            else
                receive(Received{m, false});
        },
        std::move(options));
    connection_->announcePresence(hmi::gatewayPresenceTopic(config_.outbox.gateway),
                                  hmi::encodeVariablePayload(Value(true)), hmi::encodeVariablePayload(Value(false)));
    if (config_.acknowledgement.enabled())
        escalation_ = std::make_unique<Escalation>(
            config_.outbox, config_, clock_, [this](Channel c) { (c == Channel::Mail ? mail_ : sms_)->wake(); },
            [this](std::vector<OwedMessage> owed) { reporter_->post(std::move(owed)); });
    // Every thread starts only now that all it uses exists: the reports go through the reporter
    // and its connection, the intake wakes the delivery threads, the escalation wakes them too.
    reporter_->start(*connection_);
    intakeThread_ = std::thread([this] {
        nameThisThread("notify-intake");
        intake();
    });
    mail_->start();
    sms_->start();
    try {
        connection_->start();
        if (escalation_) {
            escalation_->start();
            acknowledgements_ = std::make_unique<AcknowledgementServer>(
                config_.acknowledgement, config_.outbox, clock_,
                [this](const EscalationStore::Acknowledgement& a) { reportAcknowledged(a); },
                endpointConnections(config_));
        }
    } catch (...) {
        stopThreads();
        throw;
    }
    qCInfo(lcNotify).noquote()
        << QStringLiteral("outbox %1, broker %2").arg(describeOutbox(config_.outbox), config_.broker.address());
}

Gateway::~Gateway()
{
    // The threads publish over the connection, so they stop first.
    stopThreads();
    connection_.reset();
}

void Gateway::stopThreads()
{
    acknowledgements_.reset();
    escalation_.reset();
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    intakeThread_.join();
    mail_.reset();
    sms_.reset();
    reporter_->stop();
}

void Gateway::purgeSettled()
{
    // Once an hour, a few thousand at a time, so that a long backlog never holds up the intake.
    constexpr int perTurn = 1000;
    const std::int64_t before = clock_.nowMs() - std::int64_t{config_.retentionDays} * 86'400'000;
    int purged = 0;
    try {
        for (int n = perTurn; n == perTurn && purged < 20 * perTurn;) {
            n = intake_->purgeSettled(before, perTurn);
            purged += n;
        }
        purgeAtMs_ = clock_.nowMs() + (purged >= 20 * perTurn ? 60'000 : 3'600'000);
    } catch (const std::exception& e) {
        qCWarning(lcIntake).noquote() << QStringLiteral("outbox: settled requests not purged yet: %1")
                                             .arg(QString::fromUtf8(e.what()));
        purgeAtMs_ = clock_.nowMs() + 600'000;
    }
    if (purged > 0)
        qCInfo(lcIntake).noquote() << QStringLiteral("outbox: %1 settled request(s) older than %2 days purged "
                                                     "(\"retention\")")
                                          .arg(purged)
                                          .arg(config_.retentionDays);
}

QStringList Gateway::stalled(std::chrono::steady_clock::duration longest) const
{
    QStringList out;
    if (intakeBeat_.age() > longest)
        out << QStringLiteral("intake");
    if (mail_ && mail_->heartbeat().age() > longest)
        out << QStringLiteral("mail");
    if (sms_ && sms_->heartbeat().age() > longest)
        out << QStringLiteral("SMS");
    return out;
}

void Gateway::receive(Received received)
{
    // On the network thread: only queued, so that a slow disk never holds up the connection.
    {
        std::lock_guard lock(mutex_);
        incoming_.push_back(std::move(received));
    }
    changed_.notify_all();
}

void Gateway::intake()
{
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        const bool holding =
            std::any_of(carried_.begin(), carried_.end(), [](const Received& r) { return !r.ownEmpty; });
        intakeBeat_.beat();
        if (clock_.nowMs() >= purgeAtMs_) {
            lock.unlock();
            purgeSettled();
            lock.lock();
            continue;
        }
        if (incoming_.empty() && !(holding && clock_.nowMs() >= retryAtMs_)) {
            const auto beat = std::chrono::duration_cast<std::chrono::milliseconds>(Heartbeat::waitingBeat);
            if (holding)
                changed_.wait_for(
                    lock,
                    std::min(beat, std::chrono::milliseconds(std::max<std::int64_t>(retryAtMs_ - clock_.nowMs(), 1))),
                    [&] { return stopping_ || !incoming_.empty(); });
            else
                changed_.wait_for(lock, beat, [&] { return stopping_ || !incoming_.empty(); });
            continue;
        }
        std::vector<Received> batch = std::exchange(carried_, {});
        for (size_t n = 0; n < largestBatch && !incoming_.empty(); ++n) {
            batch.push_back(std::move(incoming_.front()));
            incoming_.pop_front();
        }
        lock.unlock();
        // Only what panels wrote goes to the outbox: the rest says nothing of whether it can be written.
        const bool written = std::any_of(batch.begin(), batch.end(), [](const Received& r) { return !r.ownEmpty; });
        const bool stored = takeBatch(batch);
        if (!stored)
            retryAtMs_ = clock_.nowMs() + storeRetry.count();
        if (config_.outbox.shared() && written)
            takePart(stored);
        lock.lock();
    }
}

void Gateway::takePart(bool stored)
{
    if (stored != withdrawn_)
        return;
    withdrawn_ = !stored;
    if (withdrawn_) {
        connection_->withdraw();
        qCWarning(lcNotify).noquote() << QStringLiteral(
            "the shared outbox cannot be written: out of the gateways' group on the "
            "broker until it can, so that the others take the requests");
    } else {
        connection_->rejoin();
        qCInfo(lcNotify).noquote() << QStringLiteral(
            "the shared outbox can be written again: back in the gateways' group");
    }
}

void Gateway::otherGateway(const hmi::BrokerConnection::Message& m)
{
    if (m.topic == hmi::gatewayPresenceTopic(config_.outbox.gateway))
        return;
    bool up = false;
    try {
        up = !m.payload.isEmpty() && hmi::decodeVariablePayload(m.payload, gatewayOnlineVariable()).toBool();
    } catch (const Failure&) {
    }
    if (up) {
        othersOnline_.insert(m.topic);
        return;
    }
    if (!othersOnline_.remove(m.topic))
        return;
    // What the broker handed a gateway that went away and that it had not stored yet is still
    // retained on the broker, but no longer handed to anyone; and what it owed the broker is
    // still owed in the shared outbox: the others read the one again and publish the other.
    qCInfo(lcNotify).noquote() << QStringLiteral("gateway %1 went away: reading the requests the broker retains again")
                                      .arg(QString::fromUtf8(m.topic.mid(m.topic.lastIndexOf('/') + 1)));
    connection_->resynchronise();
    reporter_->connected();
    // Its deliveries are the others' once their leases run out; and what it had stored but not
    // claimed yet is theirs at once.
    mail_->wake();
    sms_->wake();
}

bool Gateway::takeBatch(const std::vector<Received>& batch)
{
    // What the outbox is to record, in order: a request text, or nullopt for a variable seen empty.
    struct Step {
        const Received* received;
        hmi::VariableAddress address;
        QString designation;
        std::optional<QString> text;
        // Not a request the gateway can read: why.
        QString unreadable;
    };
    std::vector<Step> steps;
    bool panelsWrote = false;
    for (const Received& r : batch) {
        const auto address = hmi::parseVariableTopic(r.message.topic);
        if (!address)
            continue;
        if (r.ownEmpty) {
            steps.push_back({&r, *address, QString(), std::nullopt});
            continue;
        }
        const auto designation = requestDesignation(address->name);
        if (!designation)
            continue;
        Value value;
        try {
            value = hmi::decodeVariablePayload(r.message.payload, address->name);
        } catch (const Failure& f) {
            if (r.message.payload.isEmpty())
                continue;  // removed from the broker
            // Not a request the gateway can read; emptied all the same, so the panel stops waiting.
            steps.push_back({&r, *address, *designation, std::nullopt, f.description()});
            panelsWrote = true;
            continue;
        }
        const QString text = value.isText()                      ? value.toText()
                             : value.isEmpty() || value.isNull() ? QString()
                                                                 : value.describe();
        steps.push_back({&r, *address, *designation, text.isEmpty() ? std::nullopt : std::optional(text)});
        panelsWrote = true;
    }
    if (!panelsWrote) {
        // Only the broker's word on the gateway's own empties: recorded with the next commit,
        // not with one of their own.
        for (const Step& step : steps)
            carried_.push_back(*step.received);
        return true;
    }

    std::vector<Taken> taken;
    // Unreadable requests: what they owe the panels.
    std::vector<std::pair<const Step*, std::vector<OwedMessage>>> rejected;
    try {
        Outbox::Transaction transaction(*intake_);
        for (const Step& step : steps) {
            const QString& panel = step.address.panel;
            const QString& variable = step.address.name;
            if (!step.unreadable.isEmpty()) {
                rejected.emplace_back(&step, intake_->owe(RequestReport{panel, variable, QString(),
                                                                        QStringLiteral("rejected"), step.unreadable}));
                continue;
            }
            if (!step.text) {
                intake_->markEmptied(panel, variable);
                continue;
            }
            Taken t{panel, variable, step.designation, {}, {}};
            const QString entry = config_.entry(panel, step.designation);
            const auto opensEscalation = [&](const RequestPlan& p) -> std::optional<EscalationOpening> {
                if (p.state != RequestPlan::State::Pending || !config_.acknowledgement.enabled())
                    return std::nullopt;
                const auto& chain = config_.escalation(entry);
                std::optional<std::int64_t> firstStep;
                if (!chain.empty())
                    firstStep = clock_.nowMs() + static_cast<std::int64_t>(chain.front().afterSeconds * 1000);
                EscalationOpening opening{entry, p.deliveries.front().channel, p.deliveries.front().list, firstStep};
                opening.credentialSeconds = config_.acknowledgement.expirySeconds;
                return opening;
            };
            t.request = intake_->take(
                panel, variable, *step.text, step.received->message.identity,
                [&] {
                    t.plan = plan(panel, step.designation, *step.text);
                    if (t.plan.state == RequestPlan::State::Pending && !rate_.take(panel, clock_.nowMs())) {
                        t.plan = RequestPlan();
                        t.plan.state = RequestPlan::State::Rejected;
                        t.plan.reason = QStringLiteral("more than %1 requests of this panel in %2 s (\"rate\")")
                                            .arg(config_.rate.requests)
                                            .arg(config_.rate.seconds);
                    }
                    return t.plan;
                },
                opensEscalation);
            if (t.request.isNew)
                t.owed =
                    intake_->owe(RequestReport{panel, variable, t.request.key, stateName(t.plan.state), t.plan.reason});
            taken.push_back(std::move(t));
        }
        transaction.commit();
    } catch (const std::exception& e) {
        // The outbox could not store it: the variables stay as they are, so the panels keep
        // waiting and nothing is lost; the intake tries again until the outbox can be written.
        std::vector<Received> owed;
        for (const Step& step : steps) {
            owed.push_back(*step.received);
            const QByteArray& topic = step.received->message.topic;
            if (step.received->ownEmpty || unstored_.contains(topic))
                continue;
            unstored_.insert(topic);
            qCWarning(lcIntake).noquote()
                << QStringLiteral("panel %1: request not taken yet, trying again each second: %2")
                       .arg(step.address.panel, QString::fromUtf8(e.what()));
        }
        carried_ = stillOwed(owed);
        return false;
    }
    for (const Step& step : steps)
        unstored_.remove(step.received->message.topic);
    // Stored first; only now may the panels stop waiting.
    for (const auto& [step, owed] : rejected) {
        qCWarning(lcIntake).noquote()
            << QStringLiteral("panel %1: request rejected: %2").arg(step->address.panel, step->unreadable);
        reporter_->publishNow(owed);
        empty(step->address.panel, step->address.name);
    }
    for (const Taken& t : taken)
        announce(t);
    return true;
}

void Gateway::announce(const Taken& t)
{
    const QString& key = t.request.key;
    // The panel learns of the new request's outcome before its variable empties, so it never
    // takes the previous request's outcome for this one's.
    if (t.request.isNew) {
        if (t.plan.state != RequestPlan::State::Pending)
            qCWarning(lcIntake).noquote() << QStringLiteral("panel %1: request %2 %3: %4")
                                                 .arg(t.panel, key, stateName(t.plan.state), t.plan.reason);
        reporter_->publishNow(t.owed);
    }
    empty(t.panel, t.variable);
    if (!t.request.isNew || t.plan.state != RequestPlan::State::Pending)
        return;
    const QString list = t.plan.deliveries.front().list;
    qCInfo(lcIntake).noquote() << QStringLiteral("panel %1: request %2 taken for %3 of %4, %5 recipient(s)")
                                      .arg(t.panel, key, list, t.designation)
                                      .arg(t.plan.deliveries.size());
    (t.plan.deliveries.front().channel == Channel::Mail ? mail_ : sms_)->wake();
}

RequestPlan Gateway::plan(const QString& panel, const QString& designation, const QString& text) const
{
    RequestPlan p;
    QString problem;
    const auto request = parseRequest(text, &problem);
    if (!request) {
        p.state = RequestPlan::State::Rejected;
        // Its text is not repeated: whatever it holds (a phone number, say) stays out of the log
        // and the status.
        p.reason = QStringLiteral("malformed request of %1 characters: %2").arg(text.size()).arg(problem);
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
    const QString taken = QDateTime::fromMSecsSinceEpoch(clock_.wallMs(), QTimeZone::utc()).toString(Qt::ISODate);
    QString body = summary;
    if (mail) {
        body = QStringLiteral("Machine: %1\nPanel: %2\n").arg(designation, panel);
        if (!request->kindWord.isEmpty())
            body +=
                QStringLiteral("Fault: %1%2\nText: %3\n").arg(request->kindWord, request->number, request->faultText);
        body += QStringLiteral("Requested: %1\n").arg(taken);
    }
    for (qsizetype i = 0; i < recipients.size(); ++i) {
        const Recipient r = config_.recipient(recipients[i]);
        p.deliveries.push_back(DeliveryPlan{request->channel, list, static_cast<int>(i + 1), recipients[i], summary,
                                            body, r.name, r.language});
    }
    return p;
}

void Gateway::empty(const QString& panel, const QString& variable)
{
    try {
        connection_->publish(hmi::variableTopic(panel, variable), hmi::encodeVariablePayload(Value(QString())), true);
    } catch (const Failure& f) {
        // The request stays on the broker and comes again with the next connection; the outbox
        // knows it then and only empties the variable.
        qCWarning(lcIntake).noquote()
            << QStringLiteral("panel %1: variable not emptied yet: %2").arg(panel, f.description());
    }
}

Delivery Gateway::withAcknowledgement(EscalationStore& store, const Delivery& d) const
{
    Delivery out = d;
    const QString credential = store.credentialOf(d, config_.acknowledgement.expirySeconds);
    const std::int64_t hours = (std::int64_t{config_.acknowledgement.expirySeconds} + 3599) / 3600;
    if (d.plan.channel == Channel::Mail)
        out.plan.body += QStringLiteral("\nAcknowledge (the link works once, for %1 h):\n%2/ack/%3\n")
                             .arg(hours)
                             .arg(config_.acknowledgement.url, credential);
    else
        out.plan.body += QStringLiteral(" Reply %1 to acknowledge.").arg(credential);
    return out;
}

void Gateway::reportAcknowledged(const EscalationStore::Acknowledgement& a)
{
    qCInfo(lcAcknowledgement).noquote()
        << QStringLiteral("panel %1: request %2 acknowledged by %3").arg(a.panel, a.key, a.by);
    reporter_->post(a.owed);
}

}  // namespace tavro::notify
