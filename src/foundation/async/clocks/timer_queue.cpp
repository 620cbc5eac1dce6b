/*
 * Keeps timers in a multimap keyed by deadline and drops cancelled ones lazily: from the front
 * when a timer is added or the next deadline is asked for, elsewhere by an occasional sweep. Due
 * or remaining entries are moved out to the caller, so that firing and cancelling work on plain
 * vectors, apart from the queue.
 */
#include "foundation/async/clocks/timer_queue.h"

#include <algorithm>
#include <iterator>

namespace zelmar::detail {

template <typename TimePoint>
Timer TimerQueue<TimePoint>::add(TimePoint deadline, std::uint64_t sequence, Executor& executor, Job job) {
    dropCancelled();
    if (entries_.size() >= sweepAt_) {
        // Cancelled timers far in the future would otherwise pile up until their deadline.
        std::erase_if(entries_, [](const auto& item) { return !item.second.second->isPending(); });
        // The threshold doubles with the survivors, so scans stay rare as the queue grows: 100
        // left set it to 200, while 10 left keep it at 64.
        sweepAt_ = std::max<std::size_t>(kMinimumSweep, 2 * entries_.size());
    }
    auto entry = std::make_shared<TimerEntry>(executor, std::move(job));
    // A multimap inserts equal keys after the ones present, which keeps scheduling order.
    entries_.emplace(deadline, std::make_pair(sequence, entry));
    // The queue and the returned Timer share the entry, which is how a cancelled timer can still
    // sit in the map.
    return Timer(std::move(entry));
}

template <typename TimePoint> std::optional<TimePoint> TimerQueue<TimePoint>::nextDeadline() {
    dropCancelled();
    if (entries_.empty()) {
        return std::nullopt;
    }
    return entries_.begin()->first;
}

template <typename TimePoint> std::vector<DueTimer> TimerQueue<TimePoint>::takeDue(TimePoint time, Duration toUptime) {
    std::vector<DueTimer> due;
    // The bound lies past entries due exactly at `time`, so they are taken too. Cancelled ones
    // among them are not filtered out here.
    const auto end = entries_.upper_bound(time);
    for (auto it = entries_.begin(); it != end; ++it) {
        // With `toUptime` at 30 s, a continuous deadline of 100 s becomes 70 s of uptime,
        // comparable with the other queue's.
        due.push_back(
            {Instant(it->first.time_since_epoch() - toUptime), it->second.first, std::move(it->second.second)});
    }
    entries_.erase(entries_.begin(), end);
    return due;
}

template <typename TimePoint> std::vector<std::shared_ptr<TimerEntry>> TimerQueue<TimePoint>::takeAll() {
    std::vector<std::shared_ptr<TimerEntry>> all;
    all.reserve(entries_.size());
    for (auto& [deadline, entry] : entries_) {
        all.push_back(std::move(entry.second));
    }
    entries_.clear();
    return all;
}

template <typename TimePoint> std::size_t TimerQueue<TimePoint>::pendingCount() const {
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(),
                                                  [](const auto& item) { return item.second.second->isPending(); }));
}

template <typename TimePoint> void TimerQueue<TimePoint>::dropCancelled() {
    // Cancelled entries at the front would hold back the next wake-up; the rest go when due.
    while (!entries_.empty() && !entries_.begin()->second.second->isPending()) {
        entries_.erase(entries_.begin());
    }
}

template class TimerQueue<Instant>;
template class TimerQueue<ContinuousInstant>;

void fireInOrder(std::vector<DueTimer> uptime, std::vector<DueTimer> continuous, Firing firing) {
    std::vector<DueTimer> all;
    all.reserve(uptime.size() + continuous.size());
    const auto before = [](const DueTimer& a, const DueTimer& b) {
        return a.deadline != b.deadline ? a.deadline < b.deadline : a.sequence < b.sequence;
    };
    // Merging needs both inputs sorted by deadline, then sequence, as takeDue gives them when
    // sequences grow with each add. At equal deadlines, sequence 3 fires before 5, whichever
    // timeline holds it.
    std::merge(std::make_move_iterator(uptime.begin()), std::make_move_iterator(uptime.end()),
               std::make_move_iterator(continuous.begin()), std::make_move_iterator(continuous.end()),
               std::back_inserter(all), before);
    for (DueTimer& timer : all) {
        if (firing == Firing::offerHere) {
            timer.entry->fireHere();
        } else {
            timer.entry->fire();
        }
    }
}

void cancelAll(std::mutex& mutex, TimerQueue<Instant>& uptime, TimerQueue<ContinuousInstant>& continuous) {
    std::vector<std::shared_ptr<TimerEntry>> dropped;
    {
        std::lock_guard lock(mutex);
        dropped = uptime.takeAll();
        for (auto& entry : continuous.takeAll()) {
            dropped.push_back(std::move(entry));
        }
    }
    // The mutex is not recursive: code reached from a cancel that locked it again would deadlock
    // if it were still held.
    for (auto& entry : dropped) {
        entry->cancel();
    }
}

} // namespace zelmar::detail
