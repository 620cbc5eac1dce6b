#pragma once

// MinimizationDiagnostics: the minimization coordinator's last decision, kept for the log. A decision
// that differs from the last in any field is logged once ("Minimization policy changed,
// previousReason=…", "uninitialized" before the first); the system's sleep, wake and session
// notices are logged with it. The last decision is kept across a stop and a start. Main thread only.

#include "platform/apps/workspace.h"

#include <cstdint>
#include <optional>
#include <string>

namespace zelmar {

class MinimizationDiagnostics {
public:
    struct State {
        bool active = false;
        std::int64_t attachedDisplays = 0;
        bool hasDemand = false;
        bool hasPermissions = false;
        bool dockIsReady = false;
        bool interceptionFailed = false;
        bool monitorsWindows = false;
        bool interceptsEvents = false;

        std::string reason() const;
        std::string summary() const;
        bool operator==(const State&) const = default;
    };

    void record(const State& state);
    const std::optional<State>& state() const { return state_; }
    void noteEnvironmentChange(platform::WorkspaceSessionNotice notice) const;

private:
    std::optional<State> state_;
};

} // namespace zelmar
