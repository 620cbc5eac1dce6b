#pragma once

// ZelmarVekMinimizationObservation: how the window monitor hears of changes in other applications'
// windows: one Accessibility observer per application on the monitor's run loop, its notification
// registrations as the application's recovery schedule decides, and what a notification does.
//
// - A notification changes no window state itself: it schedules one refresh pass of its
//   application, coalescing a burst into one; only a destroyed element removes windows at once.
// - Deferred refreshes and retry timers carry the application's generation and do nothing once
//   the application was removed or admitted again.
// - After the capability failure no observer is registered and no retry is scheduled.
// - It borrows the monitor and runs on the monitor thread only.

#include "minimize/tracking/zelmar_vek_minimization_accessibility.h"
#include "minimize/tracking/zelmar_vek_minimization_refresh_reason.h"
#include "minimize/tracking/zelmar_vek_minimization_timeout_configuration.h"

#include <map>
#include <memory>

#include <string_view>
#include <unordered_set>

namespace zelmar {

class ZelmarVekMinimizationObservation {
public:
    explicit ZelmarVekMinimizationObservation(ZelmarVekMinimizationAccessibility& monitor) : monitor_(monitor) {}

    // One registration pass for the application, after a refresh for `reason`.
    void registerObservers(platform::Pid pid, ZelmarVekMinimizationRefreshReason reason);
    // Aligns diagnostics, recovery and retry timer with the windows now tracked for the process;
    // `observed`: the windows observed afresh.
    void synchronizeRecoveryTargets(platform::Pid pid, const std::unordered_set<ZelmarVekMinimizedWindowID>& observed);
    void handleNotification(const platform::AXElement& element, std::string_view notification,
                            const platform::AXObserver* observer);
    void scheduleRetryTimer(platform::Pid pid);

private:
    using Configurations = std::map<ZelmarVekMinimizationAXRecovery::Target, ZelmarVekMinimizationTimeoutConfiguration,
                                    ZelmarVekMinimizationAXRecovery::TargetOrder>;

    platform::AXError createObserver(platform::Pid pid, std::shared_ptr<platform::AXObserver>& slot);
    platform::AXError addNotification(const ZelmarVekMinimizationAXRecovery::Target& target, const std::string& name,
                                      const ZelmarVekMinimizationAccessibility::ApplicationObservation& observation,
                                      const std::shared_ptr<platform::AXObserver>& slot, float timeout,
                                      Configurations& configurations);
    void reportRegistration(ZelmarVekMinimizationDiagnostics& diagnostics,
                            const ZelmarVekMinimizationAXRecovery::Attempt& attempt,
                            const Configurations& configurations, std::size_t pendingSubscriptions);
    void runScheduledRefresh(platform::Pid pid, const Uuid& generation);

    ZelmarVekMinimizationAccessibility& monitor_;
};

} // namespace zelmar
