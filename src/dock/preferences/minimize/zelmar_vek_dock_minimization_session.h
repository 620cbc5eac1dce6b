#pragma once

// ZelmarVekDockMinimizationSession: the takeover of the Dock's minimize effect while palettes
// intercept minimizing ("genie-speed" 0, "mineffect" "genie", "minimize-to-application" true).
//
// - Every Dock change is preceded by a journal write that is read back (DockMinimizationRecord),
//   so an interruption at any point is repaired: the next launch restores the user's values, or
//   finishes an interrupted restoration without another Dock restart when another Dock process
//   already shows them.
// - Only the copy that holds the per-user ownership lock changes anything; another copy's request
//   fails with `ownershipUnavailable` and leaves the Dock and the journal alone. The lock is kept
//   for the session's life.
// - A missing or idle journal means nothing is outstanding: the Dock's "genie-speed" 0 is then the
//   user's own. Only a journal that exists but does not decode lets a "genie-speed" 0 stand for a
//   lost takeover, whose values are then reset to the system's.
// - `isReady` is true only once the reloaded Dock runs with the takeover values; `reload` answers
//   whether the reload already completed, and otherwise `completeReload` or `reloadFailed`
//   follows. While a reload is in flight new acquisitions answer false.
// - A failure sets `retryRequired` and `lastErrorDescription`, logs "Failed %{public}s: %{public}@"
//   and rolls back where a rollback applies; only a new request or `retry` resumes.
// - Saved originals are always written back as they were saved, a "genie-speed" 0 included: an
//   original is captured only when no takeover of ours is outstanding, so it is the user's value.
// Main thread only.

#include "dock/preferences/access/dock_settings_access.h"
#include "dock/preferences/minimize/dock_minimization_journal.h"
#include "dock/preferences/minimize/dock_minimization_ownership.h"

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
    // Completes a pending live change of `key` before it is touched again; `persist` stores
    // updated evidence. Fails with the controller's LiveRecoveryPending when a recovery restart
    // was requested instead.
    using ConfirmLiveUpdate =
        std::function<Expected<void, Error>(const std::string& key, const LiveUpdateRecovery& recovery,
                                            std::function<Expected<void, Error>(const LiveUpdateRecovery&)> persist)>;

    ZelmarVekDockMinimizationSession(DockSettingsAccess access, Persistence persistence, Ownership ownership,
                                     Reload reload);
    ~ZelmarVekDockMinimizationSession();
    ZelmarVekDockMinimizationSession(const ZelmarVekDockMinimizationSession&) = delete;
    ZelmarVekDockMinimizationSession& operator=(const ZelmarVekDockMinimizationSession&) = delete;

    // Called after a Dock reload completed or failed and after a pending live recovery ended.
    std::function<void()> stateDidChange;
    // Without one, a pending live change counts as done.
    ConfirmLiveUpdate confirmLiveUpdate;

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
    bool recoveryCompleted() const { return recoveryCompleted_; }
    MinimizedWindowAnimation defaultMinimizedWindowAnimation() const { return defaultMinimizedWindowAnimation_; }
    const std::optional<Record>& record() const { return record_; }
    bool ownsLock() const { return ownsLock_; }
    bool isRequested() const { return requested_; }
    bool isTerminating() const { return terminating_; }
    bool reloadInFlight() const { return reloadInFlight_; }
    bool liveRecoveryPending() const { return liveRecoveryPending_; }
    bool retryRequired() const { return retryRequired_; }
    bool isTakeoverPending() const;

private:
    Expected<void, Error> persist(Record record);
    void reportFailure(const Error& error, const std::string& context);
    Expected<void, Error> setPhase(Phase phase, bool reloadPending);
    Expected<void, Error> writePreference(const std::string& key, const std::optional<PlistValue>& value);
    Expected<void, Error> writeAndVerify(const std::string& key, const std::optional<PlistValue>& value,
                                         std::optional<DockProcessIdentity>& evidence);
    Expected<void, Error> prepareLiveUpdate(const std::string& key, std::optional<DockProcessIdentity>& evidence);
    Expected<void, Error> setLiveUpdatePending(bool pending);
    Expected<void, Error> confirmPendingLiveUpdate();
    Expected<void, Error> applyTakeoverValues();
    Expected<void, Error> requestReload();
    Expected<void, Error> restore();
    Expected<void, Error> acquireOwnership();
    // Steps 4 to 11 of an acquisition; `waiting` when a restoration must finish first.
    Expected<void, Error> acquire(bool& waiting);
    Expected<void, Error> recover();
    Expected<bool, Error> dockShowsTakeover(const std::optional<Record>& record, bool journalDamaged) const;
    Expected<bool, Error> completePreviousRestoration();
    // Without a `record`, the stored journal, decoded; `damaged` when one is stored but does not decode.
    Expected<void, Error> loadJournal(std::optional<Record>& record, bool& damaged) const;
    Expected<MinimizedWindowAnimation, Error> resolveDefaultAnimation() const;
    void rollBack(const std::string& context);
    void finishReload();
    std::optional<DockProcessIdentity> currentDockIdentity() const;

    DockSettingsAccess access_;
    Persistence persistence_;
    Ownership ownership_;
    Reload reload_;

    bool isReady_ = false;
    std::optional<std::string> lastErrorDescription_;
    bool recoveryCompleted_ = false;
    MinimizedWindowAnimation defaultMinimizedWindowAnimation_ = MinimizedWindowAnimation::genie;
    std::optional<Record> record_;
    bool ownsLock_ = false;
    bool requested_ = false;
    bool terminating_ = false;
    bool reloadInFlight_ = false;
    bool liveRecoveryPending_ = false;
    bool retryRequired_ = false;
};

} // namespace zelmar
