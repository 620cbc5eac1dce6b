/*
 * Turns the app's settings and the Dock space reservation into overrides of Dock preferences, and
 * gives the original values back at quit. An entry opens a bracket, applies its overrides through
 * overrides_, persists the records and then restarts the Dock for changes still pending in
 * reloads_. Work that cannot run inside a bracket or during a restart is deferred, and
 * resumeDeferredWork picks it up one job at a time. A live change the Dock did not complete goes
 * through liveRecovery_ and its own restart, after which the latest settings are applied again. At
 * quit the restoration runs once and the termination is finished when no restart is left to wait
 * for.
 */
#include "dock/preferences/controller/zelmar_vek_dock_settings_controller.h"

#include "dock/preferences/overrides/dock_override_table.h"

#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"

#include <algorithm>

namespace zelmar {

const PreferenceOverride& ZelmarVekDockSettingsController::overrideForKey(const std::string& key) {
    return dockOverrideForKey(key);
}

// The recovery callback and the minimization owner both need a shared pointer to the controller,
// which exists only after construction, so they are attached here and not in the constructor. The
// callback holds the controller weakly: access_ belongs to the controller, and a strong pointer
// would keep it alive through its own member.
std::shared_ptr<ZelmarVekDockSettingsController>
ZelmarVekDockSettingsController::create(std::shared_ptr<DefaultsBackend> defaults, Access access,
                                        DockReloadScheduler reloadScheduler,
                                        DockMinimizationOwnership minimizationOwnership) {
    std::shared_ptr<ZelmarVekDockSettingsController> controller(new ZelmarVekDockSettingsController(
        std::move(defaults), std::move(access), std::move(reloadScheduler), std::move(minimizationOwnership)));
    controller->access_.requestLiveRecovery =
        [weak = std::weak_ptr(controller)](const std::string& key,
                                           const LiveUpdateRecovery& recovery) -> Expected<void, Error> {
        const std::shared_ptr<ZelmarVekDockSettingsController> self = weak.lock();
        if (!self) {
            return unexpected(dockCompletionUnavailableError(key));
        }
        return self->registerLiveRecovery(key, recovery);
    };
    controller->minimization_.attach(std::shared_ptr<DockMinimizationTakeover::Owner>(
        controller, static_cast<DockMinimizationTakeover::Owner*>(controller.get())));
    return controller;
}

// overrides_ and entries_ keep pointers and references to sibling members, so the controller has
// to stay at one address. Because overrides_ points at access_ and has no copy, it also sees the
// recovery callback that create sets later. Without an acquire function, the ownership falls back
// to one that is granted each time and releases nothing.
ZelmarVekDockSettingsController::ZelmarVekDockSettingsController(std::shared_ptr<DefaultsBackend> defaults,
                                                                 Access access, DockReloadScheduler reloadScheduler,
                                                                 DockMinimizationOwnership ownership)
    : access_(std::move(access)), reloadScheduler_(reloadScheduler), records_(defaults), reloads_(reloadScheduler),
      termination_(reloadScheduler),
      overrides_(DockOverrideApplication::Context{
          &access_, &records_, &reloads_,
          [this] { return termination_.preparationStarted() && resetNonGUIMatchingOriginalValues; },
          [this](const std::string& recoveryKey) { return records_.wasDiscarded(recoveryKey); },
          [this] { appliedDelay_.reset(); }}),
      entries_({access_, overrides_, records_, termination_, reservationFailure_, latestSettings_, changed_}, *this,
               std::move(reloadScheduler)),
      minimization_(DockMinimizationPersistence::live(std::move(defaults)),
                    ownership.acquire ? std::move(ownership)
                                      : DockMinimizationOwnership{[] { return Expected<bool, Error>(true); }, [] {}}) {}

// Only timers, observation and a running restart are stopped here. Original values are not given
// back, so prepareForTermination or completeTermination has to run before the controller goes.
ZelmarVekDockSettingsController::~ZelmarVekDockSettingsController() {
    stopMinimizationPreferenceObservation();
    reloads_.cancelScheduled();
    if (dockRestart_) {
        dockRestart_->cancel();
    }
}

// Created on the first request, so dockRestart_ may still be null; code that only wants to cancel
// tests the pointer and does not call this.
ZelmarVekDockRestart& ZelmarVekDockSettingsController::dockRestart() {
    if (!dockRestart_) {
        dockRestart_ = std::make_shared<ZelmarVekDockRestart>(access_, reloadScheduler_);
    }
    return *dockRestart_;
}

// Keeps the first failure since the last reset, and later ones are only logged. A reservation
// failure is kept separately because the reservation entries answer with it.
void ZelmarVekDockSettingsController::recordFailure(const std::string& operation, const Error& error,
                                                    bool servesReservation) {
    Loggers::dock.error("Failed %{public}s: %{public}@", operation, error);
    if (servesReservation && !reservationFailure_) {
        reservationFailure_ = error;
    }
    if (!lastErrorDescription_) {
        lastErrorDescription_ = error.localizedDescription();
    }
}

// Runs one step and lets the caller go on with the next, whatever the result. A pending live
// recovery is still returned, so a caller testing the result sees an error while
// lastErrorDescription_ stays unset.
std::optional<Error> ZelmarVekDockSettingsController::runStep(const std::string& operation, bool servesReservation,
                                                              const std::function<Expected<void, Error>()>& step) {
    if (Expected<void, Error> done = step(); !done) {
        // A requested recovery is work still outstanding, not a failure.
        if (!isLiveRecoveryPending(done.error())) {
            recordFailure(operation, done.error(), servesReservation);
        }
        return done.error();
    }
    return std::nullopt;
}

// Only the outermost bracket resumes deferred work; with updateDepth_ at 2, the inner end brings
// it to 1 and does nothing more. While a live recovery is resuming, both calls are left to
// completeLiveRecovery, which makes them at its own end.
void ZelmarVekDockSettingsController::endBracket() {
    --updateDepth_;
    if (updateDepth_ == 0 && !liveRecovery_.isResuming()) {
        resumeDeferredWork();
        finishTerminationIfPossible();
    }
}

// Returns only the failure of "autohide". A reservation failure is kept in reservationFailure_,
// and a failed delay or record step shows up in lastErrorDescription_ alone.
Expected<void, Error> ZelmarVekDockSettingsController::applySettings(const GlobalSettings& settings) {
    if (termination_.isTerminating()) {
        return unexpected(Error::cancelled());
    }
    beginBracket();
    // Stored before any step runs, so reapplyLatestSettings repeats these settings even if a step
    // below fails.
    latestSettings_ = settings;
    lastErrorDescription_.reset();
    reservationFailure_.reset();
    synchronizePendingFallbackWrites();
    const bool hidingChanged = settings.hideMacOSDock != hideWasRequested_;
    hideWasRequested_ = settings.hideMacOSDock;
    // Read before the steps, since applying overrides or registering a live recovery can reset
    // appliedDelay_.
    const std::optional<double> delayBefore = appliedDelay_;
    const std::optional<Error> hidingFailure = applyHidingOverrides(settings.hideMacOSDock);
    applyReservationOverrides();
    runStep("updating macOS Dock auto-hide delay", false, [&] { return applyAutoHideDelayOverride(settings); });
    runStep("persisting Zelmar Vek's macOS Dock recovery records", false, [&] { return records_.synchronize(); });
    // A change of hiding, or a delay that is absent before or after, restarts the Dock at once. A
    // delay going from 0.2 to 0.5 only schedules a reload. With 0.2 on both sides, pending changes
    // restart the Dock now unless a scheduled reload will do it. Nothing pending means no restart
    // in any of these cases.
    if (hidingChanged || !delayBefore || !appliedDelay_) {
        reloads_.cancelScheduled();
        // A nested entry leaves the restart to the end of the outermost one.
        if (updateDepth_ == 1) {
            restartDockForPendingReloads();
        }
    } else if (*delayBefore != *appliedDelay_) {
        scheduleReload();
    } else if (!reloads_.pendingReloadID() && updateDepth_ == 1) {
        restartDockForPendingReloads();
    }
    endBracket();
    changed_.emit();
    if (hidingFailure) {
        return unexpected(*hidingFailure);
    }
    return {};
}

// Answers success without doing anything while a restart or recovery is under way, because its
// completion takes care of the outstanding work. The kept recovery failure must be cleared first,
// or checkFailure could stop the restart again.
Expected<void, Error> ZelmarVekDockSettingsController::retryDockSettingsChanges(const GlobalSettings& settings) {
    if (termination_.isTerminating() || isDockRestarting() || liveRecovery_.isPending()) {
        return {};
    }
    liveRecovery_.clearFailure();
    // Whatever the failed attempt left in force is checked against the Dock again, not assumed.
    for (const PreferenceOverride& override : managedDockOverrides()) {
        overrides_.forget(override.key);
    }
    return applySettings(settings);
}

bool ZelmarVekDockSettingsController::holdsOverrides() const {
    const std::vector<PreferenceOverride>& overrides = managedDockOverrides();
    return std::any_of(overrides.begin(), overrides.end(),
                       [&](const PreferenceOverride& override) { return overrides_.isApplied(override.key); });
}

Expected<void, Error> ZelmarVekDockSettingsController::reapplyLatestSettings() {
    if (!latestSettings_) {
        return {};
    }
    return applySettings(*latestSettings_);
}

// Only a failure of "autohide" is returned; one of the other hiding keys is recorded by runStep
// and the loop goes on. The plan is told when the app is terminating, so a quit is planned
// differently from a normal pass.
std::optional<Error> ZelmarVekDockSettingsController::applyHidingOverrides(bool hide) {
    const DockConcealment::HidingPlan plan = concealment().plan(hide, !termination_.isTerminating());
    std::optional<Error> answer;
    for (const std::string& key : dockHidingKeys()) {
        PreferenceOverride override = overrideForKey(key);
        const bool applied = key == "autohide" ? plan.autoHideApplied : plan.noBouncingApplied;
        if (key == "autohide") {
            override.value = PlistValue(plan.autoHideValue);
        }
        const std::optional<Error> failure = runStep("updating macOS Dock preference " + key, key == "autohide",
                                                     [&] { return overrides_.apply(override, applied); });
        if (failure && key == "autohide") {
            answer = failure;
        }
    }
    return answer;
}

void ZelmarVekDockSettingsController::applyReservationOverrides() {
    const std::optional<DockReservation> reservation = concealment().reservation();
    if (!reservation) {
        concealment().setPendingOrientation(std::nullopt);
    }
    // Has to come before the loop: an orientation still pending from a replaced Dock would match
    // the reservation, be skipped, and never be issued to the new one.
    entries_.forgetOrientationOfEndedDock();
    for (const std::string& key : dockReservationKeys()) {
        if (reservation && key == "orientation" && concealment().pendingOrientation() == reservation->orientation) {
            // The Dock has not confirmed this orientation yet; the confirmation finishes it.
            continue;
        }
        PreferenceOverride override = overrideForKey(key);
        if (reservation && key == "orientation") {
            override.value = PlistValue(reservation->orientation);
        } else if (reservation && key == "tilesize") {
            override.value = PlistValue(reservation->tileSize);
        }
        runStep("updating reservation Dock preference " + key, true, [&]() -> Expected<void, Error> {
            // Without a reservation, each key is applied as not wanted, which removes the
            // override. An orientation the Dock is still turning to counts as success and is
            // noted. If "left" is pending and the reservation stays "left", the next pass skips
            // the key; if it changes to "right", the comparison fails and the key is applied
            // again.
            Expected<void, Error> applied = overrides_.apply(override, reservation.has_value());
            if (!applied && reservation && key == "orientation" &&
                isDockLiveFailure(applied.error(), DockLiveFailure::orientationPending)) {
                entries_.noteOrientationPending(reservation->orientation);
                return {};
            }
            return applied;
        });
    }
}

Expected<void, Error> ZelmarVekDockSettingsController::applyAutoHideDelayOverride(const GlobalSettings& settings) {
    const bool wanted = concealment().plan(settings.hideMacOSDock, !termination_.isTerminating()).delayAllowed &&
                        settings.overrideMacOSDockAutoHideDelay;
    const std::optional<double> delay =
        wanted ? std::optional(GlobalSettings::normalizedMacOSDockAutoHideDelay(settings.macOSDockAutoHideDelay))
               : std::nullopt;
    PreferenceOverride override = overrideForKey("autohide-delay");
    override.value = delay ? std::optional(PlistValue(*delay)) : std::nullopt;
    // appliedDelay_ changes only after the override was applied, so it does not claim a delay that
    // failed. When no delay is wanted the value is empty, and success leaves appliedDelay_ empty
    // too.
    if (Expected<void, Error> applied = overrides_.apply(override, wanted); !applied) {
        return applied;
    }
    appliedDelay_ = delay;
    return {};
}

// The wording of the prefix matters: one that starts with "updating reservation" makes a failure
// count as a reservation failure. A failed key does not keep the others from being removed.
void ZelmarVekDockSettingsController::removeOverrides(const std::vector<std::string>& keys,
                                                      const std::string& operationPrefix) {
    for (const std::string& key : keys) {
        runStep(operationPrefix + key, operationPrefix.starts_with("updating reservation"),
                [&] { return overrides_.apply(overrideForKey(key), false); });
    }
}

// Runs only in the outermost bracket and outside a resuming recovery. A key leaves the pending set
// only after it was read successfully, and while the set is not empty restartDockForPendingReloads
// refuses to restart the Dock.
void ZelmarVekDockSettingsController::synchronizePendingFallbackWrites() {
    if (updateDepth_ != 1 || liveRecovery_.isResuming()) {
        return;
    }
    // A copy: a successful read changes the set.
    const std::set<std::string> keys = reloads_.pendingFallbackWrites();
    for (const std::string& key : keys) {
        runStep("synchronizing pending macOS Dock preference " + key, key == "autohide",
                [&]() -> Expected<void, Error> {
                    const Expected<std::optional<PlistValue>, Error> read = access_.read(key);
                    if (!read) {
                        return unexpected(read.error());
                    }
                    reloads_.removeFallbackWrite(key);
                    return {};
                });
    }
}

// One reload serves all pending keys. With only the timing key pending nothing happens before
// quit, but with the timing key and "autohide" pending the Dock restarts and both are covered. On
// a refusal the entries stay pending, so a later call can try again.
void ZelmarVekDockSettingsController::restartDockForPendingReloads() {
    const std::map<std::string, Uuid>& pending = reloads_.pendingReloads();
    // A pending timing reload alone waits for the screenshot preparation, except at quit, where
    // nothing else would ever make the restored timing take effect.
    const bool onlyTiming =
        std::all_of(pending.begin(), pending.end(), [](const auto& entry) { return entry.first == kDockTimingKey; });
    // A concealment during the screenshot preparation still restarts the Dock: without a live
    // interface a restart is the only way the Dock hides.
    if (pending.empty() || !reloads_.pendingFallbackWrites().empty() || isDockRestarting() ||
        liveRecovery_.isPending() || liveRecovery_.isResuming() || minimization_.reloadDeferred() ||
        (onlyTiming && !termination_.isTerminating())) {
        return;
    }
    runStep("restarting the macOS Dock", false, [&]() -> Expected<void, Error> {
        if (Expected<void, Error> checked = liveRecovery_.checkFailure(access_); !checked) {
            return checked;
        }
        // Taken before the reload, so it covers only changes that were already pending when the
        // Dock was told to restart. If the reload fails, the snapshot is not completed and the
        // changes remain pending.
        const DockReloadSnapshot snapshot = reloads_.snapshot();
        if (Expected<void, Error> reloaded = access_.reload(); !reloaded) {
            return reloaded;
        }
        // A step of its own, so a failure to update the records is reported as such and not as a
        // failed restart.
        runStep("completing macOS Dock preference restoration", false, [&] { return completeRestoration(snapshot); });
        return {};
    });
}

// Clears the pending mark in the saved record of each key the restart has covered, then persists
// the records. Keys without a saved record are passed over.
Expected<void, Error> ZelmarVekDockSettingsController::completeRestoration(const DockReloadSnapshot& snapshot) {
    for (const std::string& key : reloads_.complete(snapshot)) {
        const PreferenceOverride& override = overrideForKey(key);
        if (std::optional<SavedPreference> record = records_.savedPreference(override)) {
            record->reloadPending = false;
            records_.store(*record, override);
        }
    }
    return records_.synchronize();
}

// The callback holds the controller weakly and acts only if takeScheduled accepts its id, so a
// timer that was superseded or cancelled but still fires does not restart the Dock.
void ZelmarVekDockSettingsController::scheduleReload() {
    reloads_.schedule([weak = weak_from_this()](const Uuid& id) {
        const std::shared_ptr<ZelmarVekDockSettingsController> self = weak.lock();
        if (self && self->reloads_.takeScheduled(id)) {
            self->restartDockForPendingReloads();
        }
    });
}

// Starts at most one kind of work per call: live recovery first, then a deferred minimization
// reload, then the plain pending reloads. Completing a recovery calls this again, which gives the
// next job its turn.
void ZelmarVekDockSettingsController::resumeDeferredWork() {
    if (updateDepth_ != 0 || liveRecovery_.isResuming() || isDockRestarting()) {
        return;
    }
    if (const std::optional<DockProcessIdentity> identity = liveRecovery_.firstPendingIdentity()) {
        liveRecovery_.beginRestart(*identity);
        // The restart makes every stored write effective as well.
        reloads_.cancelScheduled();
        const auto snapshot = std::make_shared<DockReloadSnapshot>();
        // An error or an answer of true is completed right here. An answer of false means the
        // restart is still running, and the callback completes it later. The snapshot is shared
        // because that callback can run after this function has returned.
        const Expected<bool, Error> requested = restartForLiveRecovery(identity, snapshot);
        if (!requested) {
            completeLiveRecovery(requested.error(), {});
        } else if (*requested) {
            completeLiveRecovery(std::nullopt, *snapshot);
        }
        return;
    }
    if (minimization_.reloadDeferred()) {
        minimization_.resumeDeferredReload();
    } else if (!reloads_.pendingReloadID()) {
        restartDockForPendingReloads();
    }
}

// Reached through access_.requestLiveRecovery when a live change did not complete. Once the
// recovery is entered, the key is forgotten as applied so that the next pass issues it again.
// Resetting appliedDelay_ makes that pass take the immediate restart path and not the scheduled
// one.
Expected<void, Error> ZelmarVekDockSettingsController::registerLiveRecovery(const std::string& key,
                                                                            const LiveUpdateRecovery& recovery) {
    const bool quittingWithoutWait = termination_.isTerminating() && !termination_.allowsWait();
    if (Expected<void, Error> entered = liveRecovery_.enter(key, recovery, access_, quittingWithoutWait); !entered) {
        return entered;
    }
    overrides_.forget(key);
    if (key == "autohide-delay") {
        appliedDelay_.reset();
    }
    return {};
}

Expected<bool, Error>
ZelmarVekDockSettingsController::restartForLiveRecovery(std::optional<DockProcessIdentity> expected,
                                                        std::shared_ptr<DockReloadSnapshot> snapshot) {
    return dockRestart().request(
        expected, [this, snapshot] { *snapshot = reloads_.snapshot(); },
        [weak = weak_from_this(), snapshot](const std::optional<Error>& failure) {
            if (const std::shared_ptr<ZelmarVekDockSettingsController> self = weak.lock()) {
                self->completeLiveRecovery(failure, *snapshot);
            }
        });
}

// Ends a live recovery, whether its restart succeeded, failed or could not be requested. On
// success the covered reloads are acknowledged and the settings, or the originals at quit, are
// applied to the new Dock.
void ZelmarVekDockSettingsController::completeLiveRecovery(const std::optional<Error>& failure,
                                                           const DockReloadSnapshot& snapshot) {
    // Read first, because clearPendingOrientation below would lose the answer that
    // concernsOverrides still needs.
    const bool orientationWasPending = concealment().pendingOrientation().has_value();
    const std::set<std::string> keys = liveRecovery_.beginCompletion(failure);
    if (!failure) {
        if (orientationWasPending) {
            entries_.clearPendingOrientation();
            overrides_.forget("orientation");
        }
        runStep("acknowledging macOS Dock recovery restart", false, [&] { return completeRestoration(snapshot); });
    }
    const std::vector<PreferenceOverride>& managed = managedDockOverrides();
    const bool concernsOverrides =
        orientationWasPending || std::any_of(managed.begin(), managed.end(), [&](const PreferenceOverride& override) {
            return keys.contains(override.key);
        });
    if (concernsOverrides && failure) {
        const std::vector<std::string>& reservationKeys = dockReservationKeys();
        // "autohide" counts here as it does in applyHidingOverrides, where its failure also serves
        // the reservation. A failed recovery of "tilesize" sets both the reservation failure and
        // the description.
        if (keys.contains("autohide") || std::any_of(reservationKeys.begin(), reservationKeys.end(),
                                                     [&](const std::string& key) { return keys.contains(key); })) {
            reservationFailure_ = *failure;
        }
        lastErrorDescription_ = failure->localizedDescription();
        Loggers::dock.error("Could not recover pending macOS Dock preferences: %{public}@", *failure);
    } else if (concernsOverrides) {
        lastErrorDescription_.reset();
        reservationFailure_.reset();
        // applySettings refuses once the app terminates, so the originals are given back here
        // directly, with the same steps the quit uses.
        if (termination_.isTerminating()) {
            // What the live change could not give back is given back on the new Dock.
            applyHidingOverrides(false);
            concealment().setPendingOrientation(std::nullopt);
            removeOverrides(dockReservationKeys(), "updating reservation Dock preference ");
            runStep("restoring macOS Dock delay after replacement", false,
                    [&] { return overrides_.apply(overrideForKey("autohide-delay"), false); });
            runStep("persisting Zelmar Vek's macOS Dock recovery records", false,
                    [&] { return records_.synchronize(); });
        } else if (latestSettings_) {
            (void)applySettings(*latestSettings_);
        }
    }
    if (keys.contains(std::string(kMinimizeToApplicationKey))) {
        minimization_.finishLiveRecovery(failure);
    }
    // Must come before the next call: resumeDeferredWork returns at once while a recovery is
    // resuming, and changes made pending above would get no restart.
    liveRecovery_.endCompletion();
    resumeDeferredWork();
    finishTerminationIfPossible();
    changed_.emit();
}

// The bracket puts updateDepth_ at 1, which synchronizePendingFallbackWrites requires, and its end
// restarts the Dock for whatever the recovery left pending.
void ZelmarVekDockSettingsController::recoverPendingChanges() {
    if (termination_.isTerminating()) {
        return;
    }
    beginBracket();
    synchronizePendingFallbackWrites();
    startMinimizationPreferenceObservation();
    minimizationSession().recoverAtLaunch();
    endBracket();
}

void ZelmarVekDockSettingsController::startMinimizationPreferenceObservation() {
    if (minimizationPreferenceObservationID_ || !access_.observeMinimizationPreferenceChanges) {
        return;
    }
    const Uuid id = Uuid::random();
    // Set before observing starts, so a notification delivered during that call is already
    // accepted. One that arrives after the observation was stopped, or belongs to an earlier one,
    // no longer matches the id and is ignored.
    minimizationPreferenceObservationID_ = id;
    cancelMinimizationPreferenceObservation_ =
        access_.observeMinimizationPreferenceChanges([weak = weak_from_this(), id] {
            const std::shared_ptr<ZelmarVekDockSettingsController> self = weak.lock();
            if (self && self->minimizationPreferenceObservationID_ == id) {
                self->refreshDefaultAnimation();
            }
        });
}

void ZelmarVekDockSettingsController::stopMinimizationPreferenceObservation() {
    minimizationPreferenceObservationID_.reset();
    if (std::function<void()> cancel = std::exchange(cancelMinimizationPreferenceObservation_, nullptr)) {
        cancel();
    }
}

void ZelmarVekDockSettingsController::refreshDefaultAnimation() {
    minimizationSession().refreshDefaultAnimation();
}

// When the request answers true, the restoration is completed before returning; otherwise the
// callback does it after a successful restart. If the controller is gone by then, ended is not
// called.
Expected<bool, Error>
ZelmarVekDockSettingsController::restartDockForMinimization(std::function<void(std::optional<Error>)> ended) {
    auto snapshot = std::make_shared<DockReloadSnapshot>();
    const Expected<bool, Error> requested = dockRestart().request(
        std::nullopt, [this, snapshot] { *snapshot = reloads_.snapshot(); },
        [weak = weak_from_this(), snapshot, ended = std::move(ended)](const std::optional<Error>& failure) {
            const std::shared_ptr<ZelmarVekDockSettingsController> self = weak.lock();
            if (!self) {
                return;
            }
            if (!failure) {
                self->runStep("completing macOS Dock preference restoration", false,
                              [&] { return self->completeRestoration(*snapshot); });
            }
            // The minimization learns the outcome first, since restartAttemptEnded may answer a
            // waiting quit.
            ended(failure);
            self->restartAttemptEnded();
        });
    if (requested && *requested) {
        runStep("completing macOS Dock preference restoration", false, [&] { return completeRestoration(*snapshot); });
    }
    return requested;
}

void ZelmarVekDockSettingsController::minimizationStateDidChange() {
    minimizationReadinessChanged_.emit();
    changed_.emit();
}

// True means the quit may go on now and the completion passed in is not used. False means a
// restart is running and the completion is called when it ends or the wait bound expires. A second
// call does not restore again.
bool ZelmarVekDockSettingsController::prepareForTermination(std::function<void()> completion) {
    termination_.notePreparationStarted();
    if (termination_.isFinished()) {
        return true;
    }
    // Set before the restoration, because registerLiveRecovery reads it to decide whether a
    // recovery may still be waited for.
    termination_.setAllowsWait(true);
    if (!termination_.isTerminating()) {
        restoreForTermination();
    }
    if (!isDockRestarting()) {
        termination_.finish();
        return true;
    }
    termination_.wait(std::move(completion));
    return false;
}

// Drops what was asked of the Dock and gives the original values back. It may run twice, from the
// preparation and again from the final pass if something was left over.
void ZelmarVekDockSettingsController::restoreForTermination() {
    beginBracket();
    // Noted before any override is removed, so the hiding plan below is made for a quit and
    // applySettings refuses new changes.
    termination_.noteTerminating();
    concealment().clear();
    entries_.capture().cancelRetry();
    stopMinimizationPreferenceObservation();
    lastErrorDescription_.reset();
    reservationFailure_.reset();
    hideWasRequested_ = false;
    reloads_.cancelScheduled();
    synchronizePendingFallbackWrites();
    applyHidingOverrides(false);
    removeOverrides(dockReservationKeys(), "updating reservation Dock preference ");
    runStep("restoring screenshot Dock animation", false,
            [&] { return overrides_.apply(overrideForKey(std::string(kDockTimingKey)), false); });
    runStep("removing Zelmar Vek's macOS Dock auto-hide delay", false, [&]() -> Expected<void, Error> {
        if (Expected<void, Error> removed = overrides_.apply(overrideForKey("autohide-delay"), false); !removed) {
            return removed;
        }
        appliedDelay_.reset();
        return {};
    });
    // Persisted before the restart at the end, so the records already reflect the restored values
    // if the process ends during it.
    runStep("persisting Zelmar Vek's macOS Dock recovery records", false, [&] { return records_.synchronize(); });
    minimizationSession().setTerminating();
    minimizationSession().setRequested(false);
    restartDockForPendingReloads();
    endBracket();
}

// Called wherever the last obstacle may have gone: at the end of a bracket, a recovery or a
// restart. After the final pass has cleared allowsWait it does nothing, as that pass finishes the
// termination itself.
void ZelmarVekDockSettingsController::finishTerminationIfPossible() {
    if (!termination_.isTerminating() || !termination_.allowsWait() || updateDepth_ != 0 || isDockRestarting() ||
        liveRecovery_.isPending()) {
        return;
    }
    termination_.finish();
}

// The final pass, which can no longer wait. It restores again only if the quit was not finished,
// an error is kept, or records still need to be persisted.
void ZelmarVekDockSettingsController::completeTermination() {
    termination_.notePreparationStarted();
    termination_.setAllowsWait(false);
    if (!termination_.isFinished() || lastErrorDescription_ || minimization_.lastErrorDescription() ||
        records_.needsRecordSynchronization()) {
        restoreForTermination();
    }
    // A restart still in progress would make restartDockForPendingReloads return without doing
    // anything, so it is cancelled first. The deferred minimization reload may start another one,
    // hence the second cancel.
    if (dockRestart_) {
        dockRestart_->cancel();
    }
    if (minimization_.reloadDeferred()) {
        minimization_.resumeDeferredReload();
        if (dockRestart_) {
            dockRestart_->cancel();
        }
    } else {
        restartDockForPendingReloads();
    }
    // Dropped before finish, which would otherwise call it.
    termination_.dropCompletion();
    termination_.finish();
}

std::optional<Uuid> ZelmarVekDockSettingsController::pendingAutoHideTimingReloadID() const {
    const auto pending = reloads_.pendingReloads().find(std::string(kDockTimingKey));
    return pending == reloads_.pendingReloads().end() ? std::nullopt : std::optional(pending->second);
}

Task<void>
ZelmarVekDockSettingsController::applyPendingReloadsUnderCoverage(std::function<Expected<void, Error>()> verify) {
    // Requires a controller owned by a shared pointer, as create returns it. The owner pointer
    // shares that ownership while pointing at the base the loop works with.
    const std::shared_ptr<ZelmarVekDockSettingsController> self = shared_from_this();
    // The completion holds the controller weakly, as the owner of its loop.
    const std::shared_ptr<DockPendingReloadCompletion::Owner> owner(
        self, static_cast<DockPendingReloadCompletion::Owner*>(this));
    return DockPendingReloadCompletion::run(owner, std::move(verify));
}

// The restart object stays after its work is done, so it is handed out only while a restart is
// running.
std::shared_ptr<ZelmarVekDockRestart> ZelmarVekDockSettingsController::restartInProgress() const {
    return isDockRestarting() ? dockRestart_ : nullptr;
}

void ZelmarVekDockSettingsController::pendingReloadCompletionEnded() {
    changed_.emit();
    resumeDeferredWork();
}

// The snapshot is filled through a reference, so the caller's object must stay alive until the
// request has taken it. Completing the restoration with it is left to the caller; the callback
// only ends the attempt.
Expected<bool, Error> ZelmarVekDockSettingsController::restartForPendingReloads(DockReloadSnapshot& snapshot) {
    return dockRestart().request(
        std::nullopt, [this, &snapshot] { snapshot = reloads_.snapshot(); },
        [weak = weak_from_this()](const std::optional<Error>&) {
            if (const std::shared_ptr<ZelmarVekDockSettingsController> self = weak.lock()) {
                self->restartAttemptEnded();
            }
        });
}

void ZelmarVekDockSettingsController::restartAttemptEnded() {
    // A quit that came while this restart ran waits for exactly this moment; what the restoration
    // wrote meanwhile still needs a restart of its own.
    if (termination_.isTerminating()) {
        restartDockForPendingReloads();
    }
    // Comes after the restart above, since finishing first would answer the quit before the last
    // changes were sent to the Dock.
    finishTerminationIfPossible();
    changed_.emit();
}

} // namespace zelmar
