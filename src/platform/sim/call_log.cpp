#include "platform/sim/call_log.h"

#include "foundation/async/executors/main_thread.h"

namespace zelmar::platform::sim {

void CallLog::record(std::string_view facility, std::string_view operation, std::vector<std::string> arguments,
                     std::string result) {
    Call call{std::string(facility), std::string(operation), std::move(arguments),
              std::move(result),     clock_.now(),           onMainThread()};
    const std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
}

std::vector<Call> CallLog::all() const {
    const std::lock_guard lock(mutex_);
    return calls_;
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

void CallLog::clear() {
    const std::lock_guard lock(mutex_);
    calls_.clear();
}

} // namespace zelmar::platform::sim
