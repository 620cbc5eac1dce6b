#include "palette/window/pointer/background_pointer_event_buffer.h"

#include "palette/window/pointer/pointer_event_masks.h"

#include <algorithm>
#include <utility>

namespace zelmar {

BackgroundPointerEventBuffer::BackgroundPointerEventBuffer(std::int32_t ownPID, bool coalescingEnabled,
                                                           std::optional<std::vector<Rect>> interestRegions)
    : ownPID_(ownPID), coalescingEnabled_(coalescingEnabled), interestRegions_(std::move(interestRegions)) {}

std::vector<int> BackgroundPointerEventBuffer::containingRegions(Point location) const {
    if (!interestRegions_) {
        return {-1};
    }
    std::vector<int> result;
    for (std::size_t index = 0; index < interestRegions_->size(); ++index) {
        if ((*interestRegions_)[index].contains(location)) {
            result.push_back(static_cast<int>(index));
        }
    }
    return result;
}

bool BackgroundPointerEventBuffer::append(const BackgroundPointerEvent& event) {
    ++statistics_.observed;
    std::vector<int> containing = containingRegions(event.location);
    const bool changed = needsReconciliation_ || containing != previousRegions_;
    const bool exited = wasInsideAnyRegion_ && containing.empty();
    const bool released = isButtonReleaseType(event.type) && observedButtons_.contains(event.buttonNumber);
    const bool inside = !containing.empty();
    wasInsideAnyRegion_ = inside;
    previousRegions_ = containing;

    if (isButtonPressType(event.type)) {
        if (inside || exited) {
            observedButtons_.insert(event.buttonNumber);
        }
    } else if (isButtonReleaseType(event.type)) {
        observedButtons_.erase(event.buttonNumber);
    } else if (isButtonDragType(event.type)) {
        if (inside || needsReconciliation_ || exited) {
            observedButtons_.insert(event.buttonNumber);
        }
    }

    if (event.targetPID == ownPID_) {
        ++statistics_.rejected;
        return false;
    }
    const bool reconciling = std::exchange(needsReconciliation_, false);
    if (!inside && !reconciling && !released && !exited) {
        ++statistics_.rejected;
        return false;
    }

    const bool canReplace = isPointerMotionType(event.type) && !changed;
    if (coalescingEnabled_ && canReplace && !pending_.empty()) {
        Pending& last = pending_.back();
        if (last.canReplace && last.regions == containing && last.event.type == event.type &&
            last.event.flags == event.flags && last.event.buttonNumber == event.buttonNumber) {
            last.event = event;
            ++statistics_.coalesced;
            return true;
        }
    }
    if (pending_.size() >= kMaximumPending) {
        makeRoom();
    }
    pending_.push_back(Pending{event, std::move(containing), canReplace});
    statistics_.maximumPending = std::max(statistics_.maximumPending, static_cast<std::int64_t>(pending_.size()));
    return true;
}

void BackgroundPointerEventBuffer::makeRoom() {
    // Motion is superseded by later motion anyway; presses and releases are what subscribers pair
    // up, so they go only when nothing else is left to drop.
    const auto motion = std::find_if(pending_.begin(), pending_.end(),
                                     [](const Pending& entry) { return isPointerMotionType(entry.event.type); });
    pending_.erase(motion != pending_.end() ? motion : pending_.begin());
    ++statistics_.dropped;
}

std::vector<BackgroundPointerEvent> BackgroundPointerEventBuffer::drainPending() {
    std::vector<BackgroundPointerEvent> events;
    events.reserve(pending_.size());
    for (const Pending& entry : pending_) {
        events.push_back(entry.event);
    }
    pending_.clear();
    if (!events.empty()) {
        statistics_.delivered += events.size();
        ++statistics_.drains;
    }
    return events;
}

void BackgroundPointerEventBuffer::setInterestRegions(std::optional<std::vector<Rect>> regions) {
    if (regions == interestRegions_) {
        return;
    }
    interestRegions_ = std::move(regions);
    needsReconciliation_ = true;
    previousRegions_.clear();
}

void BackgroundPointerEventBuffer::requestReconciliation() {
    needsReconciliation_ = true;
    previousRegions_.clear();
}

void BackgroundPointerEventBuffer::reset() {
    pending_.clear();
    previousRegions_.clear();
    wasInsideAnyRegion_ = false;
    needsReconciliation_ = false;
    observedButtons_.clear();
}

} // namespace zelmar
