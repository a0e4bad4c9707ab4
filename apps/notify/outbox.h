#pragma once

#include "apps/notify/clock.h"
#include "apps/notify/notification_request.h"
#include "apps/notify/outbox_file.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tavro::notify {

// What the gateway means to do with a request it takes.
struct DeliveryPlan {
    Channel channel = Channel::Sms;
    QString list;  // "SMS 1" ...
    int position = 0;  // 1-based place of the recipient in that list: what logs name
    QString recipient;
    QString subject;
    QString body;
};
struct RequestPlan {
    enum class State { Pending, Rejected, Failed };
    State state = State::Pending;
    QString reason;  // why rejected or failed; never holds an address
    std::vector<DeliveryPlan> deliveries;
};

struct TakenRequest {
    QString key;  // the idempotency key of the request
    bool isNew = false;
};

struct Delivery {
    std::int64_t id = 0;
    QString requestKey;
    QString panel;
    QString variable;
    DeliveryPlan plan;
    int attempts = 0;  // made so far
    // Attempts that ended after the peer had the whole message but before it confirmed it: the
    // message may have arrived.
    int unconfirmed = 0;
};

// Requests the gateway has taken and the deliveries still owed, in one SQLite file. Every
// change is committed durably (on the disk, not only with the system) before the call returns,
// or, made while a Transaction is open, when that transaction commits; so a request taken
// survives a crash of the gateway or of the machine. One object per thread; several may share
// the file. Its statements are prepared once, when it opens. The times it stores (when a request
// was taken, when a delivery is due) are the clock's.
class Outbox {
public:
    // A transaction on the outbox's connection (see the file's Transaction). One at a time per
    // outbox.
    class Transaction : public notify::Transaction {
    public:
        explicit Transaction(Outbox& outbox) : notify::Transaction(outbox.db_, outbox.file_) {}
    };

    // Opens or creates the file. Throws a Failure naming it when it cannot be used.
    Outbox(const QString& file, const Clock& clock);
    ~Outbox();
    Outbox(const Outbox&) = delete;
    Outbox& operator=(const Outbox&) = delete;

    // Stores the request a panel's variable holds, unless it is the very request already taken
    // from that variable and not yet seen emptied (the broker sent it again): then it is only
    // found again, with its key. The plan is asked for new requests only; alsoStore, when given,
    // stores what belongs with a new request in the same transaction, on the outbox's
    // connection, with the request's row id.
    using AlsoStore = std::function<void(sqlite3* db, std::int64_t request)>;
    TakenRequest take(const QString& panel, const QString& variable, const QString& text,
                      const std::function<RequestPlan()>& plan, const AlsoStore& alsoStore = {});
    // The variable has been seen empty: its last request is taken for good.
    void markEmptied(const QString& panel, const QString& variable);

    // Deliveries of a channel whose time has come, oldest first. A new request's deliveries are
    // due when it is taken.
    std::vector<Delivery> due(Channel channel, int limit);
    // When the next pending delivery of a channel is due; nullopt when none is pending.
    std::optional<std::int64_t> nextDue(Channel channel);

    // Each of these is one statement: a delivery the peer has confirmed is marked sent by a
    // single one, committed with the others of its transaction before its connection sends
    // anything else.
    void markSent(std::int64_t delivery);
    void markRetry(std::int64_t delivery, int attempts, int unconfirmed, std::int64_t dueMs, const QString& error);
    // Settles the delivery for good: "unconfirmed" when an attempt may have delivered it, else
    // "failed".
    void markFailed(std::int64_t delivery, int attempts, int unconfirmed, const QString& error);
    // "pending" while a delivery of the request is owed; else "rejected", or "failed" when a
    // delivery failed, "unconfirmed" when one may have arrived, "sent" when all were confirmed.
    QString requestState(const QString& key);

    // Counts for tests and logs: deliveries in a state ("pending", "sent", "failed",
    // "unconfirmed").
    int deliveries(const QString& state);

private:
    struct Statements;
    bool inTransaction() const;
    QString file_;
    const Clock& clock_;
    sqlite3* db_ = nullptr;
    std::unique_ptr<Statements> statements_;
};

}  // namespace tavro::notify
