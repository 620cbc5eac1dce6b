#pragma once

// ZelmarVekMinimizationAXRecovery: the schedule of one tracked application's Accessibility
// notification registrations: which targets a sweep attempts, how long a sweep may take, when the
// next one is due, which targets to stop trying and when the observer must be made again.
//
// - Targets are the application element (five notifications) and every tracked window (six). A
//   sweep visits them in `order`; an attempted target moves to its end, so a hung window does not
//   starve the others.
// - A sweep takes at most 0.25 s after an admission or activation refresh, 0.05 s otherwise; after
//   each one a back-off of 0.5 s holds off retries of attempted targets. Targets never attempted
//   wait for the back-off only when the sweep stopped early or ran out of time.
// - Times are seconds of the uptime clock. Only the monitor thread keeps a value.

#include "minimize/tracking/zelmar_vek_minimization_ax_registration.h"
#include "minimize/tracking/zelmar_vek_minimization_refresh_reason.h"

#include "model/palettes/cells/zelmar_vek_minimized_window_descriptor.h"

#include "platform/windows/accessibility.h"

#include "foundation/async/clocks/clock.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

namespace zelmar {

class ZelmarVekMinimizationAXRecovery {
public:
    // The application element, or one window of it.
    struct Target {
        std::optional<ZelmarVekMinimizedWindowID> window;

        static Target application() { return {}; }
        static Target windowOf(ZelmarVekMinimizedWindowID id) { return {std::move(id)}; }
        bool isWindow() const { return window.has_value(); }
        bool operator==(const Target&) const = default;
    };
    struct TargetOrder {
        bool operator()(const Target& lhs, const Target& rhs) const;
    };

    struct Failure {
        Target target;
        ZelmarVekMinimizationAXRegistration::Failure registration;
        bool operator==(const Failure&) const = default;
    };
    struct Subscription {
        Target target;
        std::string notification;
        bool operator==(const Subscription&) const = default;
    };
    struct Attempt {
        std::optional<platform::AXError> observerError;
        bool observerCreated = false;
        std::vector<Failure> failures;
        std::vector<Subscription> subscriptions;
        bool invalidatesObserver = false;
        bool accessLost = false;
    };

    using RefreshReason = ZelmarVekMinimizationRefreshReason;
    using CreateObserver = std::function<platform::AXError()>;
    using AddNotification =
        std::function<platform::AXError(const Target& target, const std::string& notification, float timeout)>;

    static const std::vector<std::string>& applicationNotifications();
    static const std::vector<std::string>& windowNotifications();
    static constexpr double backOffSeconds = 0.5;
    static constexpr double firstSweepSeconds = 0.25;
    static constexpr double laterSweepSeconds = 0.05;

    ZelmarVekMinimizationAXRecovery();

    // `windows`: the application's tracked windows in identity order; `observed`: those whose
    // observation was made or rebuilt since the last call.
    void synchronize(const std::vector<ZelmarVekMinimizedWindowID>& windows,
                     const std::unordered_set<ZelmarVekMinimizedWindowID>& observed);
    // Runs one sweep on `clock`; none when no sweep was due.
    std::optional<Attempt> attempt(RefreshReason reason, const CreateObserver& createObserver,
                                   const AddNotification& addNotification, const Clock& clock);
    void scheduleRetry(double now);

    std::optional<double> nextDueTime() const;
    std::size_t pendingSubscriptionCount() const;
    bool hasPendingRegistrations() const;
    bool hasUnattemptedFirstRegistrations() const;
    // The names still pending for a target; none when it has no registration.
    const ZelmarVekMinimizationAXRegistration* registration(const Target& target) const;

    const std::vector<Target>& order() const { return order_; }
    bool observerReady() const { return observerReady_; }
    bool observerBlocked() const { return observerBlocked_; }
    bool blocksFirstAttempts() const { return blocksFirstAttempts_; }
    double nextAttemptAt() const { return nextAttemptAt_; }
    std::optional<double> firstAttemptAt() const { return firstAttemptAt_; }
    std::optional<double> pendingRetryAt() const { return pendingRetryAt_; }
    bool isInvalidElement(const Target& target) const { return invalidElements_.contains(target); }
    bool isBlocked(const Target& target) const { return blockedTargets_.contains(target); }

private:
    static ZelmarVekMinimizationAXRegistration freshRegistration(const std::vector<std::string>& names);
    bool holdsWindowTarget() const;
    void clearTimers();

    std::map<Target, ZelmarVekMinimizationAXRegistration, TargetOrder> registrations_;
    bool observerReady_ = false;
    std::optional<double> firstAttemptAt_;
    std::optional<double> pendingRetryAt_;
    std::vector<Target> order_;
    std::set<Target, TargetOrder> unattemptedTargets_;
    double nextAttemptAt_ = 0;
    bool blocksFirstAttempts_ = false;
    std::set<Target, TargetOrder> invalidElements_;
    std::set<Target, TargetOrder> blockedTargets_;
    bool observerBlocked_ = false;
};

} // namespace zelmar
