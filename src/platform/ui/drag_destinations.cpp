#include "platform/ui/drag_destinations.h"

#include <algorithm>
#include <utility>

namespace zelmar::platform {

namespace {

template <typename Entry> bool contains(const Entry& entry, Point point) {
    return entry.options.frame && entry.options.frame().contains(point);
}

} // namespace

DragDestinations::DragDestinations(WindowLocator ourWindowAt) : ourWindowAt_(std::move(ourWindowAt)) {}

DragDestinationRegistration DragDestinations::add(DragDestinationOptions options, DraggingDestination& destination) {
    const std::uint64_t id = nextID_++;
    entries_->push_back(Entry{id, std::move(options), &destination});
    return DragDestinationRegistration([weak = std::weak_ptr(entries_), id] {
        if (auto entries = weak.lock()) {
            std::erase_if(*entries, [id](const Entry& entry) { return entry.id == id; });
        }
    });
}

bool DragDestinations::isOverOurWindow(Point point) const {
    if (ourWindowAt_) {
        return ourWindowAt_(point) != 0;
    }
    return std::any_of(entries_->begin(), entries_->end(),
                       [point](const Entry& entry) { return contains(entry, point); });
}

std::uint64_t DragDestinations::destinationAt(Point point, const std::vector<std::string>& types) const {
    const std::optional<WindowNumber> window =
        ourWindowAt_ ? std::optional<WindowNumber>(ourWindowAt_(point)) : std::nullopt;
    if (window == WindowNumber{0}) {
        return 0;
    }
    // The latest registered lies on top of the earlier ones.
    for (auto entry = entries_->rbegin(); entry != entries_->rend(); ++entry) {
        if ((window && entry->options.window != *window) || !contains(*entry, point)) {
            continue;
        }
        const bool takes = std::any_of(types.begin(), types.end(), [&entry](const std::string& type) {
            return std::find(entry->options.types.begin(), entry->options.types.end(), type) !=
                   entry->options.types.end();
        });
        if (takes) {
            return entry->id;
        }
    }
    return 0;
}

DraggingDestination* DragDestinations::find(std::uint64_t id) const {
    const auto found =
        std::find_if(entries_->begin(), entries_->end(), [id](const Entry& entry) { return entry.id == id; });
    return found != entries_->end() ? found->destination : nullptr;
}

DraggingDestination* DragDestinations::Tracker::current() const {
    return current_ != 0 ? destinations_.find(current_) : nullptr;
}

DragOperationMask DragDestinations::Tracker::update(const DraggingInfo& info) {
    const std::uint64_t under = destinations_.destinationAt(info.location, info.types());
    if (under != current_) {
        exit(info);
        current_ = under;
        if (DraggingDestination* entered = current()) {
            answer_ = entered->draggingEntered(info);
        }
    } else if (DraggingDestination* staying = current()) {
        answer_ = staying->draggingUpdated(info).value_or(answer_);
    }
    if (current() == nullptr) {
        current_ = 0;
        answer_ = DragOperation::none;
    }
    return chosenDragOperation(answer_, info.sourceOperationMask);
}

void DragDestinations::Tracker::exit(const DraggingInfo& info) {
    DraggingDestination* left = current();
    current_ = 0;
    answer_ = DragOperation::none;
    if (left != nullptr) {
        left->draggingExited(info);
    }
}

DragOperationMask DragDestinations::Tracker::drop(const DraggingInfo& info) {
    DraggingDestination* target = current();
    const DragOperationMask operation = chosenDragOperation(answer_, info.sourceOperationMask);
    if (target == nullptr) {
        current_ = 0;
        answer_ = DragOperation::none;
        return DragOperation::none;
    }
    if (operation == DragOperation::none) {
        exit(info);
        return DragOperation::none;
    }
    const std::uint64_t id = std::exchange(current_, 0);
    answer_ = DragOperation::none;
    if (!target->prepareForDragOperation(info) || destinations_.find(id) == nullptr ||
        !target->performDragOperation(info)) {
        return DragOperation::none;
    }
    // Performing may have closed the destination's window.
    if (DraggingDestination* landed = destinations_.find(id)) {
        landed->concludeDragOperation(info);
    }
    return operation;
}

} // namespace zelmar::platform
