/*
 * Connects the minimize session to the controller that owns Dock restarts. Requests enter through
 * inWork, which brackets them with the controller's begin and end calls, and the session asks for
 * a restart through reload. That either starts one, or sets reloadDeferred_ while other Dock work
 * is outstanding. The end of a restart comes back through restartEnded, which tells the session or
 * starts another reload first.
 */
#include "dock/preferences/minimize/dock_minimization_takeover.h"

namespace zelmar {

ZelmarVekDockMinimizationSession& DockMinimizationTakeover::session() {
    if (!session_) {
        // attach must come before the first call. The session is made once, and without an owner
        // it would keep an empty DockSettingsAccess and callbacks whose weak pointer never finds a
        // controller.
        const std::shared_ptr<Owner> owner = owner_.lock();
        session_ = std::make_unique<ZelmarVekDockMinimizationSession>(
            owner ? owner->minimizationAccess() : DockSettingsAccess{}, persistence_, ownership_,
            [weak = owner_]() -> Expected<bool, Error> {
                const std::shared_ptr<Owner> alive = weak.lock();
                if (!alive) {
                    return unexpected(Error::cancelled());
                }
                // The takeover is reached through the live owner instead of a captured this, so
                // the callback does not touch it once the owner is gone.
                return alive->minimizationTakeover().reload();
            });
        session_->stateDidChange = [weak = owner_] {
            if (const std::shared_ptr<Owner> alive = weak.lock()) {
                alive->minimizationStateDidChange();
            }
        };
        session_->setConfirmLiveUpdate(
            [weak = owner_](
                const std::string& key, const LiveUpdateRecovery& recovery,
                std::function<Expected<void, Error>(const LiveUpdateRecovery&)> persist) -> Expected<void, Error> {
                const std::shared_ptr<Owner> alive = weak.lock();
                if (!alive) {
                    return unexpected(dockCompletionUnavailableError(key));
                }
                return alive->minimizationAccess().awaitLiveUpdate(key, recovery, persist);
            });
    }
    return *session_;
}

// The owner is held for the whole step, so begin and end stay paired. The answer is taken before
// the bracket closes, as closing it may run a deferred reload.
template <typename Step> auto DockMinimizationTakeover::inWork(Step step) {
    const std::shared_ptr<Owner> owner = owner_.lock();
    if (owner) {
        owner->beginMinimizationWork();
    }
    auto answer = step(session());
    if (owner) {
        owner->endMinimizationWork();
    }
    return answer;
}

bool DockMinimizationTakeover::setRequested(bool requested) {
    return inWork([requested](ZelmarVekDockMinimizationSession& session) { return session.setRequested(requested); });
}

bool DockMinimizationTakeover::validate() {
    return inWork([](ZelmarVekDockMinimizationSession& session) { return session.validate(); });
}

void DockMinimizationTakeover::retry() {
    inWork([](ZelmarVekDockMinimizationSession& session) {
        session.retry();
        // inWork stores the step's answer in a variable, so the step has to return something; the
        // value is unused.
        return true;
    });
}

// True means the reload is finished, false that its end will come later, and an error that it
// failed or the controller is gone.
Expected<bool, Error> DockMinimizationTakeover::reload() {
    const std::shared_ptr<Owner> owner = owner_.lock();
    if (!owner) {
        return unexpected(Error::cancelled());
    }
    owner->cancelScheduledReload();
    if (owner->dockWorkOutstanding()) {
        reloadDeferred_ = true;
        return false;
    }
    // Cleared before the restart begins, so that restartEnded can take a set flag as a reload
    // deferred in the meantime.
    reloadDeferred_ = false;
    if (Expected<void, Error> checked = owner->checkLiveRecoveryFailure(); !checked) {
        return unexpected(checked.error());
    }
    return owner->restartDockForMinimization([weak = owner_](const std::optional<Error>& failure) {
        if (const std::shared_ptr<Owner> alive = weak.lock()) {
            alive->minimizationTakeover().restartEnded(failure);
        }
    });
}

// False reaches the session as nothing at all: the reload was deferred or a restart is running,
// and the result follows later.
void DockMinimizationTakeover::deliver(const Expected<bool, Error>& reloaded) {
    if (!reloaded) {
        session().reloadFailed(reloaded.error());
    } else if (*reloaded) {
        session().completeReload();
    }
}

void DockMinimizationTakeover::resumeDeferredReload() {
    // If work is still outstanding, reload sets the flag again and the next call tries once more.
    if (reloadDeferred_) {
        deliver(reload());
    }
}

void DockMinimizationTakeover::restartEnded(const std::optional<Error>& failure) {
    const std::shared_ptr<Owner> owner = owner_.lock();
    if (!owner) {
        return;
    }
    // The bracket stays open across all branches, so what they leave deferred can be picked up
    // when it closes.
    owner->beginMinimizationWork();
    if (failure) {
        if (owner->hasPendingLiveRecovery()) {
            owner->failPendingLiveRecovery(*failure);
        }
        session().reloadFailed(*failure);
    } else if (owner->hasPendingLiveRecovery()) {
        // The recovery restart that follows serves the takeover as well.
        reloadDeferred_ = true;
    } else if (owner->hasPendingReloads() || reloadDeferred_) {
        // What was written while the Dock restarted needs a restart of its own before the
        // takeover can count on the Dock.
        deliver(reload());
    } else {
        // Reached when no recovery, unreloaded write or deferred reload remains. With one write
        // left over, the branch above restarts the Dock again and the session hears of completion
        // after that second restart.
        session().completeReload();
    }
    owner->endMinimizationWork();
}

// Runs outside inWork, so it opens no bracket of its own.
void DockMinimizationTakeover::finishLiveRecovery(const std::optional<Error>& failure) {
    session().finishLiveRecovery(failure, failure.has_value());
}

} // namespace zelmar
