#include "minimize/engine/minimization_planning.h"

#include <chrono>

namespace zelmar {

std::vector<ZelmarVekMinimizedWindowGeometry::Display> MinimizationPlanning::attachedDisplays() const {
    return ports_.attachedDisplays();
}

std::uint32_t MinimizationPlanning::displayOf(const std::optional<Rect>& frame) const {
    return ZelmarVekMinimizedWindowGeometry::displayID(frame, ports_.attachedDisplays(), ports_.mainDisplayID());
}

std::optional<Rect> MinimizationPlanning::screenFrame(const std::optional<Rect>& frame) const {
    return ZelmarVekMinimizedWindowGeometry::windowScreenFrame(frame, ports_.attachedDisplays(),
                                                               ports_.mainDisplayID());
}

double MinimizationPlanning::mainDisplayHeight() const {
    const std::uint32_t mainID = ports_.mainDisplayID();
    for (const ZelmarVekMinimizedWindowGeometry::Display& display : ports_.attachedDisplays()) {
        if (display.id == mainID) {
            return display.frame.height();
        }
    }
    return 0;
}

bool MinimizationPlanning::isAttached(const Rect& displayFrame) const {
    return ZelmarVekMinimizedWindowGeometry::isAttached(displayFrame, ports_.attachedDisplays());
}

ZelmarVekMinimizationAnimationStyle MinimizationPlanning::styleOf(const PaletteInstanceID& palette) const {
    return ports_.animationStyle(palette);
}

bool MinimizationPlanning::reducesMotion() const {
    return ports_.reduceMotion();
}

bool MinimizationPlanning::animates(double duration) const {
    return duration > 0 && environment_.makeFlight && !reducesMotion();
}

double MinimizationPlanning::uptimeSeconds() const {
    return std::chrono::duration<double>(environment_.clock.now().time_since_epoch()).count();
}

} // namespace zelmar
