#include "dock/preferences/minimize/zelmar_vek_dock_minimization_session.h"

#include "foundation/logging/loggers.h"

namespace zelmar {

namespace {

constexpr std::string_view kMinimizeToApplication = "minimize-to-application";

// Restoration writes the effect first and the speed last, so a half-finished restoration never
// leaves the user's effect with the takeover's speed.
constexpr std::string_view kRestorationOrder[] = {"mineffect", "minimize-to-application", "genie-speed"};

// Numbers compare by value here: the user's own integer 0 is a "genie-speed" of 0 as well.
bool showsTakeoverValue(std::string_view key, const std::optional<PlistValue>& current) {
    for (const ManagedMinimizationPreference& preference : managedMinimizationPreferences()) {
        if (preference.key == key) {
            return sameDockValue(current, preference.takeoverValue) ||
                   (current && current->kind() == PlistKind::integer && preference.takeoverValue.isReal() &&
                    current->asNumber() == preference.takeoverValue.asNumber());
        }
    }
    return false;
}

} // namespace

ZelmarVekDockMinimizationSession::ZelmarVekDockMinimizationSession(DockSettingsAccess access, Persistence persistence,
                                                                   Ownership ownership, Reload reload)
    : access_(std::move(access)), persistence_(std::move(persistence)), ownership_(std::move(ownership)),
      reload_(std::move(reload)) {}

ZelmarVekDockMinimizationSession::~ZelmarVekDockMinimizationSession() {
    if (ownsLock_ && ownership_.release) {
        ownership_.release();
    }
}

std::optional<DockProcessIdentity> ZelmarVekDockMinimizationSession::currentDockIdentity() const {
    return access_.dockProcessIdentity ? access_.dockProcessIdentity() : std::nullopt;
}

bool ZelmarVekDockMinimizationSession::isTakeoverPending() const {
    if (terminating_ || retryRequired_) {
        return false;
    }
    if (reloadInFlight_ || liveRecoveryPending_) {
        return true;
    }
    return requested_ && !isReady_;
}

void ZelmarVekDockMinimizationSession::setTerminating() {
    terminating_ = true;
    requested_ = false;
}

Expected<void, Error> ZelmarVekDockMinimizationSession::persist(Record record) {
    const PlistValue journal = record.encode();
    if (Expected<void, Error> written = persistence_.write(journal); !written) {
        return written;
    }
    // Checked here as well as in the store, so that no persistence can pass an unread journal.
    const Expected<std::optional<PlistValue>, Error> readBack = persistence_.read();
    if (!readBack) {
        return unexpected(readBack.error());
    }
    if (!*readBack || **readBack != journal) {
        return unexpected(minimizationError(DockMinimizationFailure::persistenceVerification));
    }
    record_ = std::move(record);
    refreshDefaultAnimation();
    return {};
}

void ZelmarVekDockMinimizationSession::reportFailure(const Error& error, const std::string& context) {
    isReady_ = false;
    if (isLiveRecoveryPending(error)) {
        liveRecoveryPending_ = true;
        lastErrorDescription_.reset();
        return;
    }
    retryRequired_ = true;
    lastErrorDescription_ = error.localizedDescription();
    Loggers::dock.error("Failed %{public}s: %{public}@", context, error);
}

Expected<void, Error> ZelmarVekDockMinimizationSession::setPhase(Phase phase, bool reloadPending) {
    if (!record_) {
        return unexpected(minimizationError(DockMinimizationFailure::persistenceVerification));
    }
    Record next = *record_;
    next.phase = phase;
    next.reloadPending = reloadPending;
    next.restorationDockIdentity.reset();
    return persist(std::move(next));
}

Expected<void, Error> ZelmarVekDockMinimizationSession::writePreference(const std::string& key,
                                                                        const std::optional<PlistValue>& value) {
    std::optional<DockProcessIdentity> evidence;
    Expected<void, Error> written = writeAndVerify(key, value, evidence);
    if (written) {
        return written;
    }
    // A live change that failed while the Dock that received it still runs is that Dock's to undo:
    // its identity is the evidence the live recovery restarts it by.
    if (record_ && record_->liveUpdatePending && evidence && currentDockIdentity() == evidence) {
        Record next = *record_;
        next.liveRecovery.dockIdentity = evidence;
        if (Expected<void, Error> saved = persist(std::move(next)); !saved) {
            Loggers::dock.error("Could not persist Dock identity after a failed live minimization update: %{public}@",
                                saved.error());
        }
    }
    return written;
}

Expected<void, Error> ZelmarVekDockMinimizationSession::writeAndVerify(const std::string& key,
                                                                       const std::optional<PlistValue>& value,
                                                                       std::optional<DockProcessIdentity>& evidence) {
    bool appliedLive = false;
    if (access_.liveUpdate) {
        const Expected<bool, Error> live = access_.liveUpdate(
            key, value, [&](const std::optional<PlistValue>&) { return prepareLiveUpdate(key, evidence); });
        if (!live) {
            return unexpected(live.error());
        }
        appliedLive = *live;
        if (appliedLive) {
            if (Expected<void, Error> stored = access_.writeVerified(key, value); !stored) {
                return stored;
            }
        }
    }
    if (!appliedLive) {
        const Expected<std::optional<PlistValue>, Error> current = access_.read(key);
        if (!current) {
            return unexpected(current.error());
        }
        if (!sameDockValue(*current, value)) {
            if (Expected<void, Error> stored = access_.write(key, value); !stored) {
                return stored;
            }
        }
    }
    const Expected<std::optional<PlistValue>, Error> readBack = access_.read(key);
    if (!readBack) {
        return unexpected(readBack.error());
    }
    if (!sameDockValue(*readBack, value)) {
        return unexpected(minimizationError(DockMinimizationFailure::preferenceVerification, key));
    }
    if (key == kMinimizeToApplication && record_ && record_->liveUpdatePending) {
        return setLiveUpdatePending(false);
    }
    return {};
}

Expected<void, Error>
ZelmarVekDockMinimizationSession::prepareLiveUpdate(const std::string& key,
                                                    std::optional<DockProcessIdentity>& evidence) {
    if (key != kMinimizeToApplication) {
        return {};
    }
    evidence = currentDockIdentity();
    return setLiveUpdatePending(true);
}

Expected<void, Error> ZelmarVekDockMinimizationSession::setLiveUpdatePending(bool pending) {
    if (!record_) {
        return unexpected(minimizationError(DockMinimizationFailure::persistenceVerification));
    }
    Record next = *record_;
    next.liveUpdatePending = pending;
    next.liveRecovery = LiveUpdateRecovery{};
    if (pending && access_.bootSessionIdentifier) {
        next.liveRecovery.bootSessionIdentifier = access_.bootSessionIdentifier();
    }
    return persist(std::move(next));
}

Expected<void, Error> ZelmarVekDockMinimizationSession::confirmPendingLiveUpdate() {
    if (!record_ || !record_->liveUpdatePending) {
        return {};
    }
    if (confirmLiveUpdate) {
        Expected<void, Error> confirmed = confirmLiveUpdate(
            std::string(kMinimizeToApplication), record_->liveRecovery,
            [this](const LiveUpdateRecovery& recovery) -> Expected<void, Error> {
                if (!record_) {
                    return unexpected(minimizationError(DockMinimizationFailure::persistenceVerification));
                }
                Record next = *record_;
                next.liveRecovery = recovery;
                return persist(std::move(next));
            });
        if (!confirmed) {
            return confirmed;
        }
    }
    return setLiveUpdatePending(false);
}

Expected<void, Error> ZelmarVekDockMinimizationSession::applyTakeoverValues() {
    for (const ManagedMinimizationPreference& preference : managedMinimizationPreferences()) {
        if (Expected<void, Error> written = writePreference(preference.key, preference.takeoverValue); !written) {
            return written;
        }
    }
    return {};
}

Expected<void, Error> ZelmarVekDockMinimizationSession::requestReload() {
    reloadInFlight_ = true;
    const Expected<bool, Error> reloaded = reload_();
    if (!reloaded) {
        reloadInFlight_ = false;
        return unexpected(reloaded.error());
    }
    if (*reloaded) {
        completeReload();
    }
    return {};
}

Expected<void, Error> ZelmarVekDockMinimizationSession::restore() {
    isReady_ = false;
    if (Expected<void, Error> confirmed = confirmPendingLiveUpdate(); !confirmed) {
        return confirmed;
    }
    if (!record_) {
        return {};
    }
    if (record_->phase == Phase::awaitingRestoration) {
        return requestReload();
    }
    if (Expected<void, Error> started = setPhase(Phase::restoring, true); !started) {
        return started;
    }
    for (const std::string_view key : kRestorationOrder) {
        // A value the user set since the takeover (also between runs, after a crash) is theirs to
        // keep: only the takeover's own value is given back.
        const Expected<std::optional<PlistValue>, Error> current = access_.read(std::string(key));
        if (!current) {
            return unexpected(current.error());
        }
        if (!showsTakeoverValue(key, *current)) {
            continue;
        }
        if (Expected<void, Error> written = writePreference(std::string(key), record_->snapshot.original(key));
            !written) {
            return written;
        }
    }
    Record next = *record_;
    next.phase = Phase::awaitingRestoration;
    next.reloadPending = true;
    next.restorationDockIdentity = currentDockIdentity();
    if (Expected<void, Error> recorded = persist(std::move(next)); !recorded) {
        return recorded;
    }
    return requestReload();
}

Expected<void, Error> ZelmarVekDockMinimizationSession::acquireOwnership() {
    if (ownsLock_) {
        return {};
    }
    const Expected<bool, Error> acquired = ownership_.acquire();
    if (!acquired) {
        return unexpected(acquired.error());
    }
    if (!*acquired) {
        return unexpected(minimizationError(DockMinimizationFailure::ownershipUnavailable));
    }
    ownsLock_ = true;
    return {};
}

void ZelmarVekDockMinimizationSession::rollBack(const std::string& context) {
    if (Expected<void, Error> restored = restore(); !restored) {
        reportFailure(restored.error(), context);
    }
}

Expected<void, Error> ZelmarVekDockMinimizationSession::acquire(bool& waiting) {
    if (Expected<void, Error> owned = acquireOwnership(); !owned) {
        return owned;
    }
    if (record_ && record_->phase != Phase::idle) {
        if (Expected<void, Error> restored = restore(); !restored) {
            return restored;
        }
        if (!record_ || record_->phase != Phase::idle) {
            waiting = true;
            return {};
        }
    }
    const Expected<Snapshot, Error> originals = Snapshot::capture(access_);
    if (!originals) {
        return unexpected(originals.error());
    }
    if (Expected<void, Error> saved =
            persist(Record{Uuid::random(), *originals, Phase::preparing, true, std::nullopt, false, {}});
        !saved) {
        return saved;
    }
    if (Expected<void, Error> phase = setPhase(Phase::applying, true); !phase) {
        return phase;
    }
    if (Expected<void, Error> applied = applyTakeoverValues(); !applied) {
        return applied;
    }
    if (Expected<void, Error> phase = setPhase(Phase::awaitingActivation, true); !phase) {
        return phase;
    }
    return requestReload();
}

bool ZelmarVekDockMinimizationSession::setRequested(bool requested) {
    const bool wasRequested = requested_;
    requested_ = requested && !terminating_;
    if (liveRecoveryPending_) {
        return false;
    }
    if (!wasRequested && requested_) {
        retryRequired_ = false;
        lastErrorDescription_.reset();
    }
    if (requested_) {
        if (retryRequired_) {
            return false;
        }
        if (!recoveryCompleted_) {
            recoverAtLaunch();
            if (!recoveryCompleted_) {
                return false;
            }
        }
        if (isReady_) {
            return true;
        }
        if (reloadInFlight_) {
            return false;
        }
        bool waiting = false;
        if (Expected<void, Error> acquired = acquire(waiting); !acquired) {
            reportFailure(acquired.error(), "acquiring macOS minimization");
            if (!liveRecoveryPending_ && record_ && record_->phase != Phase::idle) {
                rollBack("rolling back macOS minimization");
            }
        } else if (waiting) {
            return false;
        }
        return isReady_;
    }
    isReady_ = false;
    if (!ownsLock_ || !record_ || (record_->phase == Phase::idle && !record_->reloadPending) ||
        (record_->phase == Phase::awaitingRestoration && reloadInFlight_)) {
        return false;
    }
    if (Expected<void, Error> restored = restore(); !restored) {
        reportFailure(restored.error(), "restoring macOS minimization");
    }
    return isReady_;
}

void ZelmarVekDockMinimizationSession::completeReload() {
    reloadInFlight_ = false;
    if (!record_ || !record_->reloadPending) {
        return;
    }
    if (record_->phase == Phase::awaitingRestoration) {
        if (Expected<void, Error> idle = setPhase(Phase::idle, false); !idle) {
            reportFailure(idle.error(), "completing macOS minimization Dock reload");
            return;
        }
        recoveryCompleted_ = true;
        isReady_ = false;
        finishReload();
        return;
    }
    if (record_->phase != Phase::awaitingActivation) {
        return;
    }
    // A takeover that is no longer wanted is given back instead of activated.
    const bool wanted = requested_ && !terminating_;
    const Expected<void, Error> step = wanted ? setPhase(Phase::active, false) : restore();
    if (!step) {
        reportFailure(step.error(), "completing macOS minimization Dock reload");
        rollBack("rolling back unrecorded minimization activation");
        return;
    }
    if (wanted) {
        isReady_ = true;
        finishReload();
    }
}

void ZelmarVekDockMinimizationSession::finishReload() {
    if (!retryRequired_) {
        lastErrorDescription_.reset();
    }
    Loggers::dock.info("Completed macOS Dock minimization reload, interception ready=%{bool,public}d, recovery "
                       "complete=%{bool,public}d",
                       isReady_, recoveryCompleted_);
    if (stateDidChange) {
        stateDidChange();
    }
}

void ZelmarVekDockMinimizationSession::reloadFailed(const Error& error) {
    reloadInFlight_ = false;
    reportFailure(error, "waiting for macOS Dock replacement");
    if (record_ && record_->phase == Phase::awaitingActivation) {
        rollBack("rolling back unacknowledged macOS minimization");
    }
    if (stateDidChange) {
        stateDidChange();
    }
}

bool ZelmarVekDockMinimizationSession::validate() {
    if (!isReady_) {
        return false;
    }
    const Expected<bool, Error> checked = [&]() -> Expected<bool, Error> {
        for (const ManagedMinimizationPreference& preference : managedMinimizationPreferences()) {
            const Expected<std::optional<PlistValue>, Error> current = access_.read(preference.key);
            if (!current) {
                return unexpected(current.error());
            }
            if (!sameDockValue(*current, preference.takeoverValue)) {
                isReady_ = false;
                if (Expected<void, Error> phase = setPhase(Phase::applying, true); !phase) {
                    return unexpected(phase.error());
                }
                if (Expected<void, Error> applied = applyTakeoverValues(); !applied) {
                    return unexpected(applied.error());
                }
                if (Expected<void, Error> phase = setPhase(Phase::awaitingActivation, true); !phase) {
                    return unexpected(phase.error());
                }
                if (Expected<void, Error> reloaded = requestReload(); !reloaded) {
                    return unexpected(reloaded.error());
                }
                return isReady_;
            }
        }
        return true;
    }();
    if (checked) {
        return *checked;
    }
    reportFailure(checked.error(), "validating macOS minimization");
    rollBack("rolling back changed macOS minimization");
    return false;
}

Expected<void, Error> ZelmarVekDockMinimizationSession::loadJournal(std::optional<Record>& record,
                                                                    bool& damaged) const {
    damaged = false;
    if (record) {
        return {};
    }
    const Expected<std::optional<PlistValue>, Error> stored = persistence_.read();
    if (!stored) {
        return unexpected(stored.error());
    }
    if (*stored) {
        record = Record::decode(**stored);
        damaged = !record;
    }
    return {};
}

Expected<bool, Error> ZelmarVekDockMinimizationSession::dockShowsTakeover(const std::optional<Record>& record,
                                                                          bool journalDamaged) const {
    if (record) {
        return record->phase != Phase::idle || record->reloadPending || record->liveUpdatePending;
    }
    // Without a journal no takeover of ours ever changed this Dock, and an idle one was given back;
    // only a journal lost to damage leaves "genie-speed" 0 as the sign of our takeover.
    if (!journalDamaged) {
        return false;
    }
    const Expected<std::optional<PlistValue>, Error> speed = access_.read("genie-speed");
    if (!speed) {
        return unexpected(speed.error());
    }
    return isZeroDockNumber(*speed);
}

Expected<bool, Error> ZelmarVekDockMinimizationSession::completePreviousRestoration() {
    if (!record_ || record_->phase != Phase::awaitingRestoration || !record_->reloadPending ||
        !record_->restorationDockIdentity) {
        return false;
    }
    const std::optional<DockProcessIdentity> current = currentDockIdentity();
    if (!current || *current == *record_->restorationDockIdentity) {
        return false;
    }
    for (const ManagedMinimizationPreference& preference : managedMinimizationPreferences()) {
        const Expected<std::optional<PlistValue>, Error> value = access_.read(preference.key);
        if (!value) {
            return unexpected(value.error());
        }
        if (!sameDockValue(*value, record_->snapshot.original(preference.key))) {
            return false;
        }
    }
    const std::int32_t previousPID = record_->restorationDockIdentity->processIdentifier;
    if (Expected<void, Error> idle = setPhase(Phase::idle, false); !idle) {
        return unexpected(idle.error());
    }
    recoveryCompleted_ = true;
    lastErrorDescription_.reset();
    Loggers::dock.info("Completed previous macOS minimization restoration without another Dock restart, previous "
                       "PID=%{public}d, current PID=%{public}d",
                       previousPID, current->processIdentifier);
    return true;
}

Expected<void, Error> ZelmarVekDockMinimizationSession::recover() {
    if (Expected<void, Error> owned = acquireOwnership(); !owned) {
        return owned;
    }
    bool journalDamaged = false;
    if (Expected<void, Error> loaded = loadJournal(record_, journalDamaged); !loaded) {
        return loaded;
    }
    if (journalDamaged) {
        Loggers::dock.error("Invalid macOS Dock minimization recovery journal");
    }
    if (Expected<void, Error> confirmed = confirmPendingLiveUpdate(); !confirmed) {
        return confirmed;
    }
    const Expected<bool, Error> shows = dockShowsTakeover(record_, journalDamaged);
    if (!shows) {
        return unexpected(shows.error());
    }
    if (!*shows) {
        recoveryCompleted_ = true;
        lastErrorDescription_.reset();
        return {};
    }
    const Expected<bool, Error> completed = completePreviousRestoration();
    if (!completed) {
        return unexpected(completed.error());
    }
    if (*completed) {
        return {};
    }
    if (!record_) {
        // The journal is lost: the system's own values are the best guess at the user's.
        const PlistValue originals = PlistValue::dictionary({
            {"genie-speed", PlistValue::dictionary({{"present", false}})},
            {"mineffect", PlistValue::dictionary({{"present", true}, {"value", "genie"}})},
            {"minimize-to-application", PlistValue::dictionary({{"present", true}, {"value", false}})},
        });
        const std::optional<Snapshot> snapshot = Snapshot::decode(originals);
        if (!snapshot) {
            return unexpected(minimizationError(DockMinimizationFailure::persistenceVerification));
        }
        if (Expected<void, Error> invented =
                persist(Record{Uuid::random(), *snapshot, Phase::restoring, true, std::nullopt, false, {}});
            !invented) {
            return invented;
        }
    }
    return restore();
}

void ZelmarVekDockMinimizationSession::recoverAtLaunch() {
    if (recoveryCompleted_ || terminating_ || reloadInFlight_ || liveRecoveryPending_) {
        return;
    }
    if (Expected<void, Error> recovered = recover(); !recovered) {
        reportFailure(recovered.error(), "recovering macOS minimization at launch");
    }
    refreshDefaultAnimation();
}

void ZelmarVekDockMinimizationSession::retry() {
    if (liveRecoveryPending_) {
        return;
    }
    retryRequired_ = false;
    lastErrorDescription_.reset();
    if (requested_) {
        setRequested(true);
    } else if (recoveryCompleted_) {
        setRequested(false);
    } else {
        recoverAtLaunch();
    }
}

void ZelmarVekDockMinimizationSession::finishLiveRecovery(const std::optional<Error>& error, bool failed) {
    if (!liveRecoveryPending_) {
        return;
    }
    liveRecoveryPending_ = false;
    if (failed) {
        reportFailure(error.value_or(dockCompletionUnavailableError(std::string(kMinimizeToApplication))),
                      "recovering a pending live minimization update");
    } else {
        retryRequired_ = false;
        lastErrorDescription_.reset();
        if (terminating_) {
            setRequested(false);
        } else {
            retry();
        }
    }
    if (stateDidChange) {
        stateDidChange();
    }
}

Expected<MinimizedWindowAnimation, Error> ZelmarVekDockMinimizationSession::resolveDefaultAnimation() const {
    std::optional<Record> record = record_;
    bool journalDamaged = false;
    if (Expected<void, Error> loaded = loadJournal(record, journalDamaged); !loaded) {
        return unexpected(loaded.error());
    }
    if (journalDamaged) {
        Loggers::dock.error("Invalid macOS Dock minimization recovery journal while resolving the default animation");
    }
    const Expected<bool, Error> shows = dockShowsTakeover(record, journalDamaged);
    if (!shows) {
        return unexpected(shows.error());
    }
    std::optional<PlistValue> effect;
    if (record && *shows) {
        // The Dock shows our "genie"; the user's own effect is the saved one.
        effect = record->snapshot.original("mineffect");
    } else {
        const Expected<std::optional<PlistValue>, Error> current = access_.read("mineffect");
        if (!current) {
            return unexpected(current.error());
        }
        effect = *current;
    }
    const std::string* name = effect ? effect->asString() : nullptr;
    return name && *name == "scale" ? MinimizedWindowAnimation::scale : MinimizedWindowAnimation::genie;
}

void ZelmarVekDockMinimizationSession::refreshDefaultAnimation() {
    const Expected<MinimizedWindowAnimation, Error> resolved = resolveDefaultAnimation();
    if (!resolved) {
        Loggers::dock.error("Could not read the user's macOS Dock minimization effect: %{public}@", resolved.error());
    }
    defaultMinimizedWindowAnimation_ = resolved.value_or(MinimizedWindowAnimation::genie);
}

} // namespace zelmar
