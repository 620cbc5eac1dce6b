/*
 * Computes each answer anew from the callbacks of the environment and hooks, with a neutral
 * default where a callback is not set, so callers need not check. Questions about frames go to the
 * window geometry together with the current displays.
 */
#include "minimize/engine/minimization_planning.h"

#include <chrono>

namespace zelmar {

std::vector<ZelmarVekMinimizedWindowGeometry::Display> MinimizationPlanning::attachedDisplays() const {
    return environment_.attachedDisplays ? environment_.attachedDisplays()
                                         : std::vector<ZelmarVekMinimizedWindowGeometry::Display>{};
}

std::uint32_t MinimizationPlanning::mainDisplayID() const {
    return environment_.mainDisplayID ? environment_.mainDisplayID() : 0;
}

std::uint32_t MinimizationPlanning::displayOf(const std::optional<Rect>& frame) const {
    return ZelmarVekMinimizedWindowGeometry::displayID(frame, attachedDisplays(), mainDisplayID());
}

std::optional<Rect> MinimizationPlanning::screenFrame(const std::optional<Rect>& frame) const {
    // Without a display source there is nothing to convert against, so this returns early, whereas
    // displayOf goes on with an empty list.
    if (!environment_.attachedDisplays) {
        return std::nullopt;
    }
    return ZelmarVekMinimizedWindowGeometry::windowScreenFrame(frame, environment_.attachedDisplays(), mainDisplayID());
}

double MinimizationPlanning::mainDisplayHeight() const {
    if (!environment_.attachedDisplays) {
        return 0;
    }
    const std::uint32_t mainID = mainDisplayID();
    // With displays 1 (height 900) and 2 (height 1080) and main ID 2, the answer is 1080; an ID
    // not in the list gives 0.
    for (const ZelmarVekMinimizedWindowGeometry::Display& display : environment_.attachedDisplays()) {
        if (display.id == mainID) {
            return display.frame.height();
        }
    }
    return 0;
}

bool MinimizationPlanning::isAttached(const Rect& displayFrame) const {
    return environment_.attachedDisplays &&
           ZelmarVekMinimizedWindowGeometry::isAttached(displayFrame, environment_.attachedDisplays());
}

ZelmarVekMinimizationAnimationStyle MinimizationPlanning::styleOf(const PaletteInstanceID& palette) const {
    return hooks_.animationStyle ? hooks_.animationStyle(palette)
                                 : ZelmarVekMinimizationAnimationStyle::of(std::nullopt);
}

bool MinimizationPlanning::reducesMotion() const {
    return environment_.reduceMotion && environment_.reduceMotion();
}

bool MinimizationPlanning::animates(double duration) const {
    // A duration of 0 or less never animates; 0.25 does if the other two conditions hold.
    return duration > 0 && environment_.makeFlight && !reducesMotion();
}

double MinimizationPlanning::uptimeSeconds() const {
    // Counted from the clock's own epoch as fractional seconds: 1500 milliseconds give 1.5.
    return std::chrono::duration<double>(environment_.clock.now().time_since_epoch()).count();
}

} // namespace zelmar
