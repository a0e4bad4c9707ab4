#include "apps/notify/outbox.h"

#include "apps/notify/sqlite_outbox.h"

namespace tavro::notify {

std::unique_ptr<Outbox> openOutbox(const OutboxSettings& settings, const Clock& clock)
{
    return std::make_unique<SqliteOutbox>(settings.file, clock);
}

}  // namespace tavro::notify
