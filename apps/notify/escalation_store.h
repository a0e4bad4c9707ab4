#pragma once

#include "apps/notify/clock.h"
#include "apps/notify/notification_request.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

struct sqlite3;

namespace tavro::notify {

// The acknowledgements and escalations of the requests an outbox holds, in tables of their own
// in the outbox's file. Each request that can be acknowledged has one escalation: the machine
// entry its chain comes from, the last step notified (0: the request's own list) and when the
// next is due. Each mail sent can be acknowledged by a link token, each SMS by a reply code;
// both come from the system's cryptographic random source, only their SHA-256 is stored,
// each works once and until it expires. One object per thread; every change is one commit.
class EscalationStore {
public:
    // Opens the file and makes the tables. Throws a Failure naming the file when it cannot.
    EscalationStore(const QString& file, const Clock& clock);
    ~EscalationStore();
    EscalationStore(const EscalationStore&) = delete;
    EscalationStore& operator=(const EscalationStore&) = delete;

    // Stores the escalation of a request the outbox is taking, on the outbox's connection inside
    // its transaction; nextDueMs is when the chain's first step is due (nullopt: no chain).
    static void open(sqlite3* db, const QString& file, std::int64_t request, const QString& entry, Channel channel,
                     const QString& list, std::optional<std::int64_t> nextDueMs);

    struct Due {
        std::int64_t request = 0;
        QString key, panel, variable, entry, list;
        Channel channel = Channel::Mail;
        int step = 0;  // the last step notified
    };
    // Open escalations whose next step is due now, oldest first.
    std::vector<Due> due();
    // When the next step of any open escalation is due; nullopt when none is.
    std::optional<std::int64_t> nextDue();
    // One commit: the request's step `step` notifies the recipients (copies of the request's
    // first delivery, listed as "LIST escalation STEP" #1 ...), and the step after it is due at
    // nextDueMs (nullopt: the chain is exhausted). Nothing happens to an escalation that was
    // acknowledged meanwhile; false then.
    bool advance(const Due& escalation, int step, const QStringList& recipients, std::optional<std::int64_t> nextDueMs);

    // A new link token for a mail, or reply code for an SMS, about to be sent, valid for the
    // seconds given. The clear texts go into the message only.
    struct Credentials {
        QString token;  // 256 bits, base64url; empty for an SMS
        QString replyCode;  // eight digits; empty for a mail
    };
    Credentials issue(std::int64_t delivery, Channel channel, int validSeconds);

    struct Acknowledgement {
        enum class Result { Acknowledged, AlreadyAcknowledged, Used, Expired, Unknown };
        Result result = Result::Unknown;
        QString key, panel, variable;
        QString by;  // "Mail 1 #2": who acknowledged the request (first)
        std::int64_t atMs = 0;  // when
        QString subject;  // what the notification said, for the confirmation page
    };
    // What a link token stands for, without using it up: for the page that asks to confirm.
    Acknowledgement lookUp(const QString& token);
    // Uses a link token up: the request is acknowledged by its delivery unless it was before.
    Acknowledgement acknowledgeByToken(const QString& token);
    // Uses up the reply code of a delivery to the phone number the reply came from.
    Acknowledgement acknowledgeByReply(const QString& from, const QString& text);
    // Who acknowledged a request and when; nullopt while nobody has.
    std::optional<Acknowledgement> acknowledged(const QString& key);

private:
    enum class Use { Look, Take };
    Acknowledgement settle(const QString& hash, Use use);
    void exec(const char* sql);

    QString file_;
    const Clock& clock_;
    sqlite3* db_ = nullptr;
};

}  // namespace tavro::notify
