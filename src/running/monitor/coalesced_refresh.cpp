#include "running/monitor/coalesced_refresh.h"

namespace zelmar {

bool CoalescedRefresh::request() {
    pending_ = true;
    return !task_.has_value();
}

bool CoalescedRefresh::takePending(std::uint64_t generation) {
    if (generation_ != generation || !pending_) {
        return false;
    }
    pending_ = false;
    return true;
}

void CoalescedRefresh::taskFinished(std::uint64_t generation) {
    if (generation_ == generation) {
        task_.reset();
    }
}

void CoalescedRefresh::stop() {
    ++generation_;
    if (task_) {
        task_->cancel();
        task_.reset();
    }
    pending_ = false;
}

} // namespace zelmar
