#pragma once

// ZelmarVekDockSettingsController: the one writer of the Dock's preference domain. Every change
// is an override whose replaced value is saved first (DockOverrideApplication), and everything it
// changed is given back at quit, or after a crash by the first application of each override in
// the next run and at that run's quit.
//
// - `applySettings` applies the hiding overrides ("autohide", "no-bouncing") and the auto-hide
//   delay of the global settings, persists the records and schedules the Dock restart that makes
//   storage writes effective: at once when hiding changed or the delay came or went, 0.5 s after
//   the last change when only the delay's value changed.
// - Entries run inside a mutation bracket: Dock restarts and the termination completion wait for
//   the end of the outermost one, so an entry nested in another never restarts the Dock itself.
// - Failures are logged as "Failed %{public}s: %{public}@" and the first since `applySettings` is
//   kept in `lastErrorDescription`; one step's failure never stops the next.
// - Quit: `prepareForTermination` gives back "autohide" and "no-bouncing", the reservation keys,
//   "autohide-time-modifier" and "autohide-delay" in that order, then restarts the Dock, and
//   answers whether termination may proceed now; `completeTermination` is the final synchronous
//   pass, which repeats the restoration when it left a failure or unflushed records. From then on
//   `applySettings` refuses with a cancellation error. A quit that waits for a Dock restart is
//   answered when any restart attempt ends, and at the latest after `kTerminationWaitBound`.
// - It is the Dock space reservation's DockReservationSettings: the reservation, its concealment
//   and the screenshot work change the hiding overrides by the rule of DockConcealment, each entry
//   re-applying the latest settings; the reservation's pending reloads are completed behind one
//   shared ZelmarVekDockRestart (`applyPendingReloadsUnderCoverage`).
// - Live changes the Dock cannot confirm are registered for recovery (DockLiveRecovery) and
//   recovered, at the end of the outermost entry, by restarting exactly the Dock run that
//   received them; afterwards the latest settings are applied again to the new Dock (at quit:
//   the restoration is finished instead). No other restart is made while one is pending, and a
//   failed recovery restart holds back every restart of the same Dock run until a retry.
// - An orientation the Dock has not finished turning to is kept as `pendingReservationOrientation`
//   for that Dock run; once another run replaced it, the orientation is issued again.
// - `setScreenshotCaptureActive` (the screenshot coordinator) hides the Dock at once through the
//   live auto-hide call while a capture runs and protection is on, otherwise through the latest
//   settings; a failure is answered, kept and retried once (DockScreenshotCapture).
// - The minimize-effect takeover (DockMinimizationTakeover, its session, journal and ownership
//   lock) is requested through `setMinimizationRequested`, taken up at launch by
//   `recoverPendingChanges` and given back at quit after "autohide-delay". Its pending live change
//   of "minimize-to-application" is settled like the controller's own (`awaitLiveUpdate`, a live
//   recovery whose end the session hears), and its reloads wait for a pending live recovery.
// Its parts: the override table, DockOverrideApplication (one override), DockReloadBookkeeping,
// DockReservationEntries (the reservation's and the screenshot work's entries and state),
// DockLiveRecovery (unconfirmed live changes), DockTermination (the quit's
// state) and DockPendingReloadCompletion (the completion loop).
// Main thread only.

#include "dock/preferences/access/dock_settings_access.h"
#include "dock/preferences/concealment/dock_reservation_entries.h"
#include "dock/preferences/controller/dock_termination.h"
#include "dock/preferences/minimize/dock_minimization_takeover.h"
#include "dock/preferences/overrides/dock_override_application.h"
#include "dock/preferences/overrides/dock_reload_bookkeeping.h"
#include "dock/preferences/records/dock_recovery_records.h"
#include "dock/preferences/recovery/dock_live_recovery.h"
#include "dock/preferences/restart/dock_pending_reload_completion.h"
#include "dock/preferences/restart/zelmar_vek_dock_restart.h"
#include "dock/settings/dock_reservation_settings.h"

#include "model/palettes/cells/minimized_window_animation.h"
#include "model/palettes/global_settings.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zelmar {

class ZelmarVekDockSettingsController final : public DockReservationSettings,
                                              private DockPendingReloadCompletion::Owner,
                                              private DockReservationEntries::Settings,
                                              private DockMinimizationTakeover::Owner,
                                              public std::enable_shared_from_this<ZelmarVekDockSettingsController> {
public:
    using Access = DockSettingsAccess;

    static constexpr Duration kTerminationWaitBound = DockTermination::kWaitBound;

    // Without an ownership lock this run owns the takeover alone.
    static std::shared_ptr<ZelmarVekDockSettingsController>
    create(std::shared_ptr<DefaultsBackend> defaults, Access access, DockReloadScheduler reloadScheduler,
           DockMinimizationOwnership minimizationOwnership = {});
    ~ZelmarVekDockSettingsController();

    ZelmarVekDockSettingsController(const ZelmarVekDockSettingsController&) = delete;
    ZelmarVekDockSettingsController& operator=(const ZelmarVekDockSettingsController&) = delete;

    Expected<void, Error> applySettings(const GlobalSettings& settings);
    // The settings views' retry: applies `settings` again after a failure.
    Expected<void, Error> retryDockSettingsChanges(const GlobalSettings& settings);
    void recoverPendingChanges();
    // Reached through the access record's `requestLiveRecovery`.
    Expected<void, Error> registerLiveRecovery(const std::string& key, const LiveUpdateRecovery& recovery);
    const std::map<std::string, DockProcessIdentity>& pendingLiveRecovery() const { return liveRecovery_.pending(); }
    bool prepareForTermination(std::function<void()> completion);
    void completeTermination();

    bool resetNonGUIMatchingOriginalValues = true;
    bool terminationPreparationStarted() const { return termination_.preparationStarted(); }
    void noteTerminationPreparationStarted() { termination_.notePreparationStarted(); }
    bool isTerminating() const override { return termination_.isTerminating(); }
    bool terminationFinished() const { return termination_.isFinished(); }
    const std::optional<std::string>& lastErrorDescription() const { return lastErrorDescription_; }
    void clearLastErrorDescription() { lastErrorDescription_.reset(); }
    std::optional<Error> reservationFailure() const override { return reservationFailure_; }
    const std::optional<GlobalSettings>& latestSettings() const { return latestSettings_; }
    const std::optional<double>& appliedDelay() const { return appliedDelay_; }
    bool needsRecordSynchronization() const { return records_.needsRecordSynchronization(); }
    const std::map<std::string, Uuid>& pendingReloads() const { return reloads_.pendingReloads(); }
    const std::shared_ptr<DefaultsBackend>& defaults() const { return records_.defaults(); }
    ZelmarVekDockRestart& dockRestart();

    // The Dock's own minimize effect, as the minimized-window animation of a new palette.
    MinimizedWindowAnimation defaultMinimizedWindowAnimation() {
        return minimizationSession().defaultMinimizedWindowAnimation();
    }
    void refreshDefaultAnimation();

    // The minimize interception's requests; each answers whether the takeover is in force.
    bool setMinimizationRequested(bool requested) { return minimization_.setRequested(requested); }
    bool validateMinimization() { return minimization_.validate(); }
    // Also lifts the hold a failed recovery restart left on its Dock run.
    void retryMinimization() {
        liveRecovery_.clearFailure();
        minimization_.retry();
    }
    bool isMinimizationTakeoverPending() const { return minimization_.isTakeoverPending(); }
    ZelmarVekDockMinimizationSession& minimizationSession() { return minimization_.session(); }
    bool minimizationReloadDeferred() const { return minimization_.reloadDeferred(); }
    // Whether the Dock is ready for the minimize interception changed.
    Signal<>& minimizationReadinessChanged() { return minimizationReadinessChanged_; }

    static const PreferenceOverride& overrideForKey(const std::string& key);

    // DockReservationSettings
    std::optional<DockReservation> reservation() const override { return concealment().reservation(); }
    bool reservationIsConcealed() const override { return concealment().reservationIsConcealed; }
    bool screenshotRestartIsConcealed() const override { return concealment().screenshotRestartIsConcealed; }
    std::optional<std::string> pendingReservationOrientation() const override {
        return concealment().pendingOrientation();
    }
    Expected<void, Error> setReservation(std::optional<DockReservation> reservation, bool force) override {
        return entries_.setReservation(std::move(reservation), force);
    }
    Expected<void, Error> setReservationConcealed(bool concealed, bool liftScreenshotRestart) override {
        return entries_.setReservationConcealed(concealed, liftScreenshotRestart);
    }
    Expected<bool, Error> confirmPendingReservationOrientation() override {
        return entries_.confirmPendingReservationOrientation();
    }
    std::optional<double> currentTileSize() override { return entries_.currentTileSize(); }
    bool screenshotCaptureIsActive() const override { return concealment().screenshotCaptureIsActive; }
    bool isPreparingScreenshotDock() const override { return concealment().isPreparingScreenshotDock; }
    void setPreparingScreenshotDock(bool preparing) override { entries_.setPreparingScreenshotDock(preparing); }
    bool isMinimizationTransitioning() const override { return isMinimizationTakeoverPending(); }
    std::optional<Uuid> pendingAutoHideTimingReloadID() const override;
    bool hasPendingReloads() const override { return !reloads_.pendingReloads().empty(); }
    bool isDockRestarting() const override { return dockRestart_ && dockRestart_->isInProgress(); }
    Expected<void, Error> setScreenshotRestartConcealed(bool concealed) override {
        return entries_.setScreenshotRestartConcealed(concealed);
    }
    Expected<void, Error> setScreenshotProtectionEnabled(bool enabled) override {
        return entries_.setScreenshotProtectionEnabled(enabled);
    }
    Expected<void, Error> setScreenshotCaptureActive(bool active) {
        return entries_.setScreenshotCaptureActive(active);
    }
    const std::optional<Error>& screenshotCaptureFailure() const { return entries_.capture().failure(); }
    Task<void> applyPendingReloadsUnderCoverage(std::function<Expected<void, Error>()> verify) override;
    void resumeDeferredWork() override;
    Signal<>& changed() override { return changed_; }
    bool screenshotProtectionEnabled() const { return concealment().screenshotProtectionEnabled; }
    // Whether any override is in force.
    bool holdsOverrides() const;

private:
    ZelmarVekDockSettingsController(std::shared_ptr<DefaultsBackend> defaults, Access access,
                                    DockReloadScheduler reloadScheduler, DockMinimizationOwnership ownership);

    void beginBracket() { ++updateDepth_; }
    void endBracket();
    void recordFailure(const std::string& operation, const Error& error, bool servesReservation);
    // Runs `step` under an operation text; answers its failure after recording it.
    std::optional<Error> runStep(const std::string& operation, bool servesReservation,
                                 const std::function<Expected<void, Error>()>& step);

    std::optional<Error> applyHidingOverrides(bool hide);
    void applyReservationOverrides();
    Expected<void, Error> reapplyLatestSettings() override;
    // DockPendingReloadCompletion::Owner
    std::shared_ptr<ZelmarVekDockRestart> restartInProgress() const override;
    const DockReloadBookkeeping& reloadBookkeeping() const override { return reloads_; }
    bool hasPendingLiveRecovery() const override { return liveRecovery_.isPending(); }
    Expected<bool, Error> restartForPendingReloads(DockReloadSnapshot& snapshot) override;
    Expected<void, Error> completeRestoration(const DockReloadSnapshot& snapshot) override;
    void pendingReloadCompletionEnded() override;
    void restartAttemptEnded();
    Expected<bool, Error> restartForLiveRecovery(std::optional<DockProcessIdentity> expected,
                                                 std::shared_ptr<DockReloadSnapshot> snapshot);
    void completeLiveRecovery(const std::optional<Error>& failure, const DockReloadSnapshot& snapshot);
    DockConcealment& concealment() { return entries_.concealment(); }
    const DockConcealment& concealment() const { return entries_.concealment(); }
    // DockReservationEntries::Settings
    void reapplyHidingOverrides() override { applyHidingOverrides(hideWasRequested_); }
    void beginEntry() override { beginBracket(); }
    void endEntry() override { endBracket(); }
    std::weak_ptr<const void> lifetime() const override { return weak_from_this(); }
    // DockMinimizationTakeover::Owner
    DockMinimizationTakeover& minimizationTakeover() override { return minimization_; }
    const DockSettingsAccess& minimizationAccess() const override { return access_; }
    void cancelScheduledReload() override { reloads_.cancelScheduled(); }
    bool dockWorkOutstanding() const override {
        return concealment().isPreparingScreenshotDock || isDockRestarting() ||
               !reloads_.pendingFallbackWrites().empty() || liveRecovery_.isPending() ||
               liveRecovery_.restartIdentity().has_value();
    }
    Expected<void, Error> checkLiveRecoveryFailure() const override { return liveRecovery_.checkFailure(access_); }
    void failPendingLiveRecovery(const Error& failure) override { completeLiveRecovery(failure, {}); }
    Expected<bool, Error> restartDockForMinimization(std::function<void(std::optional<Error>)> ended) override;
    void beginMinimizationWork() override {
        beginBracket();
        synchronizePendingFallbackWrites();
    }
    void endMinimizationWork() override { endBracket(); }
    void minimizationStateDidChange() override;
    Expected<void, Error> applyAutoHideDelayOverride(const GlobalSettings& settings);
    void removeOverrides(const std::vector<std::string>& keys, const std::string& operationPrefix);
    void synchronizePendingFallbackWrites();
    void restartDockForPendingReloads();
    void scheduleReload();
    void restoreForTermination();
    void finishTerminationIfPossible();
    void startMinimizationPreferenceObservation();
    void stopMinimizationPreferenceObservation();

    Access access_;
    DockReloadScheduler reloadScheduler_;
    DockRecoveryRecords records_;
    DockReloadBookkeeping reloads_;
    DockTermination termination_;
    DockOverrideApplication overrides_;
    std::shared_ptr<ZelmarVekDockRestart> dockRestart_;

    std::optional<std::string> lastErrorDescription_;
    std::optional<Error> reservationFailure_;
    bool hideWasRequested_ = false;
    std::optional<double> appliedDelay_;
    std::optional<GlobalSettings> latestSettings_;
    int updateDepth_ = 0;
    DockLiveRecovery liveRecovery_;
    Signal<> changed_;
    DockReservationEntries entries_;
    Signal<> minimizationReadinessChanged_;
    std::function<void()> cancelMinimizationPreferenceObservation_;
    std::optional<Uuid> minimizationPreferenceObservationID_;
    DockMinimizationTakeover minimization_;
};

} // namespace zelmar
