// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/notify/postgres_connection.h"

#include "src/shared/failure.h"

#include <libpq-fe.h>

#include <utility>

namespace tavro::notify {

std::optional<QString> postgresProblem(const QString& connection)
{
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(connection.toUtf8().constData(), &error);
    if (!options) {
        // libpq's message may quote the string, and with it a password: not repeated.
        PQfreemem(error);
        return QStringLiteral("is not a connection string libpq reads (keyword=value ... or postgresql://...)");
    }
    bool password = false;
    for (PQconninfoOption* o = options; o->keyword; ++o)
        if (o->val && QByteArray(o->keyword) == "password")
            password = true;
    PQconninfoFree(options);
    if (password)
        return QStringLiteral("holds a password; it belongs in \"password_file\", readable by the gateway only");
    return std::nullopt;
}

QString describePostgres(const QString& connection)
{
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(connection.toUtf8().constData(), &error);
    if (!options) {
        PQfreemem(error);
        return QStringLiteral("PostgreSQL (an unreadable connection string)");
    }
    QString dbname, host, port, user;
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        if (!o->val)
            continue;
        const QString value = QString::fromUtf8(o->val);
        const QByteArray keyword(o->keyword);
        if (keyword == "dbname")
            dbname = value;
        else if (keyword == "host" || (keyword == "hostaddr" && host.isEmpty()))
            host = value;
        else if (keyword == "port")
            port = value;
        else if (keyword == "user")
            user = value;
    }
    PQconninfoFree(options);
    QString out = QStringLiteral("PostgreSQL %1").arg(dbname.isEmpty() ? QStringLiteral("(default database)") : dbname);
    if (!host.isEmpty())
        out += QStringLiteral(" on %1").arg(host);
    if (!port.isEmpty())
        out += QStringLiteral(":%1").arg(port);
    if (!user.isEmpty())
        out += QStringLiteral(" as %1").arg(user);
    return out;
}

PostgresConnection::PostgresConnection(const OutboxSettings& settings)
    : settings_(settings), name_(describePostgres(settings.postgresql))
{
    connect();
}

PostgresConnection::~PostgresConnection() { PQfinish(db_); }

void PostgresConnection::connect()
{
    PQfinish(db_);
    const QByteArray connection = settings_.postgresql.toUtf8();
    const QByteArray password = settings_.password.toUtf8();
    // The password goes beside the connection string, never into a text that could be shown.
    // Before it, what the connection string may set otherwise: a database that went silent over
    // TCP (a cut network) fails the statement within half a minute instead of holding the
    // gateway's thread, so that the claims pass on and the gateway leaves the group.
    std::vector<const char*> keywords{"application_name",    "connect_timeout",  "keepalives",       "keepalives_idle",
                                      "keepalives_interval", "keepalives_count", "tcp_user_timeout", "dbname"};
    std::vector<const char*> values{"tavro-notify", "10", "1", "10", "5", "3", "30000", connection.constData()};
    if (!password.isEmpty()) {
        keywords.push_back("password");
        values.push_back(password.constData());
    }
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    // expand_dbname: the connection string's own keywords come in through "dbname", in its place,
    // so that they override those before it.
    db_ = PQconnectdbParams(keywords.data(), values.data(), 1);
    if (PQstatus(db_) != CONNECTION_OK) {
        const QString why = QString::fromUtf8(PQerrorMessage(db_)).trimmed();
        PQfinish(db_);
        db_ = nullptr;
        throw Failure(CannotOpenDatabase, QStringLiteral("cannot open the outbox %1: %2").arg(name_, why),
                      QStringLiteral("Tavro.Notify"));
    }
    // Notices (a ROLLBACK with nothing to roll back) are not the gateway's news.
    PQsetNoticeProcessor(
        db_, [](void*, const char*) {}, nullptr);
}

void PostgresConnection::fail(const QString& what) const
{
    throw Failure(QueryFailed, QStringLiteral("outbox %1: %2").arg(name_, what), QStringLiteral("Tavro.Notify"));
}

PostgresConnection::Result PostgresConnection::exec(const char* sql, std::initializer_list<Parameter> parameters)
{
    return exec(sql, std::vector<Parameter>(parameters));
}

PostgresConnection::Result PostgresConnection::exec(const char* sql, const std::vector<Parameter>& parameters)
{
    if (!db_ || PQstatus(db_) != CONNECTION_OK) {
        // Lost: outside a transaction it is made again here; inside, the transaction is gone.
        if (inTransaction_)
            fail(QStringLiteral("the connection was lost"));
        connect();
    }
    std::vector<QByteArray> texts;
    texts.reserve(parameters.size());
    std::vector<const char*> values;
    for (const Parameter& p : parameters) {
        if (std::holds_alternative<std::monostate>(p)) {
            values.push_back(nullptr);
            continue;
        }
        texts.push_back(std::holds_alternative<QString>(p) ? std::get<QString>(p).toUtf8()
                                                           : QByteArray::number(std::get<std::int64_t>(p)));
        values.push_back(texts.back().constData());
    }
    Result r(PQexecParams(db_, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0));
    const auto status = static_cast<ExecStatusType>(r.status());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        QString why = QString::fromUtf8(PQerrorMessage(db_)).trimmed();
        if (why.isEmpty())
            why = QString::fromUtf8(PQresStatus(status));
        // A connection the server ended (a restart, an administrator) or lost is made again by
        // the next statement: libpq may still call it open.
        const QByteArray state = r.errorState();
        if (PQstatus(db_) != CONNECTION_OK || state.isEmpty() || state.startsWith("08") || state.startsWith("57P")) {
            PQfinish(db_);
            db_ = nullptr;
        }
        fail(why);
    }
    return r;
}

PostgresConnection::Result::Result(pg_result* r) : r_(r) {}

PostgresConnection::Result::~Result() { PQclear(r_); }

PostgresConnection::Result::Result(Result&& other) noexcept : r_(std::exchange(other.r_, nullptr)) {}

int PostgresConnection::Result::status() const { return r_ ? PQresultStatus(r_) : PGRES_FATAL_ERROR; }

QString PostgresConnection::Result::commandStatus() const { return QString::fromLatin1(PQcmdStatus(r_)); }

QByteArray PostgresConnection::Result::errorState() const
{
    const char* state = r_ ? PQresultErrorField(r_, PG_DIAG_SQLSTATE) : nullptr;
    return state ? QByteArray(state) : QByteArray();
}

int PostgresConnection::Result::rows() const { return PQntuples(r_); }

bool PostgresConnection::Result::isNull(int row, int column) const { return PQgetisnull(r_, row, column) != 0; }

QString PostgresConnection::Result::text(int row, int column) const
{
    return QString::fromUtf8(PQgetvalue(r_, row, column), PQgetlength(r_, row, column));
}

std::int64_t PostgresConnection::Result::number(int row, int column) const
{
    return QByteArray(PQgetvalue(r_, row, column), PQgetlength(r_, row, column)).toLongLong();
}

void PostgresConnection::begin()
{
    exec("BEGIN");
    inTransaction_ = true;
}

void PostgresConnection::commit()
{
    inTransaction_ = false;
    // A transaction a failed statement ended is answered ROLLBACK, not an error.
    const Result r = exec("COMMIT");
    if (r.commandStatus() != QLatin1String("COMMIT"))
        fail(QStringLiteral("the transaction was rolled back"));
}

void PostgresConnection::rollback() noexcept
{
    inTransaction_ = false;
    if (db_ && PQstatus(db_) == CONNECTION_OK)
        PQclear(PQexec(db_, "ROLLBACK"));
}

}  // namespace tavro::notify
