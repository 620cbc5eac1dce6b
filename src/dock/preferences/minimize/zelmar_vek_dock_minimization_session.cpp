/*
 * Drives the Dock takeover as a state machine: the writer's record is the durable state, and a few
 * flags hold the rest. A request takes ownership, settles what an earlier run left, saves the
 * user's values, writes the takeover values and asks for a reload; completeReload then moves the
 * record to active or idle. Withdrawal, failure and launch recovery meet in restore, which ends in
 * the same reload step. A reload may finish inside the call that asks for it, so callers read
 * isReady_ afterwards instead of taking success as readiness.
 */
#include "dock/preferences/minimize/zelmar_vek_dock_minimization_session.h"

#include "foundation/logging/loggers.h"

namespace zelmar {

ZelmarVekDockMinimizationSession::ZelmarVekDockMinimizationSession(DockSettingsAccess access, Persistence persistence,
                                                                   Ownership ownership, Reload reload)
    : ownership_(std::move(ownership)), reload_(std::move(reload)), writer_(std::move(access), std::move(persistence)) {
    writer_.recordDidChange = [this] { refreshDefaultAnimation(); };
}

ZelmarVekDockMinimizationSession::~ZelmarVekDockMinimizationSession() {
    // Destruction gives back the lock but not the Dock's values; a record that is not idle stays
    // for launch recovery.
    if (ownsLock_ && ownership_.release) {
        ownership_.release();
    }
}

bool ZelmarVekDockMinimizationSession::isTakeoverPending() const {
    // Checked first: while quitting, or after a failure that needs a retry, nothing counts as
    // pending even if a reload is still in flight.
    if (giveBack_.isTerminating() || retryRequired_) {
        return false;
    }
    if (reloadInFlight_ || liveRecoveryPending_) {
        return true;
    }
    return requested_ && !isReady_;
}

void ZelmarVekDockMinimizationSession::setTerminating() {
    giveBack_.setTerminating();
    // This clears the wish but restores nothing; the values go back when setRequested(false) or
    // the completion of a running reload calls restore.
    requested_ = false;
}

void ZelmarVekDockMinimizationSession::reportFailure(const Error& error, const std::string& context) {
    isReady_ = false;
    // An unconfirmed live change leaves retryRequired_ alone, so the session waits for
    // finishLiveRecovery and no error is shown.
    if (isLiveRecoveryPending(error)) {
        liveRecoveryPending_ = true;
        lastErrorDescription_.reset();
        return;
    }
    retryRequired_ = true;
    lastErrorDescription_ = error.localizedDescription();
    Loggers::dock.error("Failed %{public}s: %{public}@", context, error);
}

Expected<void, Error> ZelmarVekDockMinimizationSession::requestReload() {
    // Set before the call because completeReload, which clears it, may run before this method
    // returns.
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
    // A pending live change has to be settled first, or it could still land on top of the values
    // written below.
    if (Expected<void, Error> confirmed = writer_.confirmPendingLiveUpdate(); !confirmed) {
        return confirmed;
    }
    if (!writer_.record()) {
        return {};
    }
    // In awaitingRestoration the originals are already written, so a repeated restore skips them
    // and asks for the reload alone.
    if (writer_.record()->phase != Phase::awaitingRestoration) {
        if (Expected<void, Error> written = giveBack_.writeOriginals(writer_); !written) {
            return written;
        }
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
    // If this restore fails too, its error takes the place of the one that caused the rollback.
    if (Expected<void, Error> restored = restore(); !restored) {
        reportFailure(restored.error(), context);
    }
}

Expected<void, Error> ZelmarVekDockMinimizationSession::reapply() {
    // The phase is recorded before the values change and again after, so an interruption between
    // the two leaves a record that is not idle. The second phase must be in place before the
    // reload, because completeReload activates a takeover from awaitingActivation alone.
    if (Expected<void, Error> phase = writer_.setPhase(Phase::applying, true); !phase) {
        return phase;
    }
    if (Expected<void, Error> applied = writer_.applyTakeoverValues(); !applied) {
        return applied;
    }
    if (Expected<void, Error> phase = writer_.setPhase(Phase::awaitingActivation, true); !phase) {
        return phase;
    }
    return requestReload();
}

Expected<void, Error> ZelmarVekDockMinimizationSession::acquire(bool& waiting) {
    if (Expected<void, Error> owned = acquireOwnership(); !owned) {
        return owned;
    }
    // A record that is not idle means the Dock may still hold takeover values; capturing now would
    // save those as the user's own.
    if (writer_.record() && writer_.record()->phase != Phase::idle) {
        if (Expected<void, Error> restored = restore(); !restored) {
            return restored;
        }
        if (!writer_.record() || writer_.record()->phase != Phase::idle) {
            // The restoration reload is still running. Its completion reports through
            // stateDidChange but does not resume this acquisition, so the request has to be made
            // again.
            waiting = true;
            return {};
        }
    }
    const Expected<Snapshot, Error> originals = Snapshot::capture(writer_.access());
    if (!originals) {
        return unexpected(originals.error());
    }
    // The originals are saved before reapply touches the Dock, since they could not be read back
    // afterwards.
    if (Expected<void, Error> saved =
            writer_.persist(Record{Uuid::random(), *originals, Phase::preparing, true, std::nullopt, false, {}});
        !saved) {
        return saved;
    }
    return reapply();
}

bool ZelmarVekDockMinimizationSession::setRequested(bool requested) {
    const bool wasRequested = requested_;
    requested_ = requested && !giveBack_.isTerminating();
    // The wish is already noted above; finishLiveRecovery acts on it later through retry.
    if (liveRecoveryPending_) {
        return false;
    }
    // Only a change from unrequested to requested clears an earlier failure; repeating
    // setRequested(true) after one keeps answering false.
    if (!wasRequested && requested_) {
        retryRequired_ = false;
        lastErrorDescription_.reset();
    }
    if (requested_) {
        if (retryRequired_) {
            return false;
        }
        if (!recovery_.completed()) {
            recoverAtLaunch();
            if (!recovery_.completed()) {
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
            // An idle record means no takeover value was written, so there is nothing to roll
            // back.
            if (!liveRecoveryPending_ && writer_.record() && writer_.record()->phase != Phase::idle) {
                rollBack("rolling back macOS minimization");
            }
        } else if (waiting) {
            return false;
        }
        return isReady_;
    }
    isReady_ = false;
    const std::optional<Record>& record = writer_.record();
    // Nothing is given back without the lock or a record, when the record is fully settled, or
    // when a restoration reload is already on its way. A reload for activation does not stop the
    // withdrawal: the originals are written at once and another reload is requested.
    if (!ownsLock_ || !record || (record->phase == Phase::idle && !record->reloadPending) ||
        (record->phase == Phase::awaitingRestoration && reloadInFlight_)) {
        return false;
    }
    if (Expected<void, Error> restored = restore(); !restored) {
        reportFailure(restored.error(), "restoring macOS minimization");
    }
    return isReady_;
}

void ZelmarVekDockMinimizationSession::completeReload() {
    reloadInFlight_ = false;
    const std::optional<Record>& record = writer_.record();
    if (!record || !record->reloadPending) {
        return;
    }
    if (record->phase == Phase::awaitingRestoration) {
        if (Expected<void, Error> idle = writer_.setPhase(Phase::idle, false); !idle) {
            reportFailure(idle.error(), "completing macOS minimization Dock reload");
            return;
        }
        // A finished restoration also settles launch recovery, so the next request may go straight
        // to acquiring.
        recovery_.markCompleted();
        isReady_ = false;
        finishReload();
        return;
    }
    if (record->phase != Phase::awaitingActivation) {
        return;
    }
    // A takeover that is no longer wanted is given back instead of activated.
    const bool wanted = requested_ && !giveBack_.isTerminating();
    const Expected<void, Error> step = wanted ? writer_.setPhase(Phase::active, false) : restore();
    if (!step) {
        reportFailure(step.error(), "completing macOS minimization Dock reload");
        rollBack("rolling back unrecorded minimization activation");
        return;
    }
    // In the unwanted case restore has asked for another reload, and that one's completion calls
    // finishReload.
    if (wanted) {
        isReady_ = true;
        finishReload();
    }
}

void ZelmarVekDockMinimizationSession::finishReload() {
    // After a rollback the reload succeeds while retryRequired_ is still set, so the error that
    // led to it stays visible.
    if (!retryRequired_) {
        lastErrorDescription_.reset();
    }
    Loggers::dock.info("Completed macOS Dock minimization reload, interception ready=%{bool,public}d, recovery "
                       "complete=%{bool,public}d",
                       isReady_, recovery_.completed());
    if (stateDidChange) {
        stateDidChange();
    }
}

void ZelmarVekDockMinimizationSession::reloadFailed(const Error& error) {
    reloadInFlight_ = false;
    reportFailure(error, "waiting for macOS Dock replacement");
    // Values that were to be activated are taken back. In awaitingRestoration the originals are
    // already written, so the record is left for a later retry to reload again.
    if (writer_.record() && writer_.record()->phase == Phase::awaitingActivation) {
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
            const Expected<std::optional<PlistValue>, Error> current = writer_.access().read(preference.key);
            if (!current) {
                return unexpected(current.error());
            }
            if (!sameDockValue(*current, preference.takeoverValue)) {
                // Cleared before reapply because a reload that finishes at once sets it again
                // through completeReload. The answer is therefore true after an immediate reload
                // and false while one is in flight. One differing key is enough to rewrite the
                // takeover values.
                isReady_ = false;
                if (Expected<void, Error> reapplied = reapply(); !reapplied) {
                    return unexpected(reapplied.error());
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

Expected<void, Error> ZelmarVekDockMinimizationSession::recover() {
    if (Expected<void, Error> owned = acquireOwnership(); !owned) {
        return owned;
    }
    const Expected<DockMinimizationLaunchRecovery::Outcome, Error> outcome = recovery_.assess(writer_);
    if (!outcome) {
        return unexpected(outcome.error());
    }
    if (*outcome != DockMinimizationLaunchRecovery::Outcome::giveBack) {
        lastErrorDescription_.reset();
        return {};
    }
    return restore();
}

void ZelmarVekDockMinimizationSession::recoverAtLaunch() {
    if (recovery_.completed() || giveBack_.isTerminating() || reloadInFlight_ || liveRecoveryPending_) {
        return;
    }
    if (Expected<void, Error> recovered = recover(); !recovered) {
        reportFailure(recovered.error(), "recovering macOS minimization at launch");
    }
    // Runs after a failed recovery too, so the default animation does not depend on recovery
    // having succeeded.
    refreshDefaultAnimation();
}

void ZelmarVekDockMinimizationSession::retry() {
    if (liveRecoveryPending_) {
        return;
    }
    retryRequired_ = false;
    lastErrorDescription_.reset();
    // requested_ is already true here, so setRequested would not see a new request and would not
    // clear the failure itself; that is why both fields are reset above.
    if (requested_) {
        setRequested(true);
    } else if (recovery_.completed()) {
        setRequested(false);
    } else {
        recoverAtLaunch();
    }
}

void ZelmarVekDockMinimizationSession::finishLiveRecovery(const std::optional<Error>& error, bool failed) {
    if (!liveRecoveryPending_) {
        return;
    }
    // Cleared before going on, because setRequested and retry return at once while it is set.
    liveRecoveryPending_ = false;
    if (failed) {
        reportFailure(error.value_or(dockCompletionUnavailableError(std::string(kMinimizeToApplicationKey))),
                      "recovering a pending live minimization update");
    } else {
        retryRequired_ = false;
        lastErrorDescription_.reset();
        // While quitting, retry could end in recoverAtLaunch, which does nothing when terminating;
        // asking for withdrawal directly still gives the values back.
        if (giveBack_.isTerminating()) {
            setRequested(false);
        } else {
            retry();
        }
    }
    if (stateDidChange) {
        stateDidChange();
    }
}

void ZelmarVekDockMinimizationSession::refreshDefaultAnimation() {
    const Expected<MinimizedWindowAnimation, Error> resolved = recovery_.resolveDefaultAnimation(writer_);
    if (!resolved) {
        Loggers::dock.error("Could not read the user's macOS Dock minimization effect: %{public}@", resolved.error());
    }
    // An unreadable setting falls back to genie instead of keeping the previously resolved
    // animation.
    defaultMinimizedWindowAnimation_ = resolved.value_or(MinimizedWindowAnimation::genie);
}

} // namespace zelmar
