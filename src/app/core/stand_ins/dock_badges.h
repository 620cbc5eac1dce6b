#pragma once

// DockBadgeMonitor: stands in for the Dock mirror's badge monitor until it is built. It keeps what
// the central model asks of it (what palettes show, the reconciliation interval, clamped to 1…60
// seconds) and answers as a monitor whose Dock access is not trusted: no badges and no Handoff
// item, and a Handoff item that cannot be opened. `accessIsDisabled` is the inert access of a test
// host, which never observes the Dock. Main thread only.

#include "app/core/stand_ins/lifecycle.h"

#include "central/central_monitors.h"

#include "foundation/observation/observed.h"

#include <algorithm>

namespace zelmar::app::stand_in {

struct DockBadgeDemand {
    bool badges = false;
    bool handoff = false;
    bool any() const { return badges || handoff; }
};

class DockBadgeMonitor final : public DockBadgeMonitoring {
public:
    explicit DockBadgeMonitor(bool accessIsDisabled, double reconciliationInterval)
        : accessIsDisabled(accessIsDisabled) {
        setReconciliationInterval(reconciliationInterval);
    }

    void setReconciliationInterval(double seconds) override { interval = std::clamp(seconds, 1.0, 60.0); }
    void setDemand(bool badges, bool handoff) override { demand = {badges, handoff}; }
    std::optional<HandoffActivityDescriptor> handoffActivity() const override { return handoff_.get(); }
    bool openHandoffItem() override {
        ++handoffOpenRequests;
        return false;
    }
    bool mirrorsNotificationBadges() const override { return demand.badges; }
    // Nothing to read without Dock access: the badges stay empty.
    void refreshBadgeValues() override { ++badgeRefreshRequests; }
    // Starts observing once while something is shown and the access allows it; otherwise stops.
    void updateObservation() {
        ++observationUpdates;
        const bool observes = !accessIsDisabled && demand.any();
        if (observes && !lifecycle.isActive()) {
            lifecycle.start();
        } else if (!observes) {
            lifecycle.stop();
        }
    }
    void stop() {
        demand = {};
        lifecycle.stop();
        handoff_.set(std::nullopt);
    }

    const bool accessIsDisabled;
    double interval = 10;
    DockBadgeDemand demand;
    int observationUpdates = 0;
    int handoffOpenRequests = 0;
    int badgeRefreshRequests = 0;
    Lifecycle lifecycle;

private:
    Observed<std::optional<HandoffActivityDescriptor>> handoff_;
};

} // namespace zelmar::app::stand_in
