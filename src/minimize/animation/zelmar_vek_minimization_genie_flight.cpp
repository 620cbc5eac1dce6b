/*
 * Computes where a genie flight is heading at a given time. `retarget` records each move as a
 * difference from the previous target, and `destination` adds the eased differences to the settled
 * frame. Apart from rounding, the settled frame plus all pending corrections equals
 * `destinationFrame`, and both mutating methods keep it so.
 */
#include "minimize/animation/zelmar_vek_minimization_genie_flight.h"

#include "minimize/animation/zelmar_vek_minimization_genie_geometry.h"

#include <algorithm>
#include <cmath>

namespace zelmar {

ZelmarVekMinimizationGenieFlight ZelmarVekMinimizationGenieFlight::make(Rect source, Rect destination, PaletteEdge edge,
                                                                        bool isRestoring, double startTime,
                                                                        double duration) {
    return {source, destination, edge, isRestoring, startTime, duration, destination, {}};
}

double ZelmarVekMinimizationGenieFlight::progress(double time) const {
    if (!(duration > 0)) {
        return 1;
    }
    return std::clamp((time - startTime) / duration, 0.0, 1.0);
}

Rect ZelmarVekMinimizationGenieFlight::destination(double time) const {
    // Answers the target itself at the end, free of the rounding of the summed corrections.
    if (time >= endTime()) {
        return destinationFrame;
    }
    Rect rect = settledDestination;
    for (const Correction& correction : corrections) {
        double weight = 1;
        if (correction.duration > 0) {
            const double x = (time - correction.start) / correction.duration;
            // A move of 100 made at 10.00 s with 0.12 s to run has added 50 by 10.06 s. A
            // correction without duration skips the division and applies in full.
            weight = x < 0 ? 0 : genieEase(std::min(x, 1.0));
        }
        rect.origin.x += correction.origin.x * weight;
        rect.origin.y += correction.origin.y * weight;
        rect.size.width += correction.size.width * weight;
        rect.size.height += correction.size.height * weight;
    }
    // Never a collapsed rectangle: the geometry divides by the destination's length.
    rect.size.width = std::max(std::fabs(rect.size.width), 0.001);
    rect.size.height = std::max(std::fabs(rect.size.height), 0.001);
    return rect;
}

void ZelmarVekMinimizationGenieFlight::settleCorrections(double time) {
    // Looking at the front is enough: for moves recorded in time order, the end times never
    // decrease. Folding one in leaves the drawn frame unchanged, since a finished correction
    // already had weight 1.
    while (!corrections.empty() && time >= corrections.front().start + corrections.front().duration) {
        const Correction& first = corrections.front();
        settledDestination.origin.x += first.origin.x;
        settledDestination.origin.y += first.origin.y;
        settledDestination.size.width += first.size.width;
        settledDestination.size.height += first.size.height;
        corrections.erase(corrections.begin());
    }
}

void ZelmarVekMinimizationGenieFlight::retarget(Rect destination, double time) {
    settleCorrections(time);
    if (destination == destinationFrame) {
        return;
    }
    const Point origin{destination.minX() - destinationFrame.minX(), destination.minY() - destinationFrame.minY()};
    const Size size{destination.size.width - destinationFrame.size.width,
                    destination.size.height - destinationFrame.size.height};
    // In a flight ending at 10.5 s, a move at 10.2 s gets the full 0.12 s, one at 10.45 s only
    // 0.05 s.
    corrections.push_back({origin, size, time, std::min(std::max(endTime() - time, 0.0), kCorrectionTime)});
    destinationFrame = destination;
}

} // namespace zelmar
