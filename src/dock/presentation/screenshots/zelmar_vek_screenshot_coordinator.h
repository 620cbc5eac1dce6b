#pragma once

// ZelmarVekScreenshotCoordinator keeps the Dock that a space reservation conceals out of
// screenshots: while the demand holds (a palette reserving the Dock's space is shown), it stages
// screenshot protection in the Dock settings (instant auto-hide), has the reservation complete the
// Dock reload that timing needs, and then starts capture observation; when the demand ends it stops
// observation and stages protection off.
// - `update` reads the demand (and, only while it holds, the running applications) under
//   observation tracking; a change brings a re-evaluation in a later main-thread turn, void once
//   the coordinator stopped or started again.
// - Reconciliation passes run one at a time in `transition`; requests made while one runs add
//   passes to it. A pass stages again after a failed staging and retries a failed or owed timing
//   preparation; observation starts only once protection is staged on, and even when the
//   preparation failed.
// - Staging or preparation failures are logged on "dock" and tried again by the next refresh,
//   demand change or pass.
// Main thread only; created through `create` (its tasks hold it weakly).

#include "dock/presentation/screenshots/screenshot_running_application.h"
#include "dock/settings/dock_reservation_settings.h"

#include "foundation/async/spawn.h"
#include "foundation/async/task.h"
#include "foundation/observation/observation_tracking.h"
#include "foundation/uuid.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zelmar {

class ZelmarVekScreenshotCoordinator : public std::enable_shared_from_this<ZelmarVekScreenshotCoordinator> {
public:
    using Applications = std::vector<ScreenshotRunningApplication>;

    // The coordinator's operations on the rest of the system, all on the main thread.
    struct Access {
        // Prepares the Dock timing that concealment relies on; throws its failure.
        std::function<Task<void>()> prepareTiming;
        std::function<void(Applications)> start;
        std::function<void(Applications)> update;
        std::function<void()> stop;
    };

    static std::shared_ptr<ZelmarVekScreenshotCoordinator> create(std::shared_ptr<DockReservationSettings> dock,
                                                                  std::function<bool()> demand,
                                                                  std::function<Applications()> applications,
                                                                  Access access, Executor& mainExecutor);
    ~ZelmarVekScreenshotCoordinator();
    ZelmarVekScreenshotCoordinator(const ZelmarVekScreenshotCoordinator&) = delete;
    ZelmarVekScreenshotCoordinator& operator=(const ZelmarVekScreenshotCoordinator&) = delete;

    void start();
    void stop();
    void refreshApplications();
    void update(bool force);

    bool isActive() const { return isActive_; }
    bool isObservingCaptures() const { return observingCaptures_; }
    std::optional<bool> stagedDemand() const { return stagedDemand_; }
    bool timingPreparationFailed() const { return timingPreparationFailed_; }
    // The running reconciliation, which quitting waits for.
    const std::optional<TaskHandle<void>>& transition() const { return transition_; }

private:
    ZelmarVekScreenshotCoordinator(std::shared_ptr<DockReservationSettings> dock, std::function<bool()> demand,
                                   std::function<Applications()> applications, Access access, Executor& mainExecutor);

    void stageProtection();
    bool owesReconciliation() const;
    void scheduleReconciliation();
    void startObservingIfNeeded();
    Applications currentApplications() const;
    static Task<void> runTransition(std::weak_ptr<ZelmarVekScreenshotCoordinator> weak);
    static Task<void> reconcile(std::weak_ptr<ZelmarVekScreenshotCoordinator> weak);

    std::shared_ptr<DockReservationSettings> dock_;
    std::function<bool()> demand_;
    std::function<Applications()> applications_;
    Access access_;
    Executor& mainExecutor_;
    bool isActive_ = false;
    bool desired_ = false;
    bool observingCaptures_ = false;
    Uuid generation_ = Uuid::random();
    std::optional<TaskHandle<void>> transition_;
    bool needsReconcile_ = false;
    std::optional<bool> stagedDemand_;
    bool timingPreparationFailed_ = false;
    ObservationHandle tracking_;
};

} // namespace zelmar
