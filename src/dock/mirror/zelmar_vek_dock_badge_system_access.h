#pragma once

// ZelmarVekDockBadgeSystemAccess: the Dock badge monitor's access to the system Dock.
//
// - It observes the Dock process through Accessibility: "AXCreated" on its application element,
//   and "AXValueChanged", "AXTitleChanged", "AXUIElementDestroyed" on every element of its tree.
//   Notices of one main-thread turn reach the monitor as one merged change; a `topology` one
//   registers the new elements first. A Dock that quits or starts (another process) restarts the
//   observation and reports `topology`.
// - The observation's walk and registration run on the main thread, so they are bounded: the
//   Dock's application element gets a quarter-second messaging time-out, and after
//   kObservationBudget seconds the observation goes on with the elements it has (logged once).
// - Snapshots are read by the snapshot source on its own queue; the access completes a Handoff
//   activity that names no Dock item from the running applications, and the source then from the
//   installed ones. Identifiers the source learns later, and volume notices, which may change any
//   bundle, reach the monitor as a `values` change. Each observation session is numbered: work of
//   an older one yields the empty snapshot.
// - Unexpected conditions are logged once per distinct sentence, at error level.
// Main thread only; create it with `create` (its callbacks hold it weakly).

#include "dock/mirror/dock_conditions_logged_once.h"
#include "dock/mirror/zelmar_vek_dock_accessibility_element.h"
#include "dock/mirror/zelmar_vek_dock_badge_accessing.h"
#include "dock/mirror/zelmar_vek_dock_snapshot_source.h"

#include "platform/apps/running_applications.h"
#include "platform/files/volumes.h"
#include "platform/windows/accessibility.h"

#include "foundation/async/executors/executor.h"
#include "foundation/observation/signal.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace zelmar {

class ZelmarVekDockBadgeSystemAccess final : public ZelmarVekDockBadgeAccessing,
                                             public std::enable_shared_from_this<ZelmarVekDockBadgeSystemAccess> {
public:
    // Seconds of uptime, replaceable in tests.
    using Now = std::function<double()>;
    static constexpr double kObservationBudget = 1;

    struct Environment {
        std::shared_ptr<platform::Accessibility> accessibility;
        std::shared_ptr<platform::RunningApplications> runningApplications;
        // Mounts, unmounts and renames may change any bundle behind the Dock's items; none: unheard.
        std::shared_ptr<platform::Volumes> volumes;
        Executor* mainExecutor = nullptr;
        std::shared_ptr<ZelmarVekDockSnapshotSource> snapshotSource;
        Now now;
    };

    static std::shared_ptr<ZelmarVekDockBadgeSystemAccess> create(Environment environment);
    ~ZelmarVekDockBadgeSystemAccess() override;
    ZelmarVekDockBadgeSystemAccess(const ZelmarVekDockBadgeSystemAccess&) = delete;
    ZelmarVekDockBadgeSystemAccess& operator=(const ZelmarVekDockBadgeSystemAccess&) = delete;

    bool isTrusted() const override;
    Task<ZelmarVekDockSnapshot> snapshot(DockAccessibilityDemand demand, ZelmarVekDockChange change) override;
    // A snapshot with a Handoff activity is completed on the main thread, so it always counts as changed.
    void check(DockAccessibilityDemand demand, ZelmarVekDockChange change, ZelmarVekDockSnapshot shown,
               std::function<void()> changed) override;
    // On the snapshot source's queue; not for a snapshot with a Handoff activity, which is completed on
    // the main thread.
    std::optional<Cancel> standChecks(DockAccessibilityDemand demand, ZelmarVekDockSnapshot shown,
                                      std::vector<CheckTick> ticks,
                                      std::function<void(ZelmarVekDockChange)> changed) override;
    bool pressHandoffItem() override;
    void startObserving(DockAccessibilityDemand demand, ChangeHandler onChange) override;
    void stopObserving() override;

    // The elements whose notices are registered in the current observation.
    std::size_t observedElementCount() const { return observedElements_; }
    std::uint64_t snapshotSessionGeneration() const { return snapshotSessionGeneration_; }

private:
    explicit ZelmarVekDockBadgeSystemAccess(Environment environment);

    static Task<ZelmarVekDockSnapshot> read(std::weak_ptr<ZelmarVekDockBadgeSystemAccess> weak,
                                            DockAccessibilityDemand demand, ZelmarVekDockChange change);

    static std::function<void()> identifiersChangedReporter(std::weak_ptr<ZelmarVekDockBadgeSystemAccess> weak,
                                                            std::uint64_t session);
    std::optional<platform::Pid> dockProcessIdentifier() const;
    // The Dock's tree within the time-out and, with a budget, within that many seconds.
    std::vector<platform::AXElement> walkDock(platform::Pid dock, std::optional<double> deadline);
    void startAccessibilityObservation();
    void stopAccessibilityObservation();
    void handleAccessibilityChange(ZelmarVekDockChange change, std::uint64_t session, std::uint64_t observation);
    void deliverAccessibilityChange(std::uint64_t session, std::uint64_t observation);
    bool isCurrentAccessibilityObservation(std::uint64_t session, std::uint64_t observation) const;
    void handleApplicationsChanged();
    void handleVolumeNotice();
    static Task<void> volumeChanged(std::weak_ptr<ZelmarVekDockBadgeSystemAccess> weak, std::uint64_t session);
    void completeHandoffApplication(ZelmarVekDockSnapshot& snapshot) const;
    void logUnexpectedCondition(const std::string& text);

    Environment environment_;
    ChangeHandler changeHandler_;
    std::uint64_t snapshotSessionGeneration_ = 0;
    DockAccessibilityDemand demand_;
    Connection applicationsChanged_;
    Connection volumeNotices_;
    std::optional<platform::Pid> observedDock_;
    std::shared_ptr<platform::AXObserver> observer_;
    std::uint64_t accessibilityObservation_ = 0;
    std::uint64_t lastObservation_ = 0;
    bool accessibilityRefreshIsScheduled_ = false;
    std::optional<ZelmarVekDockChange> pendingAccessibilityChange_;
    std::size_t observedElements_ = 0;
    DockConditionsLoggedOnce conditions_;
};

} // namespace zelmar
