/*
 * Appends calls to a mutex-guarded deque and keeps a tally per name beside it, so totals outlive
 * the entries that are dropped. Queries return copies, which stay valid while other threads go on
 * recording.
 */
#include "platform/sim/call_log.h"

#include "foundation/async/executors/main_thread.h"

namespace zelmar::platform::sim {

void CallLog::record(std::string_view facility, std::string_view operation, std::vector<std::string> arguments,
                     std::string result) {
    // Built before the lock is taken, so the text copies and the clock reading don't hold up other
    // threads.
    Call call{std::string(facility), std::string(operation), std::move(arguments),
              std::move(result),     clock_.now(),           onMainThread()};
    const std::lock_guard lock(mutex_);
    ++counts_[call.name()];
    calls_.push_back(std::move(call));
    dropOldestLocked();
}

std::vector<Call> CallLog::all() const {
    const std::lock_guard lock(mutex_);
    return {calls_.begin(), calls_.end()};
}

std::vector<Call> CallLog::named(std::string_view name) const {
    const std::lock_guard lock(mutex_);
    std::vector<Call> matching;
    for (const Call& call : calls_) {
        if (call.name() == name) {
            matching.push_back(call);
        }
    }
    return matching;
}

std::size_t CallLog::count(std::string_view name) const {
    const std::lock_guard lock(mutex_);
    const auto found = counts_.find(name);
    return found == counts_.end() ? 0 : found->second;
}

void CallLog::clear() {
    const std::lock_guard lock(mutex_);
    calls_.clear();
    counts_.clear();
}

void CallLog::keepLatest(std::size_t count) {
    const std::lock_guard lock(mutex_);
    kept_ = count;
    dropOldestLocked();
}

// The caller must already hold the mutex. With a limit of 0 even the call just recorded goes,
// while its count stays.
void CallLog::dropOldestLocked() {
    while (calls_.size() > kept_) {
        calls_.pop_front();
    }
}

} // namespace zelmar::platform::sim
