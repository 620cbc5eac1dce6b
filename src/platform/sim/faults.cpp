/*
 * Holds failure rules in the order they were added and spends them one use at a time. `on` appends
 * a rule that at first fails once with EIO, the chained setters change it in place, and `take`
 * finds and spends it. The rules lock their owner's mutex, so one can be changed while another
 * thread takes from the list.
 */
#include "platform/sim/faults.h"

#include <algorithm>

namespace zelmar::platform::sim {

// The message reads the member `operation_`, since the parameter has been moved from by then;
// `operation_` must stay declared before `action_`.
FaultRule::FaultRule(Faults& owner, std::string operation, std::string argument)
    : owner_(owner), operation_(std::move(operation)),
      argument_(std::move(argument)), action_{FaultAction::Kind::fail,
                                              Error::posix(EIO, "Injected failure of " + operation_)} {}

FaultRule& FaultRule::fail(Error error) {
    const std::lock_guard lock(owner_.mutex_);
    action_ = FaultAction{FaultAction::Kind::fail, std::move(error)};
    return *this;
}

FaultRule& FaultRule::drop() {
    const std::lock_guard lock(owner_.mutex_);
    action_.kind = FaultAction::Kind::drop;
    return *this;
}

FaultRule& FaultRule::times(int count) {
    const std::lock_guard lock(owner_.mutex_);
    // Clamped at zero because a negative count means unlimited: times(-3) turns the rule off.
    remaining_ = std::max(count, 0);
    return *this;
}

FaultRule& FaultRule::always() {
    const std::lock_guard lock(owner_.mutex_);
    remaining_ = -1;
    return *this;
}

FaultRule& Faults::on(std::string operation, std::string argument) {
    const std::lock_guard lock(mutex_);
    // Growing a deque at its end leaves references to its elements valid, so the returned rule can
    // be kept until `clear`.
    return rules_.emplace_back(FaultRule(*this, std::move(operation), std::move(argument)));
}

std::optional<FaultAction> Faults::take(std::string_view operation, std::string_view argument) {
    const std::lock_guard lock(mutex_);
    for (FaultRule& rule : rules_) {
        if (rule.remaining_ == 0 || rule.operation_ != operation ||
            (rule.argument_ != "*" && rule.argument_ != argument)) {
            continue;
        }
        // After times(2) the count goes 2, 1, 0 and the spent rule is skipped from then on; -1 is
        // never counted down.
        if (rule.remaining_ > 0) {
            --rule.remaining_;
        }
        return rule.action_;
    }
    return std::nullopt;
}

std::size_t Faults::pendingCount() const {
    const std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(
        std::count_if(rules_.begin(), rules_.end(), [](const FaultRule& rule) { return rule.remaining_ != 0; }));
}

void Faults::clear() {
    const std::lock_guard lock(mutex_);
    rules_.clear();
}

} // namespace zelmar::platform::sim
