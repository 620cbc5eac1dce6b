#pragma once

// ZelmarVekMinimizationRefreshPass: how the window monitor learns which applications to track and
// reads the windows of one of them.
//
// - `updateApplications` brings the tracked applications in line with the client's list: it
//   admits new ones (with a fresh generation and the observation time-out on their element),
//   replaces those whose record changed, removes those no longer listed, and publishes once at the
//   end. The monitor's own process is never admitted.
// - `refreshWindows` reads one application's window list, validates its entries within a role
//   budget of 0.25 s, reconciles them with the known windows and publishes what changed. A process
//   identifier that now belongs to another launch is left alone until the next update.
// - It borrows the monitor and runs on the monitor thread only.

#include "minimize/tracking/zelmar_vek_minimization_accessibility.h"
#include "minimize/tracking/zelmar_vek_minimization_records.h"
#include "minimize/tracking/zelmar_vek_minimization_refresh_reason.h"

#include <vector>

namespace zelmar {

class ZelmarVekMinimizationRefreshPass {
public:
    using RefreshReason = ZelmarVekMinimizationRefreshReason;

    static constexpr double roleBudgetSeconds = 0.25;

    explicit ZelmarVekMinimizationRefreshPass(ZelmarVekMinimizationAccessibility& monitor) : monitor_(monitor) {}

    void updateApplications(const std::vector<ZelmarVekMinimizationApplication>& applications);
    void refreshAllApplications(platform::Pid frontmost);
    void refreshWindows(platform::Pid pid, RefreshReason reason);

private:
    // A failed or unusable window list still leads on to observation for a first look, an
    // activation or a retry, so that a registration failure is not stuck.
    void observeAfterUnusableList(platform::Pid pid, RefreshReason reason);

    ZelmarVekMinimizationAccessibility& monitor_;
};

} // namespace zelmar
