#pragma once

// ZelmarVekDockRestart: one Dock restart at a time, and the wait for the process that replaces
// the Dock, bounded by 8 seconds from the signal.
//
// - `request` cancels any attempt in progress and starts one. It answers true when there is
//   nothing to wait for (the Dock was already replaced, was replaced before it returned, or its
//   replacement cannot be observed); the completion is then never called. Otherwise it answers
//   false and calls the completion exactly once: with no failure when the replacement is seen,
//   with `timedOut` at the deadline; never when the attempt is cancelled.
// - A replacement is a Dock of another identity than the one given, or, without one, another
//   positive process identifier than the one read just before the signal.
// - `waitForCompletion` returns at once when nothing is in progress, else with the attempt's
//   outcome: it throws `timedOut`, or a cancellation error when the attempt is cancelled.
// - Stale observation handlers and deadlines (of an earlier attempt) do nothing. Destruction
//   cancels, so waiters are always resumed.
// Main thread only.

#include "dock/preferences/access/dock_settings_access.h"

#include "foundation/async/continuation.h"
#include "foundation/async/task.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zelmar {

class ZelmarVekDockRestart : public std::enable_shared_from_this<ZelmarVekDockRestart> {
public:
    enum class Failure { identityUnavailable, timedOut };
    static Error error(Failure failure);

    static constexpr Duration kDeadline = std::chrono::seconds(8);

    ZelmarVekDockRestart(DockSettingsAccess access, DockReloadScheduler schedule);
    ~ZelmarVekDockRestart();

    Expected<bool, Error> request(std::optional<DockProcessIdentity> previousIdentity,
                                  const std::function<void()>& prepare,
                                  std::function<void(std::optional<Error>)> completion);
    bool isInProgress() const { return identifier_.has_value(); }
    Task<void> waitForCompletion();
    void cancel();

private:
    bool replacementObserved() const;
    void dockProcessChanged(const Uuid& attempt);
    void deadlineExpired(const Uuid& attempt);
    void finish(std::optional<Error> failure);
    Expected<bool, Error> fail(Error failure);

    DockSettingsAccess access_;
    DockReloadScheduler schedule_;
    std::optional<Uuid> identifier_;
    std::optional<platform::Pid> previousPID_;
    std::optional<DockProcessIdentity> previousIdentity_;
    bool signalReturned_ = false;
    std::function<void(std::optional<Error>)> completion_;
    std::function<void()> cancelObservation_;
    std::function<void()> cancelDeadline_;
    std::vector<ThrowingContinuation<void>> waiters_;
};

} // namespace zelmar
