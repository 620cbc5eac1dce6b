#pragma once

// ZelmarVekDockBadgeMonitor: the one observable mirror of what the Dock shows on its tiles, the
// badge text of each application (by lowercased bundle identifier) and the Handoff item.
//
// - It never reads the Dock itself: it asks its access for snapshots while some demand is set and
//   the access is trusted (asked afresh every time), and shows the empty snapshot otherwise.
// - Requests that arrive while a read runs merge into one waiting change, which the same task reads
//   next; at most one refresh task exists. A result that arrives after a stop, a cancel, a demand
//   change or a trust loss is dropped.
// - While observing, two reconciliations catch what the Dock's notices miss: values every
//   `reconciliationInterval` (whole seconds within 1…60) and the element tree every 60 seconds.
//   `reconciled` tells when the read a reconciliation asked for has been applied and no other read
//   is waiting, so the program can give back what the read ran in the same wake. A reconciliation
//   while no read runs only asks the access to check the Dock against the last snapshot read: the
//   same snapshot applies nothing, and no read follows. While the last read is what is shown and no
//   read runs, an access that can stands both checks on its own thread instead (`standChecks`), so
//   that an unchanged Dock wakes the main thread for neither; any read ends them, and the monitor's
//   own reconciliations run until the next read has been applied.
// - Releasing the monitor cancels its tasks and reconciliations; the access is not told to stop.
// Main thread only; create it with `create` (its tasks hold it weakly).

#include "dock/mirror/dock_badge_monitoring.h"
#include "dock/mirror/zelmar_vek_dock_badge_accessing.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/clocks/tick_grid.h"
#include "foundation/async/executors/executor.h"
#include "foundation/async/replaceable_task.h"
#include "foundation/observation/observed.h"
#include "foundation/observation/signal.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace zelmar {

class ZelmarVekDockBadgeMonitor final : public DockBadgeMonitoring,
                                        public std::enable_shared_from_this<ZelmarVekDockBadgeMonitor> {
public:
    // Calls the handler every interval, measured from the end of the previous call, until it
    // answers false or the returned operation cancels it.
    using Cancel = std::function<void()>;
    using ReconciliationScheduler = std::function<Cancel(Duration interval, std::function<bool()> handler)>;

    static constexpr Duration kTopologyReconciliationInterval = std::chrono::seconds(60);

    static std::shared_ptr<ZelmarVekDockBadgeMonitor> create(ZelmarVekDockBadgeAccessing& access,
                                                             Executor& mainExecutor, double reconciliationSeconds,
                                                             ReconciliationScheduler scheduler);
    // One main-thread task per reconciliation, sleeping on the continuous clock. Its ticks keep to
    // the main thread's grid, so that the handler's run time does not move the reconciliations apart
    // and the values' every 10 seconds, the tree's every minute and the thread's other periodic work
    // share their wakes.
    static ReconciliationScheduler taskReconciliationScheduler(Executor& mainExecutor, Clock& clock, TickGrid& grid);

    ~ZelmarVekDockBadgeMonitor() override;
    ZelmarVekDockBadgeMonitor(const ZelmarVekDockBadgeMonitor&) = delete;
    ZelmarVekDockBadgeMonitor& operator=(const ZelmarVekDockBadgeMonitor&) = delete;

    const std::map<std::string, std::string>& badgeLabelsByBundleIdentifier() const { return badges_.get(); }
    std::optional<HandoffActivityDescriptor> handoffActivity() const override { return handoff_.get(); }
    const DockAccessibilityDemand& demand() const { return demand_; }
    bool isObservingChanges() const { return isObservingChanges_; }
    // A read of the Dock was asked for and has not been applied yet.
    bool isRefreshing() const { return refreshRunning_; }
    Duration reconciliationInterval() const { return reconciliationInterval_; }
    Signal<>& reconciled() { return reconciled_; }

    void setReconciliationInterval(double seconds) override;
    void setDemand(DockAccessibilityDemand demand) override;
    // Re-checks trust: starts observing the Dock when it is granted, stops and shows nothing when not.
    void updateObservation();
    void requestRefresh(ZelmarVekDockChange change);
    // Presses the Dock's Handoff item; a failed press reads the values again.
    bool openHandoffItem() override;
    bool mirrorsNotificationBadges() const override { return demand_.notificationBadges; }
    void refreshBadgeValues() override { requestRefresh(ZelmarVekDockChange::values()); }
    // A tracked read: a view that asks is drawn again when the badges change.
    std::optional<std::string> badgeLabel(const PalettePresentationItem& item,
                                          const PaletteConfiguration& palette) const override;
    // The quit path: no demand, nothing observed, nothing shown.
    void stop();

private:
    ZelmarVekDockBadgeMonitor(ZelmarVekDockBadgeAccessing& access, Executor& mainExecutor, double reconciliationSeconds,
                              ReconciliationScheduler scheduler);

    static Task<void> refreshLoop(std::weak_ptr<ZelmarVekDockBadgeMonitor> weak, std::uint64_t generation);

    bool wantsReads() const;
    // Anything shown but a read's snapshot as it came.
    void apply(const ZelmarVekDockSnapshot& snapshot);
    void applyRead(const ZelmarVekDockSnapshot& snapshot);
    void reconcileByCheck(const ZelmarVekDockChange& change);
    void cancelRefresh();
    void startReconciliation();
    void cancelReconciliation();
    // Hands the reconciliations to the access's standing checks, when it can take them.
    void standChecks();
    // Ends the standing checks; the monitor's own reconciliations go on while it observes.
    // (`cancelReconciliation` ends both.)
    void leaveStandingChecks();
    Cancel scheduleReconciliation(Duration interval, ZelmarVekDockChange change);
    void endObservation();

    Observed<std::map<std::string, std::string>> badges_;
    Observed<std::optional<HandoffActivityDescriptor>> handoff_;
    ZelmarVekDockBadgeAccessing& access_;
    Executor& mainExecutor_;
    ReconciliationScheduler reconciliationScheduler_;
    Duration reconciliationInterval_;
    Cancel cancelValueReconciliation_;
    Cancel cancelTopologyReconciliation_;
    Cancel cancelStandingChecks_;
    DockAccessibilityDemand demand_;
    bool isObservingChanges_ = false;
    ReplaceableTask refreshTask_;
    bool refreshRunning_ = false;
    std::optional<ZelmarVekDockChange> pendingRefresh_;
    // The snapshot of the last read applied, while what is shown is just that.
    std::optional<ZelmarVekDockSnapshot> lastRead_;
    std::uint64_t refreshGeneration_ = 0;
    // A reconciliation asked for a read that has not been applied yet.
    bool reconciling_ = false;
    Signal<> reconciled_;
};

} // namespace zelmar
