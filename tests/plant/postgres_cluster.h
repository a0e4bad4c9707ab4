// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QString>
#include <QStringList>

namespace tavro::testing {

// A PostgreSQL cluster of the test's own, made with initdb in a folder of the test and run with
// pg_ctl on a Unix socket there (no TCP port), as the user postgres when the test runs as root.
// The superuser "postgres" comes in without a password; every other role with its password.
// Stopped with the test. The plant's gateways log in as roles of the group "tavro", which owns
// the database "tavro" and whatever its members make there.
class PostgresCluster {
public:
    explicit PostgresCluster(const QString& folder);
    ~PostgresCluster();
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    // Makes the cluster the first time, then starts it and waits until it takes connections;
    // false when it did not (the log says why).
    bool start();
    // A clean stop (pg_ctl -m fast), or one as a crash would (-m immediate).
    void stop();
    void crash();

    // A login role of the group with a password, and a file holding the password that only its
    // owner may read; returns the file.
    QString addGateway(const QString& role, const QString& password);
    // The connection string for a role, without the password.
    QString connection(const QString& role) const;
    // Runs SQL as the superuser in the database "tavro"; the rows as psql prints them unaligned,
    // or nothing with *ok false when it failed.
    QString sql(const QString& statements, bool* ok = nullptr) const;
    QString log() const;

private:
    bool run(const QString& program, const QStringList& arguments, QString* output = nullptr) const;

    QString folder_;
    QString data_;
    bool made_ = false;
    bool databaseMade_ = false;
    bool running_ = false;
};

}  // namespace tavro::testing
