/*
 * Signals the Dock and decides when another process has taken its place. Each attempt gets a
 * random identifier that its observation handler and its deadline carry along; once the attempt
 * ends the identifier is reset, so whichever comes second does nothing. Both judge by
 * `replacementObserved`, which compares the present Dock with what `request` recorded before the
 * signal. Success, failure and timeout all pass through `cancel`, which resets the attempt's
 * state.
 */
#include "dock/preferences/restart/zelmar_vek_dock_restart.h"

#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"

namespace zelmar {

Error ZelmarVekDockRestart::error(Failure failure) {
    Error error;
    error.domain = "ZelmarVekDockRestart.Failure";
    // The code is the enumerator's position, 0 for `identityUnavailable` and 1 for `timedOut`, so
    // reordering `Failure` changes the codes.
    error.code = static_cast<std::int64_t>(failure);
    error.description = failure == Failure::identityUnavailable
                            ? "The macOS Dock could not be identified for recovery."
                            : "The macOS Dock did not restart. Retry Dock settings recovery.";
    return error;
}

ZelmarVekDockRestart::ZelmarVekDockRestart(DockSettingsAccess access, DockReloadScheduler schedule)
    : access_(std::move(access)), schedule_(std::move(schedule)) {}

ZelmarVekDockRestart::~ZelmarVekDockRestart() {
    cancel();
}

Expected<bool, Error> ZelmarVekDockRestart::request(std::optional<DockProcessIdentity> previousIdentity,
                                                    const std::function<void()>& prepare,
                                                    std::function<void(std::optional<Error>)> completion) {
    cancel();
    if (!previousIdentity && !access_.dockProcessIdentifier) {
        // Nothing could tell the new Dock from the old one: signal and be done.
        prepare();
        if (Expected<void, Error> reloaded = access_.reload(); !reloaded) {
            return unexpected(reloaded.error());
        }
        return true;
    }
    const Uuid attempt = Uuid::random();
    identifier_ = attempt;
    completion_ = std::move(completion);
    previousIdentity_ = previousIdentity;
    // Observation starts before the signal so that a quick replacement is not missed. Calls that
    // come before `signalReturned_` is set are ignored by `replacementObserved`.
    if (access_.observeDockProcessChanges) {
        cancelObservation_ = access_.observeDockProcessChanges([weak = weak_from_this(), attempt] {
            if (const std::shared_ptr<ZelmarVekDockRestart> self = weak.lock()) {
                self->dockProcessChanged(attempt);
            }
        });
    }
    if (previousIdentity) {
        // Without a way to observe changes the identity is not even read, and the request fails as
        // unidentified.
        const std::optional<DockProcessIdentity> current =
            access_.observeDockProcessChanges && access_.dockProcessIdentity ? access_.dockProcessIdentity()
                                                                             : std::nullopt;
        if (!current) {
            return fail(error(Failure::identityUnavailable));
        }
        // The run to be replaced is already gone, so the Dock is not signalled a second time and
        // `prepare` does not run.
        if (*current != *previousIdentity) {
            cancel();
            return true;
        }
    }
    // Read before the signal, since afterwards it could already be the new Dock's identifier.
    if (access_.dockProcessIdentifier) {
        previousPID_ = access_.dockProcessIdentifier();
    }
    prepare();
    // `prepare` has already run when the reload fails. The caller hears of the failure through the
    // return value, not through the completion.
    if (Expected<void, Error> reloaded = access_.reload(); !reloaded) {
        return fail(reloaded.error());
    }
    signalReturned_ = true;
    cancelDeadline_ = schedule_(kDeadline, [weak = weak_from_this(), attempt] {
        if (const std::shared_ptr<ZelmarVekDockRestart> self = weak.lock()) {
            self->deadlineExpired(attempt);
        }
    });
    // The Dock may have changed while `reload` was running, when the handler still ignored it.
    // Without this look the attempt could wait until the deadline for a change that has already
    // happened.
    if (replacementObserved()) {
        cancel();
        return true;
    }
    return false;
}

Expected<bool, Error> ZelmarVekDockRestart::fail(Error failure) {
    cancel();
    Loggers::dock.error("Could not request macOS Dock replacement: %{public}@", failure);
    return unexpected(std::move(failure));
}

Task<void> ZelmarVekDockRestart::waitForCompletion() {
    if (!isInProgress()) {
        co_return;
    }
    // The continuation stays in `waiters_` until `finish` or `cancel` takes it. Both empty the
    // list before resuming, so a waiter is resumed once.
    co_await withCheckedThrowingContinuation<void>(
        [this](ThrowingContinuation<void> continuation) { waiters_.push_back(std::move(continuation)); });
}

bool ZelmarVekDockRestart::replacementObserved() const {
    if (!signalReturned_) {
        return false;
    }
    // A given identity decides alone, and process identifiers are not consulted. An identity that
    // cannot be read at the moment means not replaced yet.
    if (previousIdentity_) {
        const std::optional<DockProcessIdentity> current =
            access_.dockProcessIdentity ? access_.dockProcessIdentity() : std::nullopt;
        return current && *current != *previousIdentity_;
    }
    const std::optional<platform::Pid> pid =
        access_.dockProcessIdentifier ? access_.dockProcessIdentifier() : std::nullopt;
    // With 412 recorded before the signal, a missing identifier or 412 gives false and 530 gives
    // true. With nothing recorded, 530 counts as a replacement too.
    return pid && *pid > 0 && (!previousPID_ || *previousPID_ != *pid);
}

void ZelmarVekDockRestart::dockProcessChanged(const Uuid& attempt) {
    if (identifier_ == attempt && replacementObserved()) {
        finish(std::nullopt);
    }
}

void ZelmarVekDockRestart::deadlineExpired(const Uuid& attempt) {
    if (identifier_ != attempt) {
        return;
    }
    // A last look before giving up. Without an observer, a replacement that comes after `request`
    // returned is first noticed here.
    if (replacementObserved()) {
        finish(std::nullopt);
        return;
    }
    // Used for the log line alone; 0 stands for a process that was not known.
    const platform::Pid previous = previousPID_        ? *previousPID_
                                   : previousIdentity_ ? previousIdentity_->processIdentifier
                                                       : 0;
    Loggers::dock.error("Timed out waiting for macOS Dock replacement, previous PID=%{public}d", previous);
    finish(error(Failure::timedOut));
}

void ZelmarVekDockRestart::finish(std::optional<Error> failure) {
    // The waiters leave before the cancel, so they hear the real outcome.
    std::function<void(std::optional<Error>)> completion = std::exchange(completion_, nullptr);
    std::vector<ThrowingContinuation<void>> waiters = std::exchange(waiters_, {});
    // The object is idle before the callback runs, so the completion can start a new request
    // without disturbing this outcome. From here on only local values are used.
    cancel();
    if (completion) {
        completion(failure);
    }
    for (const ThrowingContinuation<void>& waiter : waiters) {
        if (failure) {
            waiter.resumeThrowing(*failure);
        } else {
            waiter.resume();
        }
    }
}

void ZelmarVekDockRestart::cancel() {
    for (const ThrowingContinuation<void>& waiter : std::exchange(waiters_, {})) {
        waiter.resumeThrowing(CancellationError());
    }
    // Makes handlers and deadlines of this attempt stale even if they still fire after their
    // cancellation.
    identifier_.reset();
    signalReturned_ = false;
    completion_ = nullptr;
    previousPID_.reset();
    previousIdentity_.reset();
    // The handle is taken out of the member before it is called, so a nested `cancel` finds
    // nothing left to cancel.
    if (std::function<void()> cancelObservation = std::exchange(cancelObservation_, nullptr)) {
        cancelObservation();
    }
    if (std::function<void()> cancelDeadline = std::exchange(cancelDeadline_, nullptr)) {
        cancelDeadline();
    }
}

} // namespace zelmar
