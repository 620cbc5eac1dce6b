#include "dock/preferences/controller/zelmar_vek_dock_settings_controller.h"

#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"

#include <algorithm>

namespace zelmar {

namespace {

constexpr std::string_view kTimingKey = "autohide-time-modifier";

PreferenceOverride makeOverride(std::string key, std::optional<PlistValue> value, std::string recoveryKey,
                                CleanupPolicy cleanup, bool reload) {
    return PreferenceOverride{std::move(key), std::move(value), std::move(recoveryKey), cleanup, reload};
}

// Every override the controller may have in force, in the order of restoration at quit. The
// reservation keys carry no value here: only their records are looked up through this table.
const std::vector<PreferenceOverride>& managedOverrides() {
    static const std::vector<PreferenceOverride> overrides{
        makeOverride("autohide", PlistValue(true), "savedMacOSDockAutoHide", CleanupPolicy::restoreOriginal, true),
        makeOverride("no-bouncing", PlistValue(true), "savedMacOSDockNoBouncing", CleanupPolicy::restoreOriginal,
                     false),
        makeOverride("orientation", std::nullopt, "savedMacOSDockReservationOrientation",
                     CleanupPolicy::restoreOriginal, true),
        makeOverride("tilesize", std::nullopt, "savedMacOSDockReservationTileSize", CleanupPolicy::restoreOriginal,
                     true),
        makeOverride("magnification", PlistValue(false), "savedMacOSDockReservationMagnification",
                     CleanupPolicy::restoreOriginal, true),
        makeOverride(std::string(kTimingKey), PlistValue(0.0), "savedMacOSDockAutoHideTimeModifier",
                     CleanupPolicy::restoreOriginal, true),
        makeOverride("autohide-delay", std::nullopt, "lastAppliedMacOSDockAutoHideDelay", CleanupPolicy::resetToDefault,
                     true),
    };
    return overrides;
}

const std::vector<std::string> kHidingKeys{"autohide", "no-bouncing"};
const std::vector<std::string> kReservationKeys{"orientation", "tilesize", "magnification"};

} // namespace

const PreferenceOverride& ZelmarVekDockSettingsController::overrideForKey(const std::string& key) {
    const std::vector<PreferenceOverride>& overrides = managedOverrides();
    return *std::find_if(overrides.begin(), overrides.end(),
                         [&](const PreferenceOverride& override) { return override.key == key; });
}

std::shared_ptr<ZelmarVekDockSettingsController>
ZelmarVekDockSettingsController::create(std::shared_ptr<DefaultsBackend> defaults, Access access,
                                        DockReloadScheduler reloadScheduler) {
    return std::shared_ptr<ZelmarVekDockSettingsController>(
        new ZelmarVekDockSettingsController(std::move(defaults), std::move(access), std::move(reloadScheduler)));
}

ZelmarVekDockSettingsController::ZelmarVekDockSettingsController(std::shared_ptr<DefaultsBackend> defaults,
                                                                 Access access, DockReloadScheduler reloadScheduler)
    : access_(std::move(access)), reloadScheduler_(reloadScheduler), records_(std::move(defaults)),
      reloads_(std::move(reloadScheduler)),
      overrides_(DockOverrideApplication::Context{
          &access_, &records_, &reloads_,
          [this] { return terminationPreparationStarted_ && resetNonGUIMatchingOriginalValues; },
          [this](const std::string& recoveryKey) { return records_.wasDiscarded(recoveryKey); },
          [this] { appliedDelay_.reset(); }}) {}

ZelmarVekDockSettingsController::~ZelmarVekDockSettingsController() {
    stopMinimizationPreferenceObservation();
    if (cancelTerminationBound_) {
        cancelTerminationBound_();
    }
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
    if (isTerminating_) {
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
    for (const PreferenceOverride& override : managedOverrides()) {
        overrides_.forget(override.key);
    }
    return applySettings(settings);
}

bool ZelmarVekDockSettingsController::holdsOverrides() const {
    const std::vector<PreferenceOverride>& overrides = managedOverrides();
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
    const DockConcealment::HidingPlan plan = concealment_.plan(hide, !isTerminating_);
    std::optional<Error> answer;
    for (const std::string& key : kHidingKeys) {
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
    for (const std::string& key : kReservationKeys) {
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
    const bool wanted = concealment_.plan(settings.hideMacOSDock, !isTerminating_).delayAllowed &&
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
        std::all_of(pending.begin(), pending.end(), [](const auto& entry) { return entry.first == kTimingKey; });
    // A concealment during the screenshot preparation still restarts the Dock: without a live
    // interface a restart is the only way the Dock hides.
    if (pending.empty() || !reloads_.pendingFallbackWrites().empty() || isDockRestarting() ||
        (onlyTiming && !isTerminating_)) {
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
    if (!reloads_.pendingReloadID()) {
        restartDockForPendingReloads();
    }
}

void ZelmarVekDockSettingsController::recoverPendingChanges() {
    if (isTerminating_) {
        return;
    }
    beginBracket();
    synchronizePendingFallbackWrites();
    startMinimizationPreferenceObservation();
    refreshDefaultAnimation();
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
    const Expected<std::optional<PlistValue>, Error> effect = access_.read("mineffect");
    const std::string* name = effect && *effect ? (*effect)->asString() : nullptr;
    defaultMinimizedWindowAnimation_ = !name              ? MinimizedWindowAnimation::genie
                                       : *name == "scale" ? MinimizedWindowAnimation::scale
                                       : *name == "suck"  ? MinimizedWindowAnimation::noEffect
                                                          : MinimizedWindowAnimation::genie;
}

bool ZelmarVekDockSettingsController::prepareForTermination(std::function<void()> completion) {
    terminationPreparationStarted_ = true;
    if (terminationFinished_) {
        return true;
    }
    allowsTerminationWait_ = true;
    if (!isTerminating_) {
        restoreForTermination();
    }
    if (!(dockRestart_ && dockRestart_->isInProgress())) {
        terminationFinished_ = true;
        allowsTerminationWait_ = false;
        return true;
    }
    if (!terminationCompletion_) {
        terminationCompletion_ = std::move(completion);
    }
    if (!cancelTerminationBound_) {
        cancelTerminationBound_ = reloadScheduler_(kTerminationWaitBound, [weak = weak_from_this()] {
            const std::shared_ptr<ZelmarVekDockSettingsController> self = weak.lock();
            if (!self || self->terminationFinished_) {
                return;
            }
            Loggers::dock.error("macOS Dock restart did not finish within %{public}d seconds. Quitting without "
                                "waiting for it.",
                                static_cast<int>(kTerminationWaitBound / std::chrono::seconds(1)));
            self->cancelTerminationBound_ = nullptr;
            self->finishTermination();
        });
    }
    return false;
}

void ZelmarVekDockSettingsController::restoreForTermination() {
    beginBracket();
    isTerminating_ = true;
    concealment_.clear();
    stopMinimizationPreferenceObservation();
    lastErrorDescription_.reset();
    reservationFailure_.reset();
    hideWasRequested_ = false;
    reloads_.cancelScheduled();
    synchronizePendingFallbackWrites();
    applyHidingOverrides(false);
    removeOverrides(kReservationKeys, "updating reservation Dock preference ");
    runStep("restoring screenshot Dock animation", false,
            [&] { return overrides_.apply(overrideForKey(std::string(kTimingKey)), false); });
    runStep("removing Zelmar Vek's macOS Dock auto-hide delay", false, [&]() -> Expected<void, Error> {
        if (Expected<void, Error> removed = overrides_.apply(overrideForKey("autohide-delay"), false); !removed) {
            return removed;
        }
        appliedDelay_.reset();
        return {};
    });
    runStep("persisting Zelmar Vek's macOS Dock recovery records", false, [&] { return records_.synchronize(); });
    restartDockForPendingReloads();
    endBracket();
}

void ZelmarVekDockSettingsController::finishTerminationIfPossible() {
    if (!isTerminating_ || !allowsTerminationWait_ || updateDepth_ != 0 || isDockRestarting()) {
        return;
    }
    finishTermination();
}

void ZelmarVekDockSettingsController::finishTermination() {
    terminationFinished_ = true;
    allowsTerminationWait_ = false;
    if (std::function<void()> cancelBound = std::exchange(cancelTerminationBound_, nullptr)) {
        cancelBound();
    }
    if (std::function<void()> completion = std::exchange(terminationCompletion_, nullptr)) {
        completion();
    }
}

void ZelmarVekDockSettingsController::completeTermination() {
    terminationPreparationStarted_ = true;
    allowsTerminationWait_ = false;
    if (!terminationFinished_ || lastErrorDescription_ || records_.needsRecordSynchronization()) {
        restoreForTermination();
    }
    if (dockRestart_) {
        dockRestart_->cancel();
    }
    restartDockForPendingReloads();
    terminationCompletion_ = nullptr;
    terminationFinished_ = true;
}

Expected<void, Error> ZelmarVekDockSettingsController::setReservation(std::optional<DockReservation> reservation,
                                                                      bool force) {
    if (isTerminating_) {
        return unexpected(Error::cancelled());
    }
    if (!DockConcealment::sameReservation(reservation, concealment_.reservation()) || force) {
        if (force) {
            for (const std::string& key : kReservationKeys) {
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
    if (isTerminating_) {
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
    if (isTerminating_) {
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
    const auto pending = reloads_.pendingReloads().find(std::string(kTimingKey));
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
    if (isTerminating_) {
        return unexpected(Error::cancelled());
    }
    concealment_.screenshotProtectionEnabled = enabled;
    applyHidingOverrides(hideWasRequested_);
    Expected<void, Error> updated = overrides_.apply(overrideForKey(std::string(kTimingKey)), enabled);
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
    return completePendingReloads(weak_from_this(), std::move(verify));
}

Task<void> ZelmarVekDockSettingsController::completePendingReloads(std::weak_ptr<ZelmarVekDockSettingsController> weak,
                                                                   std::function<Expected<void, Error>()> verify) {
    std::exception_ptr failure;
    try {
        while (true) {
            std::shared_ptr<ZelmarVekDockSettingsController> self = weak.lock();
            if (!self || self->isTerminating_) {
                throw CancellationError();
            }
            if (self->isDockRestarting()) {
                // Someone else's restart: wait it out, then look at what is left.
                const std::shared_ptr<ZelmarVekDockRestart> restart = self->dockRestart_;
                self.reset();
                try {
                    co_await restart->waitForCompletion();
                } catch (const CancellationError&) {
                    throw CancellationError();
                } catch (const Error& error) {
                    Loggers::dock.error("Shared Dock restart failed before screenshot timing preparation: "
                                        "%{public}@. Reassessing pending writes and recovery restrictions.",
                                        error);
                }
                continue;
            }
            if (self->reloads_.pendingReloads().empty()) {
                break;
            }
            if (!self->reloads_.pendingFallbackWrites().empty()) {
                throw liveRecoveryPendingError();
            }
            if (Expected<void, Error> verified = verify(); !verified) {
                throw verified.error();
            }
            DockReloadSnapshot snapshot;
            const Expected<bool, Error> requested = self->restartForPendingReloads(snapshot);
            if (!requested) {
                throw requested.error();
            }
            if (!*requested) {
                const std::shared_ptr<ZelmarVekDockRestart> restart = self->dockRestart_;
                self.reset();
                co_await restart->waitForCompletion();
                self = weak.lock();
                if (!self) {
                    throw CancellationError();
                }
            }
            if (Expected<void, Error> completed = self->completeRestoration(snapshot); !completed) {
                throw completed.error();
            }
            if (self->reloads_.pendingReloads().empty()) {
                break;
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (const std::shared_ptr<ZelmarVekDockSettingsController> self = weak.lock()) {
        self->changed_.emit();
        self->resumeDeferredWork();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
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
    if (isTerminating_) {
        restartDockForPendingReloads();
    }
    finishTerminationIfPossible();
    changed_.emit();
}

} // namespace zelmar
