#include "dock/preferences/controller/zelmar_vek_dock_settings_controller.h"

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
        makeOverride(std::string(kTimingKey), PlistValue(std::int64_t{0}), "savedMacOSDockAutoHideTimeModifier",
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
    if (hidingFailure) {
        return unexpected(*hidingFailure);
    }
    return {};
}

std::optional<Error> ZelmarVekDockSettingsController::applyHidingOverrides(bool hide) {
    std::optional<Error> answer;
    for (const std::string& key : kHidingKeys) {
        const std::optional<Error> failure = runStep("updating macOS Dock preference " + key, key == "autohide",
                                                     [&] { return overrides_.apply(overrideForKey(key), hide); });
        if (failure && key == "autohide") {
            answer = failure;
        }
    }
    return answer;
}

Expected<void, Error> ZelmarVekDockSettingsController::applyAutoHideDelayOverride(const GlobalSettings& settings) {
    const bool wanted = settings.hideMacOSDock && settings.overrideMacOSDockAutoHideDelay;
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
    if (pending.empty() || !reloads_.pendingFallbackWrites().empty() ||
        (dockRestart_ && dockRestart_->isInProgress()) || (onlyTiming && !isTerminating_)) {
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
    if (updateDepth_ != 0 || (dockRestart_ && dockRestart_->isInProgress())) {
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
    return false;
}

void ZelmarVekDockSettingsController::restoreForTermination() {
    beginBracket();
    isTerminating_ = true;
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
    if (!isTerminating_ || !allowsTerminationWait_ || updateDepth_ != 0 ||
        (dockRestart_ && dockRestart_->isInProgress())) {
        return;
    }
    terminationFinished_ = true;
    allowsTerminationWait_ = false;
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

} // namespace zelmar
