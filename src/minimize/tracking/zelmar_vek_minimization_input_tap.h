#pragma once

// ZelmarVekMinimizationInputTap: what the window monitor asks of the active minimize input tap it
// owns. The tap lives on a thread of its own; every operation hands its work to that thread and
// returns at once, from any thread. After `shutdown` the tap drops whatever is still handed to it.

#include "minimize/tracking/zelmar_vek_minimization_records.h"

#include "platform/identifiers.h"

#include <optional>
#include <string>
#include <vector>

namespace zelmar {

class ZelmarVekMinimizationInputTap {
public:
    virtual ~ZelmarVekMinimizationInputTap() = default;

    virtual void setFrontmostApplication(platform::Pid pid, std::optional<std::string> bundleIdentifier) = 0;
    // The windows on which the tap may act, replacing those it had.
    virtual void setTargets(std::vector<ZelmarVekMinimizationInputTarget> targets) = 0;
    // Stops intercepting unless the tap is already shutting down.
    virtual void stopIntercepting() = 0;
    virtual void shutdown() = 0;
};

} // namespace zelmar
