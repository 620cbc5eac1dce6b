#pragma once

// DockPendingReloadCompletion: completes the Dock reloads that storage writes still owe, behind
// the one shared ZelmarVekDockRestart, for the reservation's screenshot timing.
//
// - A loop: wait out a restart in progress (its failure is logged and the state looked at
//   again; its cancellation ends the loop), finish when nothing is pending, refuse with
//   `LiveRecoveryPending` while unsettled writes are left, fail while a failed recovery restart's
//   Dock still runs, run the caller's check, restart the Dock, wait for the replacement (bounded
//   by the restart's own deadline) and complete what the restart covered; again while new writes
//   came in meanwhile.
// - It holds its owner weakly and looks at it anew after every wait; an owner that is gone or
//   terminating ends it with a cancellation. Every end, good or failed, is reported to the owner.
// Main thread only.

#include "dock/preferences/overrides/dock_reload_bookkeeping.h"
#include "dock/preferences/restart/zelmar_vek_dock_restart.h"

#include "foundation/async/task.h"

#include <functional>
#include <memory>

namespace zelmar {

class DockPendingReloadCompletion {
public:
    class Owner {
    public:
        virtual bool isTerminating() const = 0;
        // The restart attempt in progress, if any.
        virtual std::shared_ptr<ZelmarVekDockRestart> restartInProgress() const = 0;
        virtual const DockReloadBookkeeping& reloadBookkeeping() const = 0;
        // Unconfirmed live changes waiting for their own restart.
        virtual bool hasPendingLiveRecovery() const = 0;
        // The failure of the last recovery restart while the Dock run it was for still runs.
        virtual Expected<void, Error> checkLiveRecoveryFailure() const = 0;
        // Takes the snapshot the restart covers just before the Dock is signalled and requests the
        // restart; answers whether nothing is left to wait for.
        virtual Expected<bool, Error> restartForPendingReloads(DockReloadSnapshot& snapshot) = 0;
        virtual Expected<void, Error> completeRestoration(const DockReloadSnapshot& snapshot) = 0;
        virtual void pendingReloadCompletionEnded() = 0;

    protected:
        ~Owner() = default;
    };

    static Task<void> run(std::weak_ptr<Owner> owner, std::function<Expected<void, Error>()> verify);
};

} // namespace zelmar
