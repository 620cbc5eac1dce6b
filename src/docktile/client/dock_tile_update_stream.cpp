#include "docktile/client/dock_tile_update_stream.h"

#include <utility>

namespace zelmar {

void DockTileUpdateStream::yield(DockTileIconUpdate update) {
    std::lock_guard lock(mutex_);
    if (end_) {
        return;
    }
    pending_ = std::move(update);
    scheduleIfNeeded();
}

void DockTileUpdateStream::finish(std::optional<DockTileFailure> failure) {
    std::lock_guard lock(mutex_);
    if (end_) {
        return;
    }
    end_ = End{std::move(failure)};
    scheduleIfNeeded();
}

void DockTileUpdateStream::consume(Executor& executor, std::function<void(Element)> onElement) {
    std::lock_guard lock(mutex_);
    executor_ = &executor;
    consumer_ = std::make_shared<std::function<void(Element)>>(std::move(onElement));
    scheduleIfNeeded();
}

void DockTileUpdateStream::dropConsumer() {
    std::lock_guard lock(mutex_);
    consumer_.reset();
}

void DockTileUpdateStream::scheduleIfNeeded() {
    if (scheduled_ || !consumer_ || !executor_ || (!pending_ && (!end_ || endDelivered_))) {
        return;
    }
    scheduled_ = true;
    executor_->post([weak = weak_from_this()] {
        if (const std::shared_ptr<DockTileUpdateStream> self = weak.lock()) {
            self->deliverOne();
        }
    });
}

void DockTileUpdateStream::deliverOne() {
    std::optional<Element> element;
    std::shared_ptr<std::function<void(Element)>> consumer;
    {
        std::lock_guard lock(mutex_);
        scheduled_ = false;
        consumer = consumer_;
        if (!consumer) {
            return;
        }
        if (pending_) {
            element = std::move(*std::exchange(pending_, std::nullopt));
        } else if (end_ && !endDelivered_) {
            endDelivered_ = true;
            element = *end_;
        }
    }
    if (element) {
        (*consumer)(std::move(*element));
    }
    std::lock_guard lock(mutex_);
    scheduleIfNeeded();
}

} // namespace zelmar
