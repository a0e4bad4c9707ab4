#include "apps/notify/delivery_worker.h"

#include "src/shared/failure.h"
#include "apps/notify/gateway_log.h"

#include <chrono>

namespace tavro::notify {

DeliveryWorker::DeliveryWorker(const QString& outbox, Channel channel, std::unique_ptr<DeliverySender> sender,
                               RetrySettings retry, const Clock& clock, DeliveryDispatcher::Report report,
                               DeliveryDispatcher::Prepare prepare)
    : clock_(clock), outbox_(outbox, clock), sender_(std::move(sender)),
      dispatcher_(outbox_, channel, *sender_, retry, clock, std::move(report), std::move(prepare))
{
    thread_ = std::thread([this] { run(); });
}

DeliveryWorker::~DeliveryWorker()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void DeliveryWorker::wake()
{
    {
        std::lock_guard lock(mutex_);
        work_ = true;
    }
    wake_.notify_all();
}

void DeliveryWorker::run()
{
    const auto stopping = [this] {
        std::lock_guard stop(mutex_);
        return stopping_;
    };
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        work_ = false;
        lock.unlock();
        std::optional<std::int64_t> next;
        try {
            next = dispatcher_.sendDue(50, stopping);
        } catch (const Failure& f) {
            // The outbox cannot be read or written (a full disk): try again shortly; what was
            // owed is still owed.
            logLine(QStringLiteral("delivery: %1").arg(f.description()));
            next = clock_.nowMs() + 1000;
        }
        lock.lock();
        if (stopping_ || work_)
            continue;
        const std::int64_t now = clock_.nowMs();
        if (next && *next <= now)
            continue;
        const auto wait = next ? std::chrono::milliseconds(*next - now) : std::chrono::milliseconds(60000);
        wake_.wait_for(lock, wait, [&] { return stopping_ || work_; });
    }
}

}  // namespace tavro::notify
