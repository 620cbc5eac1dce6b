#pragma once

// ZelmarVekMinimizedWindowsHooks: what the minimized-windows engine asks the palettes and tells its
// owner, as closures the owner installs on the engine. Each may be absent; the engine's parts read
// them through this struct and treat an absent one as "no palette answers".
// Main thread only.

#include "minimize/animation/zelmar_vek_minimization_animation_style.h"
#include "minimize/engine/zelmar_vek_minimized_window_destination.h"

#include "model/palettes/cells/zelmar_vek_minimized_window_descriptor.h"
#include "model/placement/palette_instance_id.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zelmar {

struct ZelmarVekMinimizedWindowsHooks {
    std::function<void()> onChange;
    std::function<void(const std::vector<ZelmarVekMinimizedWindowDescriptor>&)> reserve;
    std::function<std::optional<ZelmarVekMinimizedWindowDestination>(const ZelmarVekMinimizedWindowID&, std::uint32_t)>
        destination;
    std::function<bool(std::uint32_t)> inboundAnimationIsEligible;
    std::function<bool(const ZelmarVekMinimizedWindowID&, std::uint32_t)> destinationIsPending;
    std::function<bool(const PaletteInstanceID&, std::uint32_t)> destinationIsEligible;
    std::function<std::optional<ZelmarVekMinimizedWindowDestination>(const ZelmarVekMinimizedWindowID&,
                                                                     const PaletteInstanceID&)>
        sourceArtwork;
    std::function<void(const ZelmarVekMinimizedWindowID&, const PaletteInstanceID&, bool)> setArtworkHidden;
    std::function<void(const std::string&)> onInterceptionFailure;
    std::function<bool()> prepareTransition;
    std::function<ZelmarVekMinimizationAnimationStyle(const PaletteInstanceID&)> animationStyle;
    // The palettes' layout that takes a restored window's cell away: whether it has yet to settle
    // before a flight can leave the cell, and its start once the flight stands over the cell.
    std::function<bool(const ZelmarVekMinimizedWindowID&)> restoreLayoutIsPending;
    std::function<void(const ZelmarVekMinimizedWindowID&)> startRestoreLayout;
};

} // namespace zelmar
