#include "foundation/async/clocks/timer_queue.h"

#include <algorithm>

namespace zelmar::detail {

Timer TimerQueue::add(Instant deadline, Executor& executor, Job job) {
    dropCancelled();
    if (entries_.size() >= sweepAt_) {
        // Cancelled timers far in the future would otherwise pile up until their deadline.
        std::erase_if(entries_, [](const auto& item) { return !item.second->isPending(); });
        sweepAt_ = std::max<std::size_t>(kMinimumSweep, 2 * entries_.size());
    }
    auto entry = std::make_shared<TimerEntry>(executor, std::move(job));
    // A multimap inserts equal keys after the ones present, which keeps scheduling order.
    entries_.emplace(deadline, entry);
    return Timer(std::move(entry));
}

std::optional<Instant> TimerQueue::nextDeadline() {
    dropCancelled();
    if (entries_.empty()) {
        return std::nullopt;
    }
    return entries_.begin()->first;
}

std::vector<std::shared_ptr<TimerEntry>> TimerQueue::takeDue(Instant time) {
    std::vector<std::shared_ptr<TimerEntry>> due;
    const auto end = entries_.upper_bound(time);
    for (auto it = entries_.begin(); it != end; ++it) {
        due.push_back(std::move(it->second));
    }
    entries_.erase(entries_.begin(), end);
    return due;
}

std::vector<std::shared_ptr<TimerEntry>> TimerQueue::takeAll() {
    std::vector<std::shared_ptr<TimerEntry>> all;
    all.reserve(entries_.size());
    for (auto& [deadline, entry] : entries_) {
        all.push_back(std::move(entry));
    }
    entries_.clear();
    return all;
}

std::size_t TimerQueue::pendingCount() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const auto& item) { return item.second->isPending(); }));
}

void TimerQueue::dropCancelled() {
    // Cancelled entries at the front would hold back the next wake-up; the rest go when due.
    while (!entries_.empty() && !entries_.begin()->second->isPending()) {
        entries_.erase(entries_.begin());
    }
}

} // namespace zelmar::detail
