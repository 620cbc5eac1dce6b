#pragma once

// ZelmarVekMinimizationTapListener: what the minimize event tap tells its owner. Every call comes
// on the tap thread and must not block: the tap's next event waits for it.

#include "minimize/tracking/zelmar_vek_minimization_records.h"

#include <cstdint>

namespace zelmar {

class ZelmarVekMinimizationTapListener {
public:
    virtual ~ZelmarVekMinimizationTapListener() = default;

    // A recognised gesture, after the callback of the event that decided it returned.
    virtual void minimizeRequested(const ZelmarVekMinimizationRequest& request) = 0;
    // The tap could not be made, or the input permissions went: interception is given up.
    virtual void interceptionFailed() = 0;
    // A keyboard type for which the tap has no layout.
    virtual void keyboardLayoutRequested(std::uint32_t keyboardType) = 0;
};

} // namespace zelmar
