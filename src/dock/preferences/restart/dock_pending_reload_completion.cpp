/*
 * Drives the owner through restart and restoration until no reload is pending. The inner loop
 * reports trouble by throwing; `run` catches whatever ends it, tells the owner, and only then
 * throws it on.
 */
#include "dock/preferences/restart/dock_pending_reload_completion.h"

#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"

namespace zelmar {

namespace {

using Owner = DockPendingReloadCompletion::Owner;

Task<void> completeWhilePending(std::weak_ptr<Owner> weak, std::function<Expected<void, Error>()> verify) {
    while (true) {
        // The strong reference lasts for one pass and is dropped before each wait, so a suspended
        // loop does not keep the owner alive.
        std::shared_ptr<Owner> owner = weak.lock();
        if (!owner || owner->isTerminating()) {
            throw CancellationError();
        }
        if (const std::shared_ptr<ZelmarVekDockRestart> restart = owner->restartInProgress()) {
            // Someone else's restart: wait it out, then look at what is left.
            owner.reset();
            try {
                co_await restart->waitForCompletion();
            } catch (const CancellationError&) {
                throw CancellationError();
            } catch (const Error& error) {
                Loggers::dock.error("Shared Dock restart failed before screenshot timing preparation: %{public}@. "
                                    "Reassessing pending writes and recovery restrictions.",
                                    error);
            }
            continue;
        }
        if (owner->reloadBookkeeping().pendingReloads().empty()) {
            co_return;
        }
        // Tested before `verify`, so the caller's check does not run while writes are unsettled.
        if (!owner->reloadBookkeeping().pendingFallbackWrites().empty() || owner->hasPendingLiveRecovery()) {
            throw liveRecoveryPendingError();
        }
        if (Expected<void, Error> checked = owner->checkLiveRecoveryFailure(); !checked) {
            throw checked.error();
        }
        if (Expected<void, Error> verified = verify(); !verified) {
            throw verified.error();
        }
        // Filled by `restartForPendingReloads` and kept across the wait, so the restoration covers
        // the writes known at the signal. A write that arrives during the wait is left pending and
        // leads to another pass.
        DockReloadSnapshot snapshot;
        const Expected<bool, Error> requested = owner->restartForPendingReloads(snapshot);
        if (!requested) {
            throw requested.error();
        }
        if (!*requested) {
            // The local pointer keeps the restart alive while the owner is released. It is null
            // when the attempt has already ended, and then there is nothing to wait for.
            const std::shared_ptr<ZelmarVekDockRestart> restart = owner->restartInProgress();
            owner.reset();
            if (restart) {
                co_await restart->waitForCompletion();
            }
            owner = weak.lock();
            if (!owner) {
                throw CancellationError();
            }
        }
        if (Expected<void, Error> completed = owner->completeRestoration(snapshot); !completed) {
            throw completed.error();
        }
        if (owner->reloadBookkeeping().pendingReloads().empty()) {
            co_return;
        }
    }
}

} // namespace

Task<void> DockPendingReloadCompletion::run(std::weak_ptr<Owner> weak, std::function<Expected<void, Error>()> verify) {
    std::exception_ptr failure;
    try {
        co_await completeWhilePending(weak, std::move(verify));
    } catch (...) {
        // Stored rather than rethrown here, so that success and failure share the one call to the
        // owner below.
        failure = std::current_exception();
    }
    if (const std::shared_ptr<Owner> owner = weak.lock()) {
        owner->pendingReloadCompletionEnded();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

} // namespace zelmar
