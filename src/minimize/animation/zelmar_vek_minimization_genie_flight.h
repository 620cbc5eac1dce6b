#pragma once

// ZelmarVekMinimizationGenieFlight: the timing of one genie flight and the corrections that bend it
// toward a destination that moved while it flies. A move is reached smoothly within 0.12 s, never
// later than the flight's end, and several moves overlap additively. Pure value; times in seconds.

#include "model/placement/palette_enumerations.h"

#include "foundation/geometry.h"

#include <vector>

namespace zelmar {

struct ZelmarVekMinimizationGenieFlight {
    static constexpr double kCorrectionTime = 0.12;

    struct Correction {
        Point origin;
        Size size;
        double start = 0;
        double duration = 0;
    };

    Rect sourceFrame;
    Rect destinationFrame;
    PaletteEdge paletteEdge = PaletteEdge::bottom;
    bool isRestoring = false;
    double startTime = 0;
    double duration = 0;
    Rect settledDestination;
    std::vector<Correction> corrections;

    static ZelmarVekMinimizationGenieFlight make(Rect source, Rect destination, PaletteEdge edge, bool isRestoring,
                                                 double startTime, double duration);

    double endTime() const { return startTime + duration; }
    // Linear progress at `time`, 0 to 1.
    double progress(double time) const;
    Rect destination(double time) const;
    void settleCorrections(double time);
    void retarget(Rect destination, double time);
};

} // namespace zelmar
