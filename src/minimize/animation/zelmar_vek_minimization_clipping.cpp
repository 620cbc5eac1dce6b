/*
 * Holds the clip of one flight and answers how much of the clipped-away area still shows.
 * `setDisplayFrame` recomputes the visible area, while `start` and `finish` move the state that
 * `liftOpacity` reads together with the clock. The two change independently, so the clip display
 * can be replaced in mid-flight without restarting the timing.
 */
#include "minimize/animation/zelmar_vek_minimization_clipping.h"

#include "minimize/animation/zelmar_vek_minimization_proxy_geometry.h"

#include <algorithm>
#include <utility>

namespace zelmar {

namespace ProxyGeometry = ZelmarVekMinimizationProxyGeometry;

ZelmarVekMinimizationClipping::ZelmarVekMinimizationClipping(Rect sourceFrame, std::optional<Rect> sourceDisplayFrame,
                                                             Point coordinateOrigin, std::function<double()> now)
    : sourceFrame_(sourceFrame), sourceDisplayFrame_(sourceDisplayFrame), coordinateOrigin_(coordinateOrigin),
      now_(std::move(now)) {}

const std::optional<std::vector<Rect>>&
ZelmarVekMinimizationClipping::setDisplayFrame(std::optional<Rect> displayFrame) {
    displayFrame_ = displayFrame;
    if (displayFrame_) {
        visibleArea_ = ProxyGeometry::visibleArea(*displayFrame_, sourceFrame_, sourceDisplayFrame_, coordinateOrigin_);
    } else {
        visibleArea_.reset();
    }
    return visibleArea_;
}

void ZelmarVekMinimizationClipping::start(double duration) {
    // Only a start from Ready counts: a second one keeps the first timing, and one after `finish`
    // changes nothing.
    if (std::holds_alternative<Ready>(state_)) {
        state_ = Running{now_(), std::max(duration, 0.0)};
    }
}

void ZelmarVekMinimizationClipping::finish() {
    state_ = Finished{};
}

bool ZelmarVekMinimizationClipping::isRemote() const {
    return displayFrame_ && ProxyGeometry::isRemote(*displayFrame_, sourceDisplayFrame_);
}

double ZelmarVekMinimizationClipping::liftOpacity() const {
    if (!isRemote() || std::holds_alternative<Finished>(state_)) {
        return 0;
    }
    if (const auto* running = std::get_if<Running>(&state_)) {
        return ProxyGeometry::travelOpacity(running->start, running->duration, now_());
    }
    // Still Ready: a remote clip stays fully lifted until the flight begins.
    return 1;
}

} // namespace zelmar
