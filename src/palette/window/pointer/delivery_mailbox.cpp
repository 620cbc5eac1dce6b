/*
 * Collects events from one thread into a locked buffer and hands them on through blocks posted to
 * the main executor. Three flags under the lock decide what may still happen: a drain already on
 * its way, a failure announced, or a final stop.
 */
#include "palette/window/pointer/delivery_mailbox.h"

#include <utility>

namespace zelmar {

DeliveryMailbox::DeliveryMailbox(Executor& mainExecutor, Deliver deliver, Failed failed,
                                 BackgroundPointerEventBuffer buffer)
    : mainExecutor_(mainExecutor), deliver_(std::move(deliver)), failed_(std::move(failed)),
      buffer_(std::move(buffer)) {}

void DeliveryMailbox::enqueue(const BackgroundPointerEvent& event) {
    {
        std::lock_guard guard(lock_);
        if (stopped_ || failureScheduled_) {
            return;
        }
        // Has to come before `append`, so that a reconciliation asked for earlier applies to this
        // event and not to the next one.
        takeReconciliationRequest();
        // If three events are queued before the main thread gets round to it, the first posts a
        // drain and the other two join its batch.
        if (!buffer_.append(event) || drainScheduled_) {
            return;
        }
        drainScheduled_ = true;
    }
    mainExecutor_.post([weakSelf = weak_from_this()] {
        // The strong reference lasts for the whole drain, so `deliver_` may drop the mailbox's
        // other owners.
        if (const auto self = weakSelf.lock()) {
            self->drain();
        }
    });
}

void DeliveryMailbox::drain() {
    std::vector<BackgroundPointerEvent> events;
    {
        std::lock_guard guard(lock_);
        // Cleared under the same lock that empties the buffer: an event arriving after this batch
        // was taken posts a new drain and is not left waiting.
        drainScheduled_ = false;
        if (stopped_ || failureScheduled_) {
            return;
        }
        events = buffer_.drainPending();
    }
    if (!events.empty() && deliver_) {
        deliver_(std::move(events));
    }
}

void DeliveryMailbox::fail() {
    {
        std::lock_guard guard(lock_);
        if (stopped_ || failureScheduled_) {
            return;
        }
        failureScheduled_ = true;
        buffer_.reset();
    }
    mainExecutor_.post([weakSelf = weak_from_this()] {
        const auto self = weakSelf.lock();
        if (!self) {
            return;
        }
        {
            std::lock_guard guard(self->lock_);
            // Checked again because `stop` may have run between the post and this block.
            if (self->stopped_) {
                return;
            }
        }
        if (self->failed_) {
            self->failed_();
        }
    });
}

void DeliveryMailbox::stop() {
    std::lock_guard guard(lock_);
    stopped_ = true;
    buffer_.reset();
}

bool DeliveryMailbox::isStopped() const {
    std::lock_guard guard(lock_);
    return stopped_;
}

void DeliveryMailbox::setInterestRegions(std::optional<std::vector<Rect>> regions) {
    std::lock_guard guard(lock_);
    buffer_.setInterestRegions(std::move(regions));
}

void DeliveryMailbox::requestReconciliation() {
    reconciliationRequested_.store(true, std::memory_order_release);
}

void DeliveryMailbox::takeReconciliationRequest() {
    // The exchange consumes the request, so several made before one event count as one. A request
    // arriving after it stays set for the following event.
    if (reconciliationRequested_.exchange(false, std::memory_order_acq_rel)) {
        buffer_.requestReconciliation();
    }
}

BackgroundPointerStatistics DeliveryMailbox::statistics() const {
    std::lock_guard guard(lock_);
    return buffer_.statistics();
}

void DeliveryMailbox::inspect(const std::function<void(const BackgroundPointerEventBuffer&)>& body) {
    // `body` must not call back into the mailbox's locking methods, because the mutex is not
    // recursive.
    std::lock_guard guard(lock_);
    takeReconciliationRequest();
    body(buffer_);
}

} // namespace zelmar
