#pragma once

// DockLiveRecovery: the live changes the Dock could not confirm, each tied to the Dock run that
// received it, and the failure of the last restart that was to replace such a run.
//
// - `enter` registers a key for recovery (refused with `completionUnavailable` for the key when
//   quitting without a wait, without a way to see the Dock replaced, or without an expected or a
//   current Dock identity; failed with the stored failure while the failed run is the expected
//   one). A key already pending keeps its run.
// - While keys are pending, the controller restarts exactly the run of the first one; the
//   restart's end empties the set as a whole (`beginCompletion`) and, when it failed, keeps the
//   failure for that run.
// - `checkFailure` raises the stored failure while the run it names is still current (or no
//   current run can be read): nothing else is to restart that Dock.
// Main thread only.

#include "dock/preferences/access/dock_settings_access.h"

#include <map>
#include <optional>
#include <set>
#include <string>

namespace zelmar {

class DockLiveRecovery {
public:
    Expected<void, Error> enter(const std::string& key, const LiveUpdateRecovery& recovery,
                                const DockSettingsAccess& access, bool refusesNewWork);
    Expected<void, Error> checkFailure(const DockSettingsAccess& access) const;

    bool isPending() const { return !pending_.empty(); }
    const std::map<std::string, DockProcessIdentity>& pending() const { return pending_; }
    std::optional<DockProcessIdentity> firstPendingIdentity() const;
    const std::optional<DockProcessIdentity>& restartIdentity() const { return restartIdentity_; }
    void beginRestart(const DockProcessIdentity& identity) { restartIdentity_ = identity; }
    bool isResuming() const { return resuming_; }

    // The restart ended: answers the keys that were pending, keeps a failure for the awaited run,
    // and marks the outcome as being processed until `endCompletion`.
    std::set<std::string> beginCompletion(const std::optional<Error>& failure);
    void endCompletion() { resuming_ = false; }
    void clearFailure();

private:
    std::map<std::string, DockProcessIdentity> pending_;
    std::optional<DockProcessIdentity> restartIdentity_;
    std::optional<DockProcessIdentity> failedIdentity_;
    std::optional<Error> failure_;
    bool resuming_ = false;
};

} // namespace zelmar
