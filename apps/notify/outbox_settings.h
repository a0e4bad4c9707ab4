// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QString>

namespace tavro::notify {

// Where the gateway keeps its outbox: the SQLite file of a gateway of its own, or the PostgreSQL
// database the plant's gateways share.
struct OutboxSettings {
    QString file;
    // A libpq connection string ("host=db.plant dbname=tavro user=tavro_notify") or URI; never
    // holds the password, which comes from a file of its own and is never logged.
    QString postgresql;
    QString password;
    // This gateway's name among the plant's: whose claims are whose, and its presence topic.
    QString gateway;
    // How long a claim on a delivery lasts unless its gateway renews it; then another may take it.
    int leaseSeconds = 60;

    bool shared() const { return !postgresql.isEmpty(); }
};

}  // namespace tavro::notify
