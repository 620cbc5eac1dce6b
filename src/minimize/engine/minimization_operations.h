#pragma once

// MinimizationOperations: what the engine's parts ask of the engine itself, which alone keeps the
// records and descriptors consistent: publishing the descriptors, ending a window's operation,
// forgetting a window, taking in a snapshot and re-checking flights after geometry changed. The
// engine implements it privately and hands it to its parts; main thread only.

#include "minimize/tracking/zelmar_vek_minimization_records.h"

namespace zelmar {

class MinimizationOperations {
public:
    // Tells the palettes (through the owner's change hook) when the published descriptors changed.
    virtual void publishDescriptors() = 0;
    // Ends the window's flight and its operation; its flight image goes.
    virtual void endOperation(const ZelmarVekMinimizedWindowID& window) = 0;
    // Drops the window's record, its captures and its thumbnail demand.
    virtual void forgetWindow(const ZelmarVekMinimizedWindowID& window) = 0;
    virtual void applySnapshot(const ZelmarVekMinimizationWindowSnapshot& snapshot) = 0;
    // Palette geometry changed: waits re-evaluate, flights follow their cells or are dropped.
    virtual void revalidateDestinations() = 0;

protected:
    ~MinimizationOperations() = default;
};

} // namespace zelmar
