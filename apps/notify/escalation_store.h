// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "apps/notify/clock.h"
#include "apps/notify/notification_request.h"
#include "apps/notify/outbox.h"
#include "apps/notify/outbox_settings.h"
#include "apps/notify/owed_messages.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tavro::notify {

// Who acknowledged, as the panel, the status and the page say it: the recipient's name, or where
// the configuration gives none, the list and place ("Mail 1 #2", "Mail 1 escalation 1 #1").
QString acknowledgerName(const QString& name, const QString& list, int position);

// The acknowledgements and escalations of the requests an outbox holds, beside the outbox's
// own tables. Each request that can be acknowledged has one escalation: the machine entry its
// chain comes from, the last step notified (0: the request's own list) and when the next is
// due. Each mail sent can be acknowledged by a link token, each SMS by a reply code; both come
// from the system's cryptographic random source when the delivery is made; the tokens keep only
// their SHA-256, the clear text stays with the delivery whose message carries it. Each works once
// and until it expires. One object per thread; every change is one commit.
class EscalationStore {
public:
    virtual ~EscalationStore() = default;

    struct Due {
        std::int64_t request = 0;
        QString key, panel, variable, entry, list;
        Channel channel = Channel::Mail;
        int step = 0;  // the last step notified
    };
    // Open escalations whose next step is due now, oldest first.
    virtual std::vector<Due> due() = 0;
    // When the next step of any open escalation is due; nullopt when none is.
    virtual std::optional<std::int64_t> nextDue() = 0;
    // One commit: the request's step `step`, called stepName, notifies the recipients (copies of the request's
    // first delivery, listed as "LIST escalation STEP" #1 ...), and the step after it is due at
    // nextDueMs (nullopt: the chain is exhausted); the panel is owed a status that says so, with
    // the reason given. Nothing happens to an escalation that was acknowledged or advanced
    // meanwhile; nullopt then, else the messages owed. Each step's delivery has a key of its own
    // (escalationDeliveryKey) and gets its link token or reply code, valid for validSeconds, in
    // the same commit.
    virtual std::optional<std::vector<OwedMessage>> advance(const Due& escalation, int step, const QString& stepName,
                                                            const std::vector<notify::Recipient>& recipients,
                                                            std::optional<std::int64_t> nextDueMs,
                                                            const QString& reason, int validSeconds) = 0;

    // A delivery's link token (mail) or reply code (SMS): the one it was given when it was made,
    // or, for a delivery that has none (taken before acknowledgements were configured), one made
    // now, valid for the seconds given, and kept with it. A delivery keeps its credential for
    // good, so that every attempt sends the same text: a provider that honours the idempotency
    // key refuses the same key with another text.
    QString credentialOf(const Delivery& delivery, int validSeconds);

    // A new credential of a delivery: the clear text goes into its message (and its row, which
    // the message is made from), the hash among the tokens.
    struct Credential {
        QString clear;  // a link token of 256 bits, base64url, or a reply code of eight digits
        QString hash;
        const char* kind = "link";  // "link" or "reply"
    };
    static Credential newCredential(std::int64_t delivery, Channel channel);

    struct Acknowledgement {
        enum class Result { Acknowledged, AlreadyAcknowledged, Used, Expired, Unknown };
        Result result = Result::Unknown;
        QString key, panel, variable;
        QString by;  // "Mail 1 #2": who acknowledged the request (first)
        std::int64_t atMs = 0;  // when
        QString subject;  // what the notification said, for the confirmation page
        // What a new acknowledgement owes the panel, owed with it in one commit.
        std::vector<OwedMessage> owed;
    };
    // What a link token stands for, without using it up: for the page that asks to confirm.
    Acknowledgement lookUp(const QString& token);
    // Uses a link token up: the request is acknowledged by its delivery unless it was before.
    Acknowledgement acknowledgeByToken(const QString& token);
    // Uses up the reply code of a delivery to the phone number the reply came from.
    Acknowledgement acknowledgeByReply(const QString& from, const QString& text);
    // Who acknowledged a request and when; nullopt while nobody has.
    virtual std::optional<Acknowledgement> acknowledged(const QString& key) = 0;

protected:
    enum class Use { Look, Take };
    // One commit: the token or code whose hash is given, looked at or used up.
    virtual Acknowledgement settle(const QString& hash, Use use) = 0;
    // One commit: the hash of a new credential of a delivery among the tokens, and its clear text
    // with the delivery.
    virtual void store(const Credential& credential, std::int64_t delivery, std::int64_t expiresMs) = 0;
    struct Recipient {
        std::int64_t delivery = 0;
        QString address;
    };
    // The deliveries with a reply code that expires after the instant, newest first.
    virtual std::vector<Recipient> replyRecipients(std::int64_t expiringAfterMs) = 0;
    // Whether a token or code with that hash was issued.
    virtual bool known(const QString& hash) = 0;
    virtual std::int64_t nowMs() const = 0;
};

// The ASCII digits of a text, in order: how a phone number is compared whatever it is written
// with ("+49 170 …", "0049-170…"), and how a reply code is read from an SMS.
QString digitsOf(const QString& text);

// The idempotency key of step `step`'s delivery to its recipient at `position` (from 1):
// "KEY.e1.2", beside the request's own "KEY.1", "KEY.2".
QString escalationDeliveryKey(const QString& requestKey, int step, int position);

// Opens the escalation store beside the outbox the settings name, one connection for the calling
// thread, and makes its tables. Throws a Failure naming it when it cannot.
std::unique_ptr<EscalationStore> openEscalationStore(const OutboxSettings& settings, const Clock& clock);

}  // namespace tavro::notify
