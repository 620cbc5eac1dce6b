#pragma once

// MinimizationOperations: what the engine's parts ask of the engine itself, which alone keeps the
// records and descriptors consistent: publishing the descriptors, ending a window's operation,
// forgetting a window, taking in a snapshot, re-checking flights after geometry changed and keeping
// image memory within its budgets. The engine implements it privately and hands it to its parts;
// main thread only.

#include "minimize/tracking/zelmar_vek_minimization_records.h"

namespace zelmar {

class MinimizationOperations {
public:
    // Raises the engine's `changed` when the published descriptors changed.
    virtual void publishDescriptors() = 0;
    // Ends the window's flight and its operation; its flight image goes.
    virtual void endOperation(const ZelmarVekMinimizedWindowID& window) = 0;
    // Drops the window's record, its captures and its thumbnail demand.
    virtual void forgetWindow(const ZelmarVekMinimizedWindowID& window) = 0;
    virtual void applySnapshot(const ZelmarVekMinimizationWindowSnapshot& snapshot) = 0;
    // Palette geometry changed: waits re-evaluate, flights follow their cells or are dropped.
    virtual void revalidateDestinations() = 0;
    // Keeps image memory within its budgets; all flight images go when `dropsAnimationImages`.
    virtual void trimImageMemory(bool dropsAnimationImages) = 0;

protected:
    ~MinimizationOperations() = default;
};

} // namespace zelmar
