#pragma once

// DockMinimizationTakeover: the Dock settings controller's side of the minimize-effect takeover.
// It makes the controller's ZelmarVekDockMinimizationSession on first use and restarts the Dock
// for it.
//
// - The takeover's reload waits while other Dock work is outstanding (`reloadDeferred`), a live
//   recovery pending or restarting included; the controller runs it again at the end of its
//   outermost entry (`resumeDeferredReload`). While a failed recovery restart's Dock still runs,
//   the reload fails with that failure instead of restarting the Dock.
// - The session's pending live change of "minimize-to-application" is settled by the controller's
//   access (`awaitLiveUpdate`): a change the Dock cannot confirm becomes a live recovery of the
//   controller, whose end reaches the session as `finishLiveRecovery`.
// - `setRequested`, `validate` and `retry` run inside the controller's bracket, so the Dock
//   restarts they need wait for the end of the outermost entry.
// - A restart's end reaches the session as `completeReload` or `reloadFailed`; when the restart
//   left storage writes that still need a reload, or a reload was deferred meanwhile, the Dock is
//   restarted once more first; while a live recovery is pending the reload waits for it. A failed
//   restart also fails a live recovery still pending.
// - Callbacks into the controller hold it weakly: a restart that ends after the controller is gone
//   does nothing.
// Main thread only.

#include "dock/preferences/access/dock_settings_access.h"
#include "dock/preferences/minimize/zelmar_vek_dock_minimization_session.h"

#include <functional>
#include <memory>
#include <optional>

namespace zelmar {

class DockMinimizationTakeover {
public:
    class Owner {
    public:
        virtual ~Owner() = default;
        virtual DockMinimizationTakeover& minimizationTakeover() = 0;
        virtual const DockSettingsAccess& minimizationAccess() const = 0;
        virtual void cancelScheduledReload() = 0;
        // A restart in progress, the screenshot preparation, failed storage writes, a live
        // recovery pending or restarting.
        virtual bool dockWorkOutstanding() const = 0;
        virtual bool hasPendingReloads() const = 0;
        virtual bool hasPendingLiveRecovery() const = 0;
        // The failure of the last recovery restart while the Dock run it was for still runs.
        virtual Expected<void, Error> checkLiveRecoveryFailure() const = 0;
        // Ends the pending live recovery with `failure`, as its restart would have.
        virtual void failPendingLiveRecovery(const Error& failure) = 0;
        // Restarts the Dock and completes the records of the reloads it covered; answers true when
        // nothing is left to wait for, else `ended` follows once, unless the attempt is cancelled.
        virtual Expected<bool, Error> restartDockForMinimization(std::function<void(std::optional<Error>)> ended) = 0;
        // Opens the controller's bracket and writes what earlier writes left pending.
        virtual void beginMinimizationWork() = 0;
        virtual void endMinimizationWork() = 0;
        virtual void minimizationStateDidChange() = 0;
    };

    DockMinimizationTakeover(DockMinimizationPersistence persistence, DockMinimizationOwnership ownership)
        : persistence_(std::move(persistence)), ownership_(std::move(ownership)) {}

    void attach(std::weak_ptr<Owner> owner) { owner_ = std::move(owner); }

    ZelmarVekDockMinimizationSession& session();
    bool reloadDeferred() const { return reloadDeferred_; }
    bool isTakeoverPending() const { return session_ && session_->isTakeoverPending(); }
    std::optional<std::string> lastErrorDescription() const {
        return session_ ? session_->lastErrorDescription() : std::nullopt;
    }

    // The minimize interception's entries, each inside the controller's bracket.
    bool setRequested(bool requested);
    bool validate();
    void retry();

    Expected<bool, Error> reload();
    void resumeDeferredReload();
    // The controller's live recovery ended; it concerned "minimize-to-application".
    void finishLiveRecovery(const std::optional<Error>& failure);

private:
    template <typename Step> auto inWork(Step step);
    void restartEnded(const std::optional<Error>& failure);
    // Hands a reload's answer to the session.
    void deliver(const Expected<bool, Error>& reloaded);

    DockMinimizationPersistence persistence_;
    DockMinimizationOwnership ownership_;
    std::weak_ptr<Owner> owner_;
    std::unique_ptr<ZelmarVekDockMinimizationSession> session_;
    bool reloadDeferred_ = false;
};

} // namespace zelmar
