#pragma once

// PaletteWindowGeometryReporter: what a palette's root view hands its window after each layout:
// the geometry it presented, for the viewport revision it laid out for. Without a presentation or
// a revision it reports nothing.
//
// Every length, point and rectangle that is not finite is made 0 before the report, and unusable
// metrics are repaired, as the geometry module repairs its inputs (one line per repaired report):
// equality compares doubles exactly, so a NaN would never equal the stored geometry and every
// report would be stored and delivered again, for ever.
// A value; main thread only. A layer of its own, so that views can include it without the
// coordinator.

#include "layout/geometry/geometry_input_repair.h"
#include "palette/window/frame/palette_window_frame_presentation.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace zelmar {

struct PaletteWindowGeometryReporter {
    std::shared_ptr<PaletteWindowFramePresentation> presentation;
    std::optional<std::uint64_t> revision;
    PalettePresentedWindowGeometry geometry;

    void update() const&;
    // Repairs the geometry itself rather than a copy of it.
    void update() &&;
};

// Every non-finite value of `geometry` made 0 and its metrics repaired, noted in `repair`.
void repairPresentedGeometry(PalettePresentedWindowGeometry& geometry, GeometryInputRepair& repair);
PalettePresentedWindowGeometry finitePresentedGeometry(PalettePresentedWindowGeometry geometry,
                                                       GeometryInputRepair& repair);

// What `PaletteWindowGeometryReporter::update` does, on a geometry the caller keeps: it is repaired
// in place and exchanged with the presentation's (`exchangePresentedGeometry`), so that a view
// reporting every frame builds the next report over the room of the one before.
void reportPresentedGeometry(PaletteWindowFramePresentation* presentation, std::optional<std::uint64_t> revision,
                             PalettePresentedWindowGeometry& geometry);

} // namespace zelmar
