/*
 * Turns the coordinator's decision into log text and remembers the last one, so that repeated
 * identical decisions stay silent. The short reason is derived from the flags on demand and is not
 * stored, and session notices are logged together with whatever decision is held at that time.
 */
#include "minimize/coordination/minimization_diagnostics.h"

#include "foundation/logging/loggers.h"

namespace zelmar {

namespace {

const char* text(bool value) {
    return value ? "true" : "false";
}

const char* eventName(platform::WorkspaceSessionNotice notice) {
    switch (notice) {
    case platform::WorkspaceSessionNotice::willSleep:
        return "systemWillSleep";
    case platform::WorkspaceSessionNotice::didWake:
        return "systemDidWake";
    case platform::WorkspaceSessionNotice::screensDidSleep:
        return "screensDidSleep";
    case platform::WorkspaceSessionNotice::screensDidWake:
        return "screensDidWake";
    case platform::WorkspaceSessionNotice::sessionDidBecomeActive:
        return "sessionBecameActive";
    case platform::WorkspaceSessionNotice::sessionDidResignActive:
        return "sessionResignedActive";
    }
    // Reached only for a value outside the listed notices; the switch has no default case.
    return "unknown";
}

} // namespace

// The first obstacle in this order wins, so a state lacking both permissions and a ready Dock
// reads "permissionsUnavailable". "compatibility" means that nothing earlier stands in the way,
// yet events are not intercepted.
std::string MinimizationDiagnostics::State::reason() const {
    if (!active) {
        return "coordinatorStopped";
    }
    if (!hasDemand) {
        return "noAttachedPalette";
    }
    if (!hasPermissions) {
        return "permissionsUnavailable";
    }
    if (interceptionFailed) {
        return "interceptionFailed";
    }
    if (!dockIsReady) {
        return "dockNotReady";
    }
    return interceptsEvents ? "ready" : "compatibility";
}

std::string MinimizationDiagnostics::State::summary() const {
    return "reason=" + reason() + ", active=" + text(active) +
           ", attachedDisplays=" + std::to_string(attachedDisplays) + ", " + "hasDemand=" + text(hasDemand) +
           ", hasPermissions=" + text(hasPermissions) + ", dockIsReady=" + text(dockIsReady) + ", " +
           "interceptionFailed=" + text(interceptionFailed) + ", monitorsWindows=" + text(monitorsWindows) + ", " +
           "interceptsEvents=" + text(interceptsEvents);
}

void MinimizationDiagnostics::record(const State& state) {
    // All fields are compared, not just the reason: going from one attached display to two is
    // logged even if both states read "ready".
    if (state_ && *state_ == state) {
        return;
    }
    // The old reason must be taken before state_ is overwritten below.
    const std::string previous = state_ ? state_->reason() : "uninitialized";
    Loggers::windows.notice("%{public}s",
                            "Minimization policy changed, previousReason=" + previous + ", " + state.summary());
    state_ = state;
}

void MinimizationDiagnostics::noteEnvironmentChange(platform::WorkspaceSessionNotice notice) const {
    Loggers::windows.notice("Minimization environment changed, event=%{public}s, policy={%{public}s}",
                            eventName(notice), state_ ? state_->summary() : std::string("uninitialized"));
}

} // namespace zelmar
