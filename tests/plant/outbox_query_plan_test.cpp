// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// Every statement the SQLite outbox runs finds its rows through an index: SQLite's own plan of
// each, read with EXPLAIN QUERY PLAN, holds no SCAN of a table. The statements are the ones the
// outbox and the escalation store really run, recorded from their connections while every
// operation of both is used once.
#include "apps/notify/sqlite_escalation_store.h"
#include "apps/notify/sqlite_outbox.h"
#include "tests/plant/manual_clock.h"

#include <QSet>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <mutex>

#include <gtest/gtest.h>

namespace tavro::testing {
namespace {

using namespace tavro::notify;

// The text of every statement stepped on a connection opened while the recorder lives.
class StatementRecorder {
public:
    // SQLite calls watch for each connection opened in this process from now on; connections
    // opened earlier are not recorded. The pointer is set first, so that the first statement
    // already finds its recorder. There is one static pointer, so only one recorder may live at a
    // time.
    StatementRecorder()
    {
        recorder_ = this;
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&StatementRecorder::watch));
    }
    // In reverse order: first no new connection is watched, then the pointer is cleared. A
    // connection still open keeps its trace callback, which then finds a null pointer and records
    // nothing.
    ~StatementRecorder()
    {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&StatementRecorder::watch));
        recorder_ = nullptr;
    }
    QSet<QString> statements() const
    {
        // Returns a copy made under the lock. The test walks it while planOf runs further
        // statements on a connection that is watched too, so the set itself may still grow
        // meanwhile.
        std::lock_guard lock(mutex_);
        return statements_;
    }

private:
    static int watch(sqlite3* db, char**, const void*)
    {
        // Asks for a call whenever a statement starts to run. No context is passed, since stepped
        // reaches the recorder through the static pointer.
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &StatementRecorder::stepped, nullptr);
        return SQLITE_OK;
    }
    static int stepped(unsigned, void*, void* statement, void*)
    {
        if (StatementRecorder* r = recorder_) {
            // The callback runs on whichever thread steps the statement, so the set needs the
            // lock.
            std::lock_guard lock(r->mutex_);
            // sqlite3_sql gives the text as prepared, with its placeholders and without the bound
            // values. A statement run many times with different values is therefore one entry in
            // the set.
            r->statements_.insert(QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(statement))));
        }
        return 0;
    }
    static inline StatementRecorder* recorder_ = nullptr;
    mutable std::mutex mutex_;
    QSet<QString> statements_;
};

// The steps of SQLite's plan for a statement that reads or writes rows.
QStringList planOf(sqlite3* db, const QString& sql)
{
    sqlite3_stmt* s = nullptr;
    const QByteArray explain = "EXPLAIN QUERY PLAN " + sql.toUtf8();
    // A statement that cannot be prepared comes back as a step beginning with "cannot", which the
    // test looks for. An empty list would pass as a plan without a scan.
    if (sqlite3_prepare_v2(db, explain.constData(), -1, &s, nullptr) != SQLITE_OK)
        return {QStringLiteral("cannot be explained: %1").arg(QString::fromUtf8(sqlite3_errmsg(db)))};
    QStringList steps;
    // EXPLAIN QUERY PLAN describes the statement without running it, so the placeholders may stay
    // unbound and no row changes. Column 3 holds the readable text of a step.
    while (sqlite3_step(s) == SQLITE_ROW)
        steps << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 3)));
    // Has to come before the connection is closed: sqlite3_close refuses while a statement is
    // left.
    sqlite3_finalize(s);
    return steps;
}

TEST(OutboxQueryPlan, everyStatementOfTheOutboxAndItsEscalationsUsesAnIndex)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("outbox.sqlite"));
    const ManualClock clock(1'700'000'000'000);
    // Must stand before the outbox and the store, whose connections are watched only if they open
    // after it.
    StatementRecorder recorder;
    {
        SqliteOutbox outbox(file, clock);
        SqliteEscalationStore escalations(file, clock);
        RequestPlan plan;
        plan.deliveries.push_back(DeliveryPlan{Channel::Mail, QStringLiteral("Mail 1"), 1,
                                               QStringLiteral("shift@plant.test"), QStringLiteral("M1 Alarm:7"),
                                               QStringLiteral("body")});
        plan.deliveries.push_back(DeliveryPlan{Channel::Sms, QStringLiteral("SMS 1"), 1, QStringLiteral("+4917000001"),
                                               QStringLiteral("M1 Alarm:7"), QStringLiteral("M1 Alarm:7")});
        const QString variable = QStringLiteral("Ch-1.M1_T_sms<.mM1_sms>");
        // The time given is the one the clock stands at, and the clock never moves here, so the
        // escalation is already due when due() is asked below.
        const auto opening = [](const RequestPlan&) {
            return std::optional(EscalationOpening{QStringLiteral("M1"), Channel::Mail, QStringLiteral("Mail 1"),
                                                   1'700'000'000'000});
        };
        const QString key = outbox
                                .take(QStringLiteral("P1"), variable, QStringLiteral("12|Alarm:7 Chain torn"),
                                      QByteArrayLiteral("write-1"), [&] { return plan; }, opening)
                                .key;
        // The same request with the same identity, write-1, to run the statements that recognise a
        // repeat.
        outbox.take(QStringLiteral("P1"), variable, QStringLiteral("12|Alarm:7 Chain torn"), QByteArrayLiteral("write-1"),
                    [&] { return plan; });
        // A writer that gives no identity.
        outbox.take(QStringLiteral("P2"), variable, QStringLiteral("12|Alarm:7 Chain torn"), {}, [&] { return plan; });
        outbox.take(QStringLiteral("P2"), variable, QStringLiteral("12|Alarm:7 Chain torn"), {}, [&] { return plan; });
        outbox.owe(RequestReport{QStringLiteral("P1"), variable, key, QStringLiteral("pending"), {}, {}, 0});
        outbox.markEmptied(QStringLiteral("P1"), variable);
        const auto mails = outbox.due(Channel::Mail, 10);
        const auto texts = outbox.due(Channel::Sms, 10);
        // Four calls of take with one mail each would make four mails if every call were stored.
        // Two are expected: the repeat from P1 and the one from P2 add none. The same holds for
        // the texts.
        ASSERT_EQ(mails.size(), 2u);
        ASSERT_EQ(texts.size(), 2u);
        const QString token = escalations.credentialOf(mails.front(), 3600);
        const QString code = escalations.credentialOf(texts.front(), 3600);
        // Asked again for the same delivery, so that the statements for one that already has a
        // credential run as well.
        escalations.credentialOf(mails.front(), 3600);
        outbox.markSent(mails.front().id);
        // The retry is set one second after the clock's time; the failure that follows is the end
        // of the same delivery.
        outbox.markRetry(texts.front().id, 1, 0, 1'700'000'001'000, QStringLiteral("busy"));
        outbox.markFailed(texts.front().id, 2, 1, QStringLiteral("busy"));
        outbox.nextDue(Channel::Mail);
        outbox.requestState(key);
        outbox.deliveries(QStringLiteral("sent"));
        outbox.owe(RequestReport{QStringLiteral("P1"), variable, key, QStringLiteral("sent"), {}, {}, 0});
        const auto owed = outbox.owedAfter(0, 100);
        ASSERT_FALSE(owed.empty());
        outbox.published({owed.front().id});

        escalations.nextDue();
        const auto due = escalations.due();
        ASSERT_EQ(due.size(), 1u);
        escalations.advance(due.front(), 1, QStringLiteral("Shift lead"), {QStringLiteral("chief@plant.test")},
                            std::nullopt, QStringLiteral("escalation 1"), 3600);
        // The results are not looked at: these calls are here for the statements they run. A new
        // operation of either class needs a call in this block, or its statements go unchecked.
        escalations.lookUp(token);
        escalations.acknowledgeByReply(QStringLiteral("+4917000001"), code);
        escalations.acknowledgeByToken(token);
        escalations.acknowledged(key);
    }

    // A connection of its own, opened after the outbox and the store are closed, on the file they
    // left: the plans are made against their real tables and indexes.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
    QSet<QString> tables;
    for (const QString& sql : recorder.statements()) {
        const QString verb = sql.section(u' ', 0, 0).toUpper();
        if (verb != QLatin1String("SELECT") && verb != QLatin1String("INSERT") && verb != QLatin1String("UPDATE") &&
            verb != QLatin1String("DELETE"))
            continue;  // the schema, the pragmas and the transactions' own statements
        // The schema's catalogue, read once when an outbox from before a column opens.
        if (sql.contains(QLatin1String("pragma_table_info")))
            continue;
        for (const char* table : {"requests", "deliveries", "owed_messages", "escalations", "acknowledgement_tokens"})
            if (sql.contains(QLatin1String(table)))
                tables.insert(QLatin1String(table));
        // A step such as "SEARCH deliveries USING INDEX ..." passes. "SCAN deliveries" fails, and
        // so does a scan that reads a whole index, because its text begins with the same word.
        for (const QString& step : planOf(db, sql))
            EXPECT_FALSE(step.startsWith(QLatin1String("SCAN")) || step.startsWith(QLatin1String("cannot")))
                << sql.toStdString() << "\n  " << step.toStdString();
    }
    sqlite3_close(db);
    // The recording saw the statements of every table.
    EXPECT_EQ(tables.size(), 5) << QStringList(tables.values()).join(u' ').toStdString();
}

}  // namespace
}  // namespace tavro::testing
