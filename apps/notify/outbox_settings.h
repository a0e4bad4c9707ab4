#pragma once

#include <QString>

namespace tavro::notify {

// Where the gateway keeps its outbox: the SQLite file of a gateway of its own.
struct OutboxSettings {
    QString file;
};

}  // namespace tavro::notify
