#pragma once

// ZelmarVekDockReservationCoordinator: makes the Dock reserve the screen edge of the one palette
// that asks for space, and gives the Dock back when the reservation ends.
//
// - One pass at a time runs in the single update task; requests made while it runs (flags ORed)
//   lead to exactly one further pass. Each pass takes at most one outward step (a release, a Dock
//   move, a reservation change with its mask, a tile-size request, or a failure record) and asks
//   for the next pass, so a reservation is built over several passes.
// - A pass never retries inside itself. A cancelled step ends it silently; any other failure is
//   recorded once: `lastError`, the log, a release, and no retry for 1 s. A permanent failure
//   (top edge, a palette too shallow) is not retried while the palette stays the same.
// - Every task the coordinator starts is kept in one field and cancelled by `stop` or when it is
//   replaced; each holds the coordinator weakly, finds it again after every suspension, and compares
//   the `generation`, or its own identifier, before it acts.
// - `stop(true)` releases in `stoppingTask`: the Dock is concealed under the mask, the reservation
//   dropped, the Dock moved back to its first display (1 s), the mask withdrawn and the hiding
//   given back. Its result says whether the Dock was given back.
// - What the palettes ask for comes from its sources (reservation_sources.h), held weakly; once
//   they are gone it is answered as if nothing asked for space.
// Create with `std::make_shared`. Main thread only.

#include "dock/reservation/dock_display_selection.h"
#include "dock/reservation/dock_reservation_access.h"
#include "dock/reservation/reservation_candidate_choice.h"
#include "dock/reservation/reservation_retry_gates.h"
#include "dock/reservation/reservation_sizing.h"
#include "dock/reservation/reservation_sources.h"
#include "dock/reservation/reservation_values.h"

#include "dock/mask/routing/dock_mask_input_router.h"
#include "dock/policy/space_reservation_policy.h"
#include "dock/settings/dock_reservation_settings.h"

#include "display/display_identity.h"
#include "display/dock_geometry.h"
#include "display/dock_position_monitor.h"
#include "display/dock_reservation_environment.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"
#include "foundation/async/executors/turn_share.h"
#include "foundation/async/spawn.h"
#include "foundation/async/task.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/geometry.h"
#include "foundation/observation/observation_handle.h"
#include "foundation/observation/signal.h"
#include "foundation/uuid.h"

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zelmar {

class ZelmarVekDockReservationCoordinator : public std::enable_shared_from_this<ZelmarVekDockReservationCoordinator> {
public:
    using DockPlace = DockReservationAccess::DockPlace;
    // How the coordinator reaches the Dock, the mask, the pointer and the clock.
    using Access = DockReservationAccess;

    struct Collaborators {
        Executor* mainExecutor = nullptr;
        Clock* clock = nullptr;
        std::shared_ptr<DockReservationSettings> dock;
        ZelmarVekDockReservationEnvironment* environment = nullptr;
        std::shared_ptr<DockPositionMonitoring> monitor;
        std::shared_ptr<ZelmarVekDockDisplaySelection> displaySelection;
        // What the palettes ask for; held weakly.
        std::weak_ptr<ReservationSources> sources;
        Access access;
    };

    static std::shared_ptr<ZelmarVekDockReservationCoordinator> create(Collaborators collaborators);
    ~ZelmarVekDockReservationCoordinator();
    ZelmarVekDockReservationCoordinator(const ZelmarVekDockReservationCoordinator&) = delete;
    ZelmarVekDockReservationCoordinator& operator=(const ZelmarVekDockReservationCoordinator&) = delete;

    void start(bool preparingInitialPresentation);
    void stop(bool forTermination);
    void setNeedsUpdate(bool requiresNativeRefresh, bool cleanupRecoveryEvent);
    void finishInitialPreparation();
    std::optional<std::string> diagnosticMessage(const PaletteInstanceID& instance) const;

    // Performs the Dock's pending auto-hide timing reloads while the Dock is covered (by the
    // reservation's mask when it covers the Dock, else by a screenshot mask) and hidden. Callers
    // during a preparation share its outcome; a failure is not retried unforced while the same
    // reload is pending. Throws the preparation's failure.
    Task<void> prepareScreenshotTiming(bool force);
    // The screenshot protection's preparation: once no pass and no release is in flight, a forced
    // `prepareScreenshotTiming`, then (whatever it answered) a pass while active. Throws the
    // preparation's failure, or a cancellation when the coordinator is gone.
    static Task<void> prepareScreenshotTimingWhenSettled(std::weak_ptr<ZelmarVekDockReservationCoordinator> weak);
    // The Dock's display and geometry for covering it; also derived from a committed mask.
    std::optional<DockPlace> geometryForScreenshotCoverage();
    // Whether the Dock is on `display` (number and frame), on `edge`, and hidden or inside the
    // mask frames (`requireMaskFrame`) or `coverRect`; `geometryUnavailable` otherwise.
    Expected<void, Error> verifyDockGeometry(const DisplaySnapshot& display, PaletteEdge edge, bool requireMaskFrame,
                                             Rect coverRect);
    // Runs a Dock-menu command behind masks over the Dock's display, removed only once the Dock's
    // menu (and an auto-hidden Dock) has left the screen. Throws the command's or a mask's failure.
    Task<void> performConcealedDockMenuOperation(std::function<Task<void>()> command);

    bool isActive() const { return isActive_; }
    bool isPreparingInitialPresentation() const { return isPreparingInitialPresentation_; }
    const std::optional<Diagnostic>& lastError() const { return lastError_; }
    bool hasMask() const { return hasMask_; }
    const std::optional<TaskHandle<bool>>& stoppingTask() const { return stoppingTask_; }
    const std::optional<TaskHandle<void>>& pendingUpdate() const { return pendingUpdate_; }
    const std::optional<TaskHandle<void>>& screenshotTimingTask() const { return screenshotTimingTask_; }
    const std::optional<ZelmarVekDockMaskInputRouter::Failure>& inputRoutingFailure() const {
        return inputRoutingFailure_;
    }
    // Emitted after `isActive`, `lastError` or `isPreparingInitialPresentation` changed.
    Signal<>& changed() { return changed_; }
    // Emitted with whether the reservation follows the pointer: while the reserving palette stands on
    // several displays, the pointer resting on one asks the Dock to serve it. Off when it stops or goes.
    Signal<bool>& pointerTrackingChanged() { return pointerTrackingChanged_; }
    // Emitted once the initial preparation has finished, after `changed`.
    Signal<>& initialPreparationCompleted() { return initialPreparationCompleted_; }

    // How many passes ran; for tests that count serialization.
    int passCount() const { return passCount_; }

private:
    enum class ReleaseOutcome { released, failed, cancelled };
    struct MaskRequest {
        DisplaySnapshot display;
        PaletteEdge edge = PaletteEdge::bottom;
        double depth = 0;
    };
    // What one pass found and chose.
    struct PassState {
        std::vector<DisplaySnapshot> displays;
        std::set<platform::DisplayID> attached;
        std::optional<DockPlace> place;
        std::optional<platform::DisplayID> dockDisplayID;
        std::set<platform::DisplayID> eligible;
        std::vector<ReservationCandidate> candidates;
        ReservationCandidate candidate;
        DisplaySnapshot display;
        Rect reservationFrame;
    };

    explicit ZelmarVekDockReservationCoordinator(Collaborators collaborators);

    // The update cycle.
    static Task<void> updateLoop(std::weak_ptr<ZelmarVekDockReservationCoordinator> weak, long long generation);
    static Task<void> initialPreparationDeadline(std::weak_ptr<ZelmarVekDockReservationCoordinator> weak, Clock& clock);
    static Task<bool> stopping(std::weak_ptr<ZelmarVekDockReservationCoordinator> weak, long long generation,
                               ReleaseReason reason);
    void observeDockSettings();
    void observePaletteInputs();
    // Arms the palette inputs again and asks for a pass, in a later turn once the turn's share is spent.
    void rearmPaletteInputs(long long generation);
    void handleInputRoutingFailure(ZelmarVekDockMaskInputRouter::Failure failure, long long generation);
    static Task<void> screenshotTiming(std::shared_ptr<ZelmarVekDockReservationCoordinator> self);
    static Task<void> runTimingCoverage(std::shared_ptr<ZelmarVekDockReservationCoordinator> self);
    void restoreTimingCoverage(bool keepsReservationMask);
    static Task<void> removeMenuConcealment(Access access, ZelmarVekDockReservationEnvironment* environment,
                                            bool temporary);
    // Palette size editing: the candidates the pass sizes for (the reserving palette's recorded
    // sizes while its size is edited) and whether they are deferred.
    std::pair<std::vector<ReservationCandidate>, bool>
    deferredSizingCandidates(const std::vector<ReservationCandidate>& candidates,
                             const std::vector<DisplaySnapshot>& displays);
    void scheduleEditingSizeSettle();
    static Task<void> editingSizeSettle(std::weak_ptr<ZelmarVekDockReservationCoordinator> weak, long long revision,
                                        Task<void> wait);
    bool passesDeferral(bool deferred, bool requiresNativeRefresh, const SizingContext& context) const;

    // The pass, in its named stages. Its coroutines hold the coordinator weakly and find it again
    // after every suspension (`relock`); a coordinator gone by then ends the pass as cancelled.
    using Weak = std::weak_ptr<ZelmarVekDockReservationCoordinator>;
    static ZelmarVekDockReservationCoordinator* relock(const Weak& weak);
    static Task<void> reconcile(Weak weak, bool requiresNativeRefresh, bool cleanupRecoveryEvent);
    static Task<bool> handlePendingRelease(Weak weak, bool cleanupRecoveryEvent);
    ReleaseReason releaseReasonForPass() const;
    bool chooseCandidate(PassState& pass);
    static Task<void> releaseForNoCandidate(Weak weak);
    bool passesRequestGates(const PassState& pass);
    static Task<void> moveDockToCandidate(Weak weak, PassState pass);
    static Task<void> reserveOnCandidateEdge(Weak weak, PassState pass);
    static Task<void> requestReservation(Weak weak, PassState pass, bool mismatch, double requestedDepth);
    static Task<void> verifyDepth(Weak weak, PassState pass, std::string orientation, double requestedDepth,
                                  double observedDepth);

    // Helpers of the pass.
    static Task<void> recordReservationFailure(Weak weak, std::string message, ReservationCandidate candidate,
                                               bool permanent);
    static Task<void> showMask(Weak weak, DisplaySnapshot display, PaletteEdge edge, double depth);
    static Task<void> showMaskAndReveal(Weak weak, DisplaySnapshot display, PaletteEdge edge, double depth);
    void throwOnInputRoutingFailure() const;
    bool isStillWinningCandidate(const ReservationCandidate& candidate);
    // Ends the pass on a failed step: silently for a cancellation, else with a recorded failure.
    static Task<bool> endsOnFailure(Weak weak, std::optional<Error> failure, ReservationCandidate candidate);
    // A failed step's error, and the exception it threw, to be thrown on unchanged.
    struct StepResult {
        bool cancelled = false;
        std::optional<Error> error;
        std::exception_ptr thrown;
    };
    static Task<StepResult> attempt(Task<void> step);

    // Recovery waits.
    void scheduleGeometryRecovery(ReservationFailure failure);
    void scheduleCleanupCooldown(ContinuousInstant until);
    // Each wait is the access's, made when the recovery is scheduled and awaited once it runs.
    static Task<void> geometryRecovery(std::weak_ptr<ZelmarVekDockReservationCoordinator> weak, long long generation,
                                       Task<void> wait);
    static Task<void> cleanupCooldown(std::weak_ptr<ZelmarVekDockReservationCoordinator> weak, long long generation,
                                      Task<void> wait);

    // Release.
    static Task<bool> releaseWithCleanupRetry(Weak weak, ReleaseReason reason);
    static Task<ReleaseOutcome> release(Weak weak, ReleaseReason reason);
    static Task<void> restoreOriginalDisplay(Weak weak, Duration timeout);
    void withdrawMask();
    void updateMonitoringAfterRelease();

    void resetEditingSizing();
    void resetGeometryRecovery();
    void setLastError(std::optional<Diagnostic> error);
    void setActive(bool active);

    Executor& mainExecutor_;
    Clock& clock_;
    std::shared_ptr<DockReservationSettings> dock_;
    ZelmarVekDockReservationEnvironment* environment_;
    std::shared_ptr<DockPositionMonitoring> monitor_;
    std::shared_ptr<ZelmarVekDockDisplaySelection> displaySelection_;
    HeldReservationSources sources_;
    Access access_;
    Signal<> changed_;
    Signal<bool> pointerTrackingChanged_;
    Signal<> initialPreparationCompleted_;
    Connection dockSettingsObservation_;
    ObservationHandle paletteInputsObservation_;
    TurnShare::Waits paletteInputsWaits_;
    std::function<void()> stopObservingInputRouting_;
    std::optional<ZelmarVekDockMaskInputRouter::Failure> inputRoutingFailure_;
    bool dockSettingsHadFailure_ = false;
    std::optional<std::string> dockSettingsPendingOrientation_;

    // Lifecycle and the update cycle.
    bool isActive_ = false;
    bool isPreparingInitialPresentation_ = false;
    long long generation_ = 0;
    bool needsUpdate_ = false;
    bool requiresNativeRefresh_ = false;
    bool hasCleanupRecoveryEvent_ = false;
    std::optional<TaskHandle<void>> pendingUpdate_;
    std::optional<TaskHandle<void>> initialPreparationDeadline_;
    std::optional<TaskHandle<bool>> stoppingTask_;
    bool stoppingForTermination_ = false;
    int passCount_ = 0;

    // The request and its failures.
    ReservationCandidateChoice candidateChoice_;
    std::optional<ReservationCandidate> request_;
    ReservationRetryGates retryGates_;
    std::optional<Diagnostic> lastError_;
    std::optional<OriginalPlacement> originalPlacement_;

    // The mask.
    bool hasMask_ = false;
    std::optional<MaskRequest> maskPlacement_;
    std::optional<Uuid> maskUpdateID_;
    bool maskCoverageIsCommitted_ = false;

    // Release.
    std::optional<ReleaseReason> pendingReleaseReason_;
    bool cleanupRetryWasAttempted_ = false;
    std::optional<ContinuousInstant> cleanupRetryNotBefore_;
    std::optional<TaskHandle<void>> cleanupCooldownTask_;

    // Screenshot timing.
    std::optional<TaskHandle<void>> screenshotTimingTask_;
    bool screenshotTimingFailed_ = false;
    std::optional<Uuid> failedScreenshotTimingRevision_;
    bool dockSettingsScreenshotBusy_ = false;

    // Palette size editing.
    std::optional<SizingContext> sizingContextForDeferral_;
    std::optional<std::vector<SizingDemand>> latestEditingSizingDemand_;
    bool wasLiveSizing_ = false;
    std::optional<TaskHandle<void>> editingSizeSettleTask_;
    long long editingSizeSettleRevision_ = 0;

    // Geometry recovery.
    std::optional<TaskHandle<void>> geometryRecoveryTask_;
    std::optional<ReservationFailure> geometryRecoveryFailure_;
    bool geometryRecoveryExpired_ = false;
    bool orientationCorrectionAttempted_ = false;

    // Tile sizing.
    std::shared_ptr<ReservationSizing> sizing_;
};

} // namespace zelmar
