#include "minimize/tracking/zelmar_vek_minimization_ax_recovery.h"

#include "minimize/tracking/zelmar_vek_minimization_records.h"
#include "minimize/tracking/zelmar_vek_minimization_uptime.h"

#include <algorithm>

namespace zelmar {

bool ZelmarVekMinimizationAXRecovery::TargetOrder::operator()(const Target& lhs, const Target& rhs) const {
    if (!lhs.window || !rhs.window) {
        return !lhs.window && rhs.window;
    }
    const ZelmarVekMinimizedWindowID& left = *lhs.window;
    const ZelmarVekMinimizedWindowID& right = *rhs.window;
    if (windowIdentityPrecedes(left, right) || windowIdentityPrecedes(right, left)) {
        return windowIdentityPrecedes(left, right);
    }
    if (left.processIdentifier != right.processIdentifier) {
        return left.processIdentifier < right.processIdentifier;
    }
    return left.processLaunchDate < right.processLaunchDate;
}

const std::vector<std::string>& ZelmarVekMinimizationAXRecovery::applicationNotifications() {
    static const std::vector<std::string> names{"AXWindowCreated", "AXFocusedWindowChanged", "AXMainWindowChanged",
                                                "AXApplicationShown", "AXApplicationHidden"};
    return names;
}

const std::vector<std::string>& ZelmarVekMinimizationAXRecovery::windowNotifications() {
    static const std::vector<std::string> names{
        "AXWindowMiniaturized", "AXWindowDeminiaturized", "AXUIElementDestroyed", "AXMoved", "AXResized",
        "AXTitleChanged"};
    return names;
}

ZelmarVekMinimizationAXRegistration
ZelmarVekMinimizationAXRecovery::freshRegistration(const std::vector<std::string>& names) {
    ZelmarVekMinimizationAXRegistration made;
    made.notifications = names;
    made.pending = names;
    return made;
}

ZelmarVekMinimizationAXRecovery::ZelmarVekMinimizationAXRecovery() {
    registrations_.emplace(Target::application(), freshRegistration(applicationNotifications()));
    order_.push_back(Target::application());
    unattemptedTargets_.insert(Target::application());
}

const ZelmarVekMinimizationAXRegistration* ZelmarVekMinimizationAXRecovery::registration(const Target& target) const {
    const auto found = registrations_.find(target);
    return found == registrations_.end() ? nullptr : &found->second;
}

bool ZelmarVekMinimizationAXRecovery::holdsWindowTarget() const {
    return std::any_of(order_.begin(), order_.end(), [](const Target& target) { return target.isWindow(); });
}

void ZelmarVekMinimizationAXRecovery::clearTimers() {
    firstAttemptAt_.reset();
    pendingRetryAt_.reset();
}

std::size_t ZelmarVekMinimizationAXRecovery::pendingSubscriptionCount() const {
    std::size_t count = 0;
    for (const auto& [target, registration] : registrations_) {
        count += registration.pending.size();
    }
    return count;
}

bool ZelmarVekMinimizationAXRecovery::hasPendingRegistrations() const {
    if (observerBlocked_) {
        return false;
    }
    return std::any_of(order_.begin(), order_.end(), [this](const Target& target) {
        const ZelmarVekMinimizationAXRegistration* found = registration(target);
        return !blockedTargets_.contains(target) && found && !found->pending.empty();
    });
}

bool ZelmarVekMinimizationAXRecovery::hasUnattemptedFirstRegistrations() const {
    return std::any_of(order_.begin(), order_.end(), [this](const Target& target) {
        const ZelmarVekMinimizationAXRegistration* found = registration(target);
        return unattemptedTargets_.contains(target) && !blockedTargets_.contains(target) &&
               !invalidElements_.contains(target) && found && !found->pending.empty();
    });
}

std::optional<double> ZelmarVekMinimizationAXRecovery::nextDueTime() const {
    if (firstAttemptAt_ && pendingRetryAt_) {
        return std::min(*firstAttemptAt_, *pendingRetryAt_);
    }
    return firstAttemptAt_ ? firstAttemptAt_ : pendingRetryAt_;
}

void ZelmarVekMinimizationAXRecovery::synchronize(const std::vector<ZelmarVekMinimizedWindowID>& windows,
                                                  const std::unordered_set<ZelmarVekMinimizedWindowID>& observed) {
    const std::set<Target, TargetOrder> listed = [&] {
        std::set<Target, TargetOrder> made;
        for (const ZelmarVekMinimizedWindowID& window : windows) {
            made.insert(Target::windowOf(window));
        }
        return made;
    }();
    std::vector<Target> kept;
    for (const Target& target : order_) {
        if (!target.isWindow() || listed.contains(target)) {
            kept.push_back(target);
            continue;
        }
        registrations_.erase(target);
        unattemptedTargets_.erase(target);
        invalidElements_.erase(target);
        blockedTargets_.erase(target);
    }
    order_ = std::move(kept);
    for (const ZelmarVekMinimizedWindowID& window : windows) {
        const Target target = Target::windowOf(window);
        if (!registrations_.contains(target)) {
            registrations_.emplace(target, freshRegistration(windowNotifications()));
            order_.push_back(target);
            unattemptedTargets_.insert(target);
        }
        if (observed.contains(window)) {
            invalidElements_.erase(target);
        }
    }
    if (!hasUnattemptedFirstRegistrations()) {
        firstAttemptAt_.reset();
    }
    if (!holdsWindowTarget() || !hasPendingRegistrations()) {
        clearTimers();
    }
}

std::optional<ZelmarVekMinimizationAXRecovery::Attempt>
ZelmarVekMinimizationAXRecovery::attempt(RefreshReason reason, const CreateObserver& createObserver,
                                         const AddNotification& addNotification, const Clock& clock) {
    const double now0 = uptimeSeconds(clock);
    const bool retry = reason == RefreshReason::retry;
    if (retry) {
        const std::optional<double> due = nextDueTime();
        if (!due || now0 < *due) {
            return std::nullopt;
        }
        if (firstAttemptAt_ && now0 >= *firstAttemptAt_) {
            firstAttemptAt_.reset();
        }
        if (pendingRetryAt_ && now0 >= *pendingRetryAt_) {
            pendingRetryAt_.reset();
        }
    }
    if (!hasPendingRegistrations()) {
        clearTimers();
        return std::nullopt;
    }
    const bool backOff = nextAttemptAt_ > now0;
    std::optional<double> retryAtStart;
    if (backOff) {
        if (!observerReady_ || blocksFirstAttempts_ || !hasUnattemptedFirstRegistrations()) {
            if (!retry && holdsWindowTarget() && !pendingRetryAt_) {
                pendingRetryAt_ = nextAttemptAt_;
            }
            return std::nullopt;
        }
        retryAtStart = pendingRetryAt_;
    } else {
        clearTimers();
    }

    Attempt made;
    const double deadline =
        now0 + (reason == RefreshReason::admission || reason == RefreshReason::activation ? firstSweepSeconds
                                                                                          : laterSweepSeconds);
    bool stoppedEarly = false;
    if (!observerReady_) {
        const platform::AXError error = createObserver();
        if (error != platform::kAXErrorSuccess) {
            made.observerError = error;
            made.accessLost = error == platform::kAXErrorAPIDisabled;
            observerBlocked_ = error == platform::kAXErrorAPIDisabled || error == platform::kAXErrorIllegalArgument;
            stoppedEarly = true;
        } else {
            observerReady_ = true;
            made.observerCreated = true;
        }
    }
    const std::vector<Target> visit = stoppedEarly ? std::vector<Target>{} : order_;
    for (const Target& target : visit) {
        if (uptimeSeconds(clock) >= deadline) {
            break;
        }
        const auto found = registrations_.find(target);
        if (blockedTargets_.contains(target) || invalidElements_.contains(target) ||
            (backOff && !unattemptedTargets_.contains(target)) || found == registrations_.end() ||
            found->second.pending.empty()) {
            continue;
        }
        bool attempted = false;
        const std::vector<ZelmarVekMinimizationAXRegistration::Failure> failures = found->second.registerPending(
            std::max(0.0, deadline - uptimeSeconds(clock)),
            [&](const std::string& name, float timeout) {
                attempted = true;
                const platform::AXError result = addNotification(target, name, timeout);
                if (result == platform::kAXErrorSuccess || result == platform::kAXErrorNotificationAlreadyRegistered) {
                    made.subscriptions.push_back({target, name});
                }
                return result;
            },
            clock);
        if (attempted) {
            unattemptedTargets_.erase(target);
            std::erase(order_, target);
            order_.push_back(target);
        }
        for (const ZelmarVekMinimizationAXRegistration::Failure& failure : failures) {
            made.failures.push_back({target, failure});
        }
        if (failures.empty()) {
            continue;
        }
        const platform::AXError last = failures.back().error;
        if (last == platform::kAXErrorNotImplemented || last == platform::kAXErrorNotificationUnsupported) {
            continue;
        }
        if (last == platform::kAXErrorAPIDisabled) {
            made.accessLost = true;
            observerBlocked_ = true;
            stoppedEarly = true;
        } else if (last == platform::kAXErrorInvalidUIElementObserver) {
            observerReady_ = false;
            made.invalidatesObserver = true;
            made.observerCreated = false;
            made.subscriptions.clear();
            for (const Target& each : order_) {
                if (const auto rearmed = registrations_.find(each); rearmed != registrations_.end()) {
                    rearmed->second.resetPending();
                }
            }
            stoppedEarly = true;
        } else if (last == platform::kAXErrorInvalidUIElement && target.isWindow()) {
            invalidElements_.insert(target);
        } else if (last == platform::kAXErrorIllegalArgument) {
            blockedTargets_.insert(target);
        } else {
            stoppedEarly = true;
        }
        break;
    }

    const double now1 = uptimeSeconds(clock);
    const bool outOfTime = now1 >= deadline;
    if (!backOff) {
        nextAttemptAt_ = now1 + backOffSeconds;
        blocksFirstAttempts_ = stoppedEarly || outOfTime;
    } else if (stoppedEarly || outOfTime) {
        nextAttemptAt_ = now1 + backOffSeconds;
        blocksFirstAttempts_ = true;
        if (retryAtStart) {
            pendingRetryAt_ = std::max(*retryAtStart, nextAttemptAt_);
        }
    }
    if (stoppedEarly || !hasUnattemptedFirstRegistrations() || outOfTime) {
        firstAttemptAt_.reset();
    }
    if (!holdsWindowTarget() || !hasPendingRegistrations()) {
        clearTimers();
    } else if (!retry && !pendingRetryAt_) {
        pendingRetryAt_ = nextAttemptAt_;
    }
    return made;
}

void ZelmarVekMinimizationAXRecovery::scheduleRetry(double now) {
    if (!holdsWindowTarget() || !hasPendingRegistrations()) {
        return;
    }
    if (observerReady_ && !blocksFirstAttempts_ && hasUnattemptedFirstRegistrations()) {
        firstAttemptAt_ = firstAttemptAt_ ? std::min(now, *firstAttemptAt_) : now;
    } else if (!pendingRetryAt_) {
        pendingRetryAt_ = std::max(now, nextAttemptAt_);
    }
}

} // namespace zelmar
