#pragma once

// MinimizationPlanning: the engine's answers about where windows and palettes stand, computed from
// the environment and the palettes' hooks as they are now: the attached displays, a window's
// display and screen frame, a palette's animation style and whether a flight of some length may
// run. It holds no state of its own. Main thread only; the environment and the hooks outlive it.

#include "minimize/animation/zelmar_vek_minimization_animation_style.h"
#include "minimize/engine/minimization_environment.h"
#include "minimize/engine/zelmar_vek_minimized_window_geometry.h"
#include "minimize/engine/zelmar_vek_minimized_windows_hooks.h"

#include "model/placement/palette_instance_id.h"

#include "foundation/geometry.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace zelmar {

class MinimizationPlanning {
public:
    MinimizationPlanning(const ZelmarVekMinimizationEnvironment& environment,
                         const ZelmarVekMinimizedWindowsHooks& hooks)
        : environment_(environment), hooks_(hooks) {}

    // None when the environment tells no displays.
    std::vector<ZelmarVekMinimizedWindowGeometry::Display> attachedDisplays() const;
    std::uint32_t displayOf(const std::optional<Rect>& frame) const;
    // The window's frame on screen; none without displays or a usable frame.
    std::optional<Rect> screenFrame(const std::optional<Rect>& frame) const;
    // The main display's height, which turns AppKit frames into window-server ones; 0 when unknown.
    double mainDisplayHeight() const;
    // The destination's palette is still on an attached display.
    bool isAttached(const Rect& displayFrame) const;
    ZelmarVekMinimizationAnimationStyle styleOf(const PaletteInstanceID& palette) const;
    bool reducesMotion() const;
    // A flight of `duration` may run: it lasts, flights can be made and Reduce Motion is off.
    bool animates(double duration) const;
    double uptimeSeconds() const;

private:
    std::uint32_t mainDisplayID() const;

    const ZelmarVekMinimizationEnvironment& environment_;
    const ZelmarVekMinimizedWindowsHooks& hooks_;
};

} // namespace zelmar
