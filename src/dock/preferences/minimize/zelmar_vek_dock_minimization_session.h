#pragma once

// ZelmarVekDockMinimizationSession: the takeover of the Dock's minimize effect while palettes
// intercept minimizing ("genie-speed" 0, "mineffect" "genie", "minimize-to-application" true).
//
// - Every Dock change is preceded by a journal write that is read back (DockMinimizationWriter),
//   so an interruption at any point is repaired at the next launch (DockMinimizationLaunchRecovery)
//   by giving the user's values back (DockMinimizationGiveBack).
// - Only the copy that holds the per-user ownership lock changes anything; another copy's request
//   fails with `ownershipUnavailable` and leaves the Dock and the journal alone. The lock is kept
//   for the session's life.
// - `isReady` is true only once the reloaded Dock runs with the takeover values; `reload` answers
//   whether the reload already completed, and otherwise `completeReload` or `reloadFailed`
//   follows. While a reload is in flight new acquisitions answer false.
// - A failure sets `retryRequired` and `lastErrorDescription`, logs "Failed %{public}s: %{public}@"
//   and rolls back where a rollback applies; only a new request or `retry` resumes. A pending live
//   change the Dock could not confirm is no failure: the session waits for `finishLiveRecovery`.
// Main thread only.

#include "dock/preferences/minimize/dock_minimization_give_back.h"
#include "dock/preferences/minimize/dock_minimization_launch_recovery.h"
#include "dock/preferences/minimize/dock_minimization_writer.h"

#include "model/palettes/cells/minimized_window_animation.h"

#include <functional>
#include <optional>
#include <string>

namespace zelmar {

class ZelmarVekDockMinimizationSession {
public:
    using Record = DockMinimizationRecord;
    using Phase = DockMinimizationPhase;
    using Snapshot = DockMinimizationSnapshot;
    using Persistence = DockMinimizationPersistence;
    using Ownership = DockMinimizationOwnership;
    // Answers whether the Dock reload already completed.
    using Reload = std::function<Expected<bool, Error>()>;
    using ConfirmLiveUpdate = DockMinimizationWriter::ConfirmLiveUpdate;

    ZelmarVekDockMinimizationSession(DockSettingsAccess access, Persistence persistence, Ownership ownership,
                                     Reload reload);
    ~ZelmarVekDockMinimizationSession();
    ZelmarVekDockMinimizationSession(const ZelmarVekDockMinimizationSession&) = delete;
    ZelmarVekDockMinimizationSession& operator=(const ZelmarVekDockMinimizationSession&) = delete;

    // Called after a Dock reload completed or failed and after a pending live recovery ended.
    std::function<void()> stateDidChange;
    // Settles a pending live change; without one, it counts as done.
    void setConfirmLiveUpdate(ConfirmLiveUpdate confirm) { writer_.confirmLiveUpdate = std::move(confirm); }

    bool setRequested(bool requested);
    void recoverAtLaunch();
    bool validate();
    void retry();
    void completeReload();
    void reloadFailed(const Error& error);
    void finishLiveRecovery(const std::optional<Error>& error, bool failed);
    void refreshDefaultAnimation();
    // The application quits: the takeover is never requested again.
    void setTerminating();

    bool isReady() const { return isReady_; }
    const std::optional<std::string>& lastErrorDescription() const { return lastErrorDescription_; }
    bool recoveryCompleted() const { return recovery_.completed(); }
    MinimizedWindowAnimation defaultMinimizedWindowAnimation() const { return defaultMinimizedWindowAnimation_; }
    const std::optional<Record>& record() const { return writer_.record(); }
    bool ownsLock() const { return ownsLock_; }
    bool isRequested() const { return requested_; }
    bool isTerminating() const { return giveBack_.isTerminating(); }
    bool reloadInFlight() const { return reloadInFlight_; }
    bool liveRecoveryPending() const { return liveRecoveryPending_; }
    bool retryRequired() const { return retryRequired_; }
    bool isTakeoverPending() const;

private:
    void reportFailure(const Error& error, const std::string& context);
    Expected<void, Error> requestReload();
    Expected<void, Error> restore();
    Expected<void, Error> acquireOwnership();
    // Steps 4 to 11 of an acquisition; `waiting` when a restoration must finish first.
    Expected<void, Error> acquire(bool& waiting);
    Expected<void, Error> recover();
    // The takeover values again, after a change to one of them, and the reload for them.
    Expected<void, Error> reapply();
    void rollBack(const std::string& context);
    void finishReload();

    Ownership ownership_;
    Reload reload_;
    DockMinimizationWriter writer_;
    DockMinimizationLaunchRecovery recovery_;
    DockMinimizationGiveBack giveBack_;

    bool isReady_ = false;
    std::optional<std::string> lastErrorDescription_;
    MinimizedWindowAnimation defaultMinimizedWindowAnimation_ = MinimizedWindowAnimation::genie;
    bool ownsLock_ = false;
    bool requested_ = false;
    bool reloadInFlight_ = false;
    bool liveRecoveryPending_ = false;
    bool retryRequired_ = false;
};

} // namespace zelmar
