#include "dock/preferences/controller/zelmar_vek_dock_settings_controller.h"

#include "dock/preferences/overrides/dock_override_table.h"

#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"

#include <algorithm>

namespace zelmar {

const PreferenceOverride& ZelmarVekDockSettingsController::overrideForKey(const std::string& key) {
    return dockOverrideForKey(key);
}

std::shared_ptr<ZelmarVekDockSettingsController>
ZelmarVekDockSettingsController::create(std::shared_ptr<DefaultsBackend> defaults, Access access,
                                        DockReloadScheduler reloadScheduler,
                                        DockMinimizationOwnership minimizationOwnership) {
    std::shared_ptr<ZelmarVekDockSettingsController> controller(new ZelmarVekDockSettingsController(
        std::move(defaults), std::move(access), std::move(reloadScheduler), std::move(minimizationOwnership)));
    controller->minimization_.attach(std::shared_ptr<DockMinimizationTakeover::Owner>(
        controller, static_cast<DockMinimizationTakeover::Owner*>(controller.get())));
    return controller;
}

ZelmarVekDockSettingsController::ZelmarVekDockSettingsController(std::shared_ptr<DefaultsBackend> defaults,
                                                                 Access access, DockReloadScheduler reloadScheduler,
                                                                 DockMinimizationOwnership ownership)
    : access_(std::move(access)), reloadScheduler_(reloadScheduler), records_(defaults), reloads_(reloadScheduler),
      termination_(std::move(reloadScheduler)),
      overrides_(DockOverrideApplication::Context{
          &access_, &records_, &reloads_,
          [this] { return termination_.preparationStarted() && resetNonGUIMatchingOriginalValues; },
          [this](const std::string& recoveryKey) { return records_.wasDiscarded(recoveryKey); },
          [this] { appliedDelay_.reset(); }}),
      minimization_(DockMinimizationPersistence::live(std::move(defaults)),
                    ownership.acquire ? std::move(ownership)
                                      : DockMinimizationOwnership{[] { return Expected<bool, Error>(true); }, [] {}}) {}

ZelmarVekDockSettingsController::~ZelmarVekDockSettingsController() {
    stopMinimizationPreferenceObservation();
    reloads_.cancelScheduled();
    if (dockRestart_) {
        dockRestart_->cancel();
    }
}

ZelmarVekDockRestart& ZelmarVekDockSettingsController::dockRestart() {
    if (!dockRestart_) {
        dockRestart_ = std::make_shared<ZelmarVekDockRestart>(access_, reloadScheduler_);
    }
    return *dockRestart_;
}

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

std::optional<Error> ZelmarVekDockSettingsController::runStep(const std::string& operation, bool servesReservation,
                                                              const std::function<Expected<void, Error>()>& step) {
    if (Expected<void, Error> done = step(); !done) {
        recordFailure(operation, done.error(), servesReservation);
        return done.error();
    }
    return std::nullopt;
}

void ZelmarVekDockSettingsController::endBracket() {
    --updateDepth_;
    if (updateDepth_ == 0) {
        resumeDeferredWork();
        finishTerminationIfPossible();
    }
}

Expected<void, Error> ZelmarVekDockSettingsController::applySettings(const GlobalSettings& settings) {
    if (termination_.isTerminating()) {
        return unexpected(Error::cancelled());
    }
    beginBracket();
    latestSettings_ = settings;
    lastErrorDescription_.reset();
    reservationFailure_.reset();
    synchronizePendingFallbackWrites();
    const bool hidingChanged = settings.hideMacOSDock != hideWasRequested_;
    hideWasRequested_ = settings.hideMacOSDock;
    const std::optional<double> delayBefore = appliedDelay_;
    const std::optional<Error> hidingFailure = applyHidingOverrides(settings.hideMacOSDock);
    applyReservationOverrides();
    runStep("updating macOS Dock auto-hide delay", false, [&] { return applyAutoHideDelayOverride(settings); });
    runStep("persisting Zelmar Vek's macOS Dock recovery records", false, [&] { return records_.synchronize(); });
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

Expected<void, Error> ZelmarVekDockSettingsController::retryDockSettingsChanges(const GlobalSettings& settings) {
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

std::optional<Error> ZelmarVekDockSettingsController::applyHidingOverrides(bool hide) {
    const DockConcealment::HidingPlan plan = concealment_.plan(hide, !termination_.isTerminating());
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
    const std::optional<DockReservation> reservation = concealment_.reservation();
    if (!reservation) {
        concealment_.setPendingOrientation(std::nullopt);
    }
    for (const std::string& key : dockReservationKeys()) {
        if (reservation && key == "orientation" && concealment_.pendingOrientation() == reservation->orientation) {
            // The Dock has not confirmed this orientation yet; the confirmation finishes it.
            continue;
        }
        PreferenceOverride override = overrideForKey(key);
        if (reservation && key == "orientation") {
            override.value = PlistValue(reservation->orientation);
        } else if (reservation && key == "tilesize") {
            override.value = PlistValue(reservation->tileSize);
        }
        runStep("updating reservation Dock preference " + key, true,
                [&] { return overrides_.apply(override, reservation.has_value()); });
    }
}

Expected<void, Error> ZelmarVekDockSettingsController::applyAutoHideDelayOverride(const GlobalSettings& settings) {
    const bool wanted = concealment_.plan(settings.hideMacOSDock, !termination_.isTerminating()).delayAllowed &&
                        settings.overrideMacOSDockAutoHideDelay;
    const std::optional<double> delay =
        wanted ? std::optional(GlobalSettings::normalizedMacOSDockAutoHideDelay(settings.macOSDockAutoHideDelay))
               : std::nullopt;
    PreferenceOverride override = overrideForKey("autohide-delay");
    override.value = delay ? std::optional(PlistValue(*delay)) : std::nullopt;
    if (Expected<void, Error> applied = overrides_.apply(override, wanted); !applied) {
        return applied;
    }
    appliedDelay_ = delay;
    return {};
}

void ZelmarVekDockSettingsController::removeOverrides(const std::vector<std::string>& keys,
                                                      const std::string& operationPrefix) {
    for (const std::string& key : keys) {
        runStep(operationPrefix + key, operationPrefix.starts_with("updating reservation"),
                [&] { return overrides_.apply(overrideForKey(key), false); });
    }
}

void ZelmarVekDockSettingsController::synchronizePendingFallbackWrites() {
    if (updateDepth_ != 1) {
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

void ZelmarVekDockSettingsController::restartDockForPendingReloads() {
    const std::map<std::string, Uuid>& pending = reloads_.pendingReloads();
    // A pending timing reload alone waits for the screenshot preparation, except at quit, where
    // nothing else would ever make the restored timing take effect.
    const bool onlyTiming =
        std::all_of(pending.begin(), pending.end(), [](const auto& entry) { return entry.first == kDockTimingKey; });
    // A concealment during the screenshot preparation still restarts the Dock: without a live
    // interface a restart is the only way the Dock hides.
    if (pending.empty() || !reloads_.pendingFallbackWrites().empty() || isDockRestarting() ||
        minimization_.reloadDeferred() || (onlyTiming && !termination_.isTerminating())) {
        return;
    }
    runStep("restarting the macOS Dock", false, [&]() -> Expected<void, Error> {
        const DockReloadSnapshot snapshot = reloads_.snapshot();
        if (Expected<void, Error> reloaded = access_.reload(); !reloaded) {
            return reloaded;
        }
        runStep("completing macOS Dock preference restoration", false, [&] { return completeRestoration(snapshot); });
        return {};
    });
}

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

void ZelmarVekDockSettingsController::scheduleReload() {
    reloads_.schedule([weak = weak_from_this()](const Uuid& id) {
        const std::shared_ptr<ZelmarVekDockSettingsController> self = weak.lock();
        if (self && self->reloads_.takeScheduled(id)) {
            self->restartDockForPendingReloads();
        }
    });
}

void ZelmarVekDockSettingsController::resumeDeferredWork() {
    if (updateDepth_ != 0 || isDockRestarting()) {
        return;
    }
    if (minimization_.reloadDeferred()) {
        minimization_.resumeDeferredReload();
    } else if (!reloads_.pendingReloadID()) {
        restartDockForPendingReloads();
    }
}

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
            ended(failure);
            self->restartAttemptEnded();
        });
    if (requested && *requested) {
        runStep("completing macOS Dock preference restoration", false, [&] { return completeRestoration(*snapshot); });
    }
    return requested;
}

void ZelmarVekDockSettingsController::minimizationStateDidChange() {
    if (minimizationReadinessDidChange) {
        minimizationReadinessDidChange();
    }
    changed_.emit();
}

bool ZelmarVekDockSettingsController::prepareForTermination(std::function<void()> completion) {
    termination_.notePreparationStarted();
    if (termination_.isFinished()) {
        return true;
    }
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

void ZelmarVekDockSettingsController::restoreForTermination() {
    beginBracket();
    termination_.noteTerminating();
    concealment_.clear();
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
    runStep("persisting Zelmar Vek's macOS Dock recovery records", false, [&] { return records_.synchronize(); });
    minimizationSession().setTerminating();
    minimizationSession().setRequested(false);
    restartDockForPendingReloads();
    endBracket();
}

void ZelmarVekDockSettingsController::finishTerminationIfPossible() {
    if (!termination_.isTerminating() || !termination_.allowsWait() || updateDepth_ != 0 || isDockRestarting()) {
        return;
    }
    termination_.finish();
}

void ZelmarVekDockSettingsController::completeTermination() {
    termination_.notePreparationStarted();
    termination_.setAllowsWait(false);
    if (!termination_.isFinished() || lastErrorDescription_ || minimization_.lastErrorDescription() ||
        records_.needsRecordSynchronization()) {
        restoreForTermination();
    }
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
    termination_.dropCompletion();
    termination_.finish();
}

Expected<void, Error> ZelmarVekDockSettingsController::setReservation(std::optional<DockReservation> reservation,
                                                                      bool force) {
    if (termination_.isTerminating()) {
        return unexpected(Error::cancelled());
    }
    if (!DockConcealment::sameReservation(reservation, concealment_.reservation()) || force) {
        if (force) {
            for (const std::string& key : dockReservationKeys()) {
                overrides_.forget(key);
            }
        }
        if (concealment_.pendingOrientation() &&
            (!reservation || reservation->orientation != *concealment_.pendingOrientation())) {
            concealment_.setPendingOrientation(std::nullopt);
        }
        concealment_.setReservation(std::move(reservation));
        (void)reapplyLatestSettings();
    }
    if (reservationFailure_) {
        return unexpected(*reservationFailure_);
    }
    return {};
}

Expected<void, Error> ZelmarVekDockSettingsController::setReservationConcealed(bool concealed,
                                                                               bool liftScreenshotRestart) {
    if (termination_.isTerminating()) {
        return unexpected(Error::cancelled());
    }
    const bool restartWasConcealed = !concealed && liftScreenshotRestart && concealment_.screenshotRestartIsConcealed;
    // Revealing what is not concealed is a retry only after a failure.
    if (concealed || concealment_.reservationIsConcealed || restartWasConcealed || reservationFailure_) {
        if (restartWasConcealed) {
            concealment_.screenshotRestartIsConcealed = false;
        }
        concealment_.reservationIsConcealed = concealed;
        if (concealed || restartWasConcealed) {
            // The Dock is told again even when the value last applied is the same.
            overrides_.forget("autohide");
        }
        (void)reapplyLatestSettings();
    }
    if (reservationFailure_) {
        return unexpected(*reservationFailure_);
    }
    return {};
}

Expected<bool, Error> ZelmarVekDockSettingsController::confirmPendingReservationOrientation() {
    if (termination_.isTerminating()) {
        return unexpected(Error::cancelled());
    }
    const std::optional<DockReservation> reservation = concealment_.reservation();
    if (!reservation || concealment_.pendingOrientation() != reservation->orientation) {
        return unexpected(dockCompletionUnavailableError("orientation"));
    }
    beginBracket();
    const Expected<bool, Error> confirmed = [&]() -> Expected<bool, Error> {
        if (!access_.confirmsOrientation) {
            return unexpected(dockCompletionUnavailableError("orientation"));
        }
        const Expected<bool, Error> answer = access_.confirmsOrientation(reservation->orientation);
        if (!answer) {
            return answer;
        }
        if (!*answer) {
            return unexpected(dockOrientationPendingError(reservation->orientation));
        }
        if (Expected<void, Error> written = access_.writeVerified("orientation", PlistValue(reservation->orientation));
            !written) {
            return unexpected(written.error());
        }
        reloads_.removeFallbackWrite("orientation");
        concealment_.setPendingOrientation(std::nullopt);
        if (Expected<void, Error> synchronized = records_.synchronize(); !synchronized) {
            return unexpected(synchronized.error());
        }
        return true;
    }();
    endBracket();
    changed_.emit();
    if (!confirmed && isDockLiveFailure(confirmed.error(), DockLiveFailure::orientationPending)) {
        return false;
    }
    if (!confirmed) {
        Loggers::dock.error("Could not confirm pending Dock orientation %{public}s: %{public}@",
                            reservation->orientation, confirmed.error());
    }
    return confirmed;
}

std::optional<double> ZelmarVekDockSettingsController::currentTileSize() {
    const Expected<std::optional<PlistValue>, Error> read = access_.read("tilesize");
    if (!read) {
        Loggers::dock.error("Reading Dock tile size failed: %{public}@", read.error());
        return std::nullopt;
    }
    if (!*read || (*read)->isBoolean()) {
        return std::nullopt;
    }
    return (*read)->asNumber();
}

void ZelmarVekDockSettingsController::setPreparingScreenshotDock(bool preparing) {
    if (concealment_.isPreparingScreenshotDock != preparing) {
        concealment_.isPreparingScreenshotDock = preparing;
        changed_.emit();
    }
}

std::optional<Uuid> ZelmarVekDockSettingsController::pendingAutoHideTimingReloadID() const {
    const auto pending = reloads_.pendingReloads().find(std::string(kDockTimingKey));
    return pending == reloads_.pendingReloads().end() ? std::nullopt : std::optional(pending->second);
}

Expected<void, Error> ZelmarVekDockSettingsController::setScreenshotRestartConcealed(bool concealed) {
    if (!concealed && !concealment_.screenshotRestartIsConcealed) {
        return {};
    }
    concealment_.screenshotRestartIsConcealed = concealed;
    overrides_.forget("autohide");
    return reapplyLatestSettings();
}

Expected<void, Error> ZelmarVekDockSettingsController::setScreenshotProtectionEnabled(bool enabled) {
    if (termination_.isTerminating()) {
        return unexpected(Error::cancelled());
    }
    concealment_.screenshotProtectionEnabled = enabled;
    applyHidingOverrides(hideWasRequested_);
    Expected<void, Error> updated = overrides_.apply(overrideForKey(std::string(kDockTimingKey)), enabled);
    if (updated) {
        updated = records_.synchronize();
    }
    changed_.emit();
    if (!updated) {
        Loggers::dock.error("Updating screenshot Dock animation failed: %{public}@", updated.error());
    }
    return updated;
}

Task<void>
ZelmarVekDockSettingsController::applyPendingReloadsUnderCoverage(std::function<Expected<void, Error>()> verify) {
    const std::shared_ptr<ZelmarVekDockSettingsController> self = shared_from_this();
    // The completion holds the controller weakly, as the owner of its loop.
    const std::shared_ptr<DockPendingReloadCompletion::Owner> owner(
        self, static_cast<DockPendingReloadCompletion::Owner*>(this));
    return DockPendingReloadCompletion::run(owner, std::move(verify));
}

std::shared_ptr<ZelmarVekDockRestart> ZelmarVekDockSettingsController::restartInProgress() const {
    return isDockRestarting() ? dockRestart_ : nullptr;
}

void ZelmarVekDockSettingsController::pendingReloadCompletionEnded() {
    changed_.emit();
    resumeDeferredWork();
}

Expected<bool, Error> ZelmarVekDockSettingsController::restartForPendingReloads(DockReloadSnapshot& snapshot) {
    snapshot = reloads_.snapshot();
    const std::optional<DockProcessIdentity> identity =
        access_.dockProcessIdentity ? access_.dockProcessIdentity() : std::nullopt;
    return dockRestart().request(
        identity, [] {},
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
    finishTerminationIfPossible();
    changed_.emit();
}

} // namespace zelmar
