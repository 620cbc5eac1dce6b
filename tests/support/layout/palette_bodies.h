#pragma once

// Where the palettes of a display stand once laid out: each one's body (the content rectangle of
// its window) in screen coordinates, and the pairs of bodies that cover a common area. Geometry
// tests use it to check that no two palettes of a display share screen space.

#include <cstddef>
#include <string>
#include <vector>

#include "foundation/geometry.h"
#include "layout/geometry/placement/edge_layout_solver.h"
#include "layout/geometry/placement/palette_frame_solution.h"

namespace zelmar::test_support {

struct PaletteBody {
    Uuid id;
    PaletteEdge edge = PaletteEdge::bottom;
    Rect frame;
    bool ignoresConflicts = false;
    bool overlapAllowed = false;
};

// The body of `metrics` drawn as `resolved` says on `display`.
inline Rect paletteBodyOnScreen(PaletteMetrics metrics, const ResolvedPalette& resolved,
                                const DisplaySnapshot& display) {
    metrics.setRuntimeScale(resolved.runtimeScale);
    metrics.flexibleSpacerExtraLength = resolved.flexibleSpacerExtraLength;
    return PaletteFrameSolution::solve(resolved.edge, metrics, display, resolved.resolvedOffset).contentRectOnScreen();
}

// The bodies of every resolved palette that has an input.
inline std::vector<PaletteBody> paletteBodies(const std::vector<SolverInput>& inputs,
                                              const std::vector<ResolvedPalette>& resolution,
                                              const DisplaySnapshot& display) {
    std::vector<PaletteBody> bodies;
    for (const ResolvedPalette& resolved : resolution) {
        for (const SolverInput& input : inputs) {
            if (input.id == resolved.id) {
                bodies.push_back({resolved.id, resolved.edge, paletteBodyOnScreen(input.metrics, resolved, display),
                                  input.ignorePaletteConflict, resolved.overlapAllowed});
            }
        }
    }
    return bodies;
}

// How far two rectangles overlap on the axis where they overlap least (0 when they do not).
inline double overlapDepth(const Rect& a, const Rect& b) {
    const double across = std::min(a.maxX(), b.maxX()) - std::max(a.minX(), b.minX());
    const double along = std::min(a.maxY(), b.maxY()) - std::max(a.minY(), b.minY());
    return std::max(0.0, std::min(across, along));
}

// Every pair of bodies of palettes that share the display's edges and overlap by more than
// `tolerance` points (windows start on whole points, so touching bodies may overlap by less than
// one), described for a failure message.
inline std::vector<std::string> overlappingBodies(const std::vector<PaletteBody>& bodies, double tolerance = 1) {
    const auto describe = [](const PaletteBody& body) {
        return body.id.uuidString().substr(0, 8) + " (" + std::string(rawValue(body.edge)) + ") at " +
               std::to_string(body.frame.minX()) + "," + std::to_string(body.frame.minY()) + " " +
               std::to_string(body.frame.width()) + "x" + std::to_string(body.frame.height()) +
               (body.overlapAllowed ? " overlap allowed" : "");
    };
    std::vector<std::string> found;
    for (std::size_t first = 0; first < bodies.size(); ++first) {
        for (std::size_t second = first + 1; second < bodies.size(); ++second) {
            const PaletteBody& a = bodies[first];
            const PaletteBody& b = bodies[second];
            if (a.ignoresConflicts || b.ignoresConflicts) {
                continue;
            }
            if (overlapDepth(a.frame, b.frame) > tolerance) {
                found.push_back(describe(a) + " and " + describe(b));
            }
        }
    }
    return found;
}

} // namespace zelmar::test_support
