// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "apps/notify/clock.h"
#include "apps/notify/notification_request.h"
#include "apps/notify/outbox_settings.h"
#include "apps/notify/owed_messages.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tavro::notify {

// Who a message goes to: the mail address or phone number, and the person's name and language
// where the configuration gives them (empty where it does not).
struct Recipient {
    Recipient(QString address = {}, QString name = {}, QString language = {})
        : address(std::move(address)), name(std::move(name)), language(std::move(language))
    {
    }
    QString address;
    QString name;  // what the panel, the status and the page say of who acknowledged
    QString language;  // a language tag ("de", "ar")
};

// What the gateway means to do with a request it takes.
struct DeliveryPlan {
    Channel channel = Channel::Sms;
    QString list;  // "SMS 1" ...
    int position = 0;  // 1-based place of the recipient in that list: what logs name
    QString recipient;
    QString subject;
    QString body;
    // The recipient's name and language, empty where the configuration gives none.
    QString name;
    QString language;
};
struct RequestPlan {
    enum class State { Pending, Rejected, Failed };
    State state = State::Pending;
    QString reason;  // why rejected or failed; never holds an address
    std::vector<DeliveryPlan> deliveries;
    // The request's state as the outbox stores it: "pending", "rejected" or "failed".
    const char* stateName() const
    {
        return state == State::Pending ? "pending" : state == State::Rejected ? "rejected" : "failed";
    }
};

// The key of a request with the identity its writer gave: the same for the same write of the
// same text to the same variable of the same panel, on every gateway.
QString requestKey(const QString& panel, const QString& variable, const QString& text, const QByteArray& identity);

struct TakenRequest {
    QString key;  // the idempotency key of the request
    bool isNew = false;
};

struct Delivery {
    std::int64_t id = 0;
    QString requestKey;
    // The idempotency key of this one message, the same on every attempt: the request's key and
    // the recipient's place, "KEY.2", or an escalation step's "KEY.e1.2".
    QString key;
    // The link token (mail) or reply code (SMS) that acknowledges it, fixed when it was made;
    // empty without acknowledgements.
    QString reply;
    QString panel;
    QString variable;
    DeliveryPlan plan;
    int attempts = 0;  // made so far
    // Attempts that ended after the peer had the whole message but before it confirmed it: the
    // message may have arrived.
    int unconfirmed = 0;
};

// What a request's escalation starts with, stored with the request when it is taken.
struct EscalationOpening {
    QString entry;  // the machine entry its chain comes from
    Channel channel = Channel::Mail;
    QString list;
    std::optional<std::int64_t> firstDueMs;  // when the chain's first step is due; nullopt: no chain
    // How long the link token or reply code that each of the request's deliveries gets with it
    // works, in seconds.
    int credentialSeconds = 0;
};

// Requests the gateway has taken and the deliveries still owed. Every change is committed
// durably before the call returns, or, made while a Transaction is open, when that transaction
// commits; so a request taken survives a crash of the gateway or of the machine. One object per
// thread; several may share the store. The times it stores (when a request was taken, when a
// delivery is due) are the clock's. Its failures are Failures naming the store.
class Outbox {
public:
    // Changes made while it lives are one transaction: committed durably, once, by commit(), and
    // rolled back when it ends without. One at a time per outbox.
    class Transaction {
    public:
        // Throws when it cannot begin.
        explicit Transaction(Outbox& outbox) : outbox_(outbox) { outbox_.begin(); }
        ~Transaction()
        {
            if (open_)
                outbox_.rollback();
        }
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        // Throws when the commit fails; nothing of it is stored then.
        void commit()
        {
            outbox_.commit();
            open_ = false;
        }

    private:
        Outbox& outbox_;
        bool open_ = true;
    };

    virtual ~Outbox() = default;

    // Stores the request a panel's variable holds, unless it is a request taken before: then it
    // is only found again, with its key. A request is known by its key, which comes from the
    // request itself (requestKey): panel, variable, text and the write's identity, so that the
    // same write is the same request whenever the broker sends it again (a reconnection, a
    // restart from its last save), and a new write of the same text a new one. A write without an
    // identity (a writer that gives none) is known again only while it is the variable's last
    // request and not yet seen emptied, and gets a key of its own. The plan is asked for new
    // requests only; escalation, when given, says for a new request's plan whether an escalation
    // opens with it, stored in the same transaction.
    using OpensEscalation = std::function<std::optional<EscalationOpening>(const RequestPlan&)>;
    virtual TakenRequest take(const QString& panel, const QString& variable, const QString& text,
                              const QByteArray& identity, const std::function<RequestPlan()>& plan,
                              const OpensEscalation& escalation = {}) = 0;
    // The variable has been seen empty: its last request is taken for good.
    virtual void markEmptied(const QString& panel, const QString& variable) = 0;

    // Deliveries of a channel whose time has come, oldest first. A new request's deliveries are
    // due when it is taken.
    virtual std::vector<Delivery> due(Channel channel, int limit) = 0;
    // When the next pending delivery of a channel is due; nullopt when none is pending.
    virtual std::optional<std::int64_t> nextDue(Channel channel) = 0;

    // Each of these is one statement: a delivery the peer has confirmed is marked sent by a
    // single one, committed with the others of its transaction.
    virtual void markSent(std::int64_t delivery) = 0;
    virtual void markRetry(std::int64_t delivery, int attempts, int unconfirmed, std::int64_t dueMs,
                           const QString& error) = 0;
    // Settles the delivery for good: "unconfirmed" when an attempt may have delivered it, else
    // "failed".
    virtual void markFailed(std::int64_t delivery, int attempts, int unconfirmed, const QString& error) = 0;
    // "pending" while a delivery of the request is owed; else "rejected", or "failed" when a
    // delivery failed, "unconfirmed" when one may have arrived, "sent" when all were confirmed.
    virtual QString requestState(const QString& key) = 0;

    // Removes up to `limit` settled requests taken before the instant (on the clock's timeline)
    // with their deliveries, escalations and acknowledgement credentials, oldest first, in one
    // transaction of its own: a request is settled once its variable was emptied, none of its
    // deliveries is pending and its escalation is not open. The number removed.
    virtual int purgeSettled(std::int64_t takenBeforeMs, int limit) = 0;

    // Counts for tests and logs: deliveries in a state ("pending", "sent", "failed",
    // "unconfirmed").
    virtual int deliveries(const QString& state) = 0;

    // The messages a report owes the broker, stored within the caller's transaction (or one of
    // their own), to be published once it is committed; with their ids.
    virtual std::vector<OwedMessage> owe(const RequestReport& report) = 0;
    // Every report made from fromMs (included) to toMs (excluded), wall time, oldest first.
    virtual std::vector<AuditEvent> audit(std::int64_t fromMs, std::int64_t toMs) = 0;
    // At most `limit` of the messages still owed after the id `after`, oldest first.
    virtual std::vector<OwedMessage> owedAfter(std::int64_t after, int limit) = 0;
    // The broker has acknowledged them: one commit. A removal may be lost to a power cut; that
    // only publishes the message once more.
    virtual void published(const std::vector<std::int64_t>& ids) = 0;

protected:
    virtual void begin() = 0;
    virtual void commit() = 0;
    // Never throws: it runs when a transaction ends without a commit.
    virtual void rollback() noexcept = 0;
};

// What logs say of the outbox: its file, or its database (never the password) and this gateway's
// name.
QString describeOutbox(const OutboxSettings& settings);

// Opens (or creates) the outbox the settings name, one connection for the calling thread.
// Throws a Failure naming it when it cannot be used.
std::unique_ptr<Outbox> openOutbox(const OutboxSettings& settings, const Clock& clock);

}  // namespace tavro::notify
