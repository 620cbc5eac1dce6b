#pragma once

// DisplayLayoutPass: the layout of every palette of one display in one synchronous pass. It solves
// the top and bottom palettes, then the side palettes clear of the corners those occupy (both
// through the layout history and the resolution caches), writes the solved anchor, offset, scale
// and rendered metrics into each palette model, records each palette's layout history, stores
// placements that had to be re-anchored or were derived for a new resolution, and says where
// each palette's window goes and how it moves there. It creates, moves and closes no window
// itself: the coordinator does that with what it answers.
//
// A refresh that changes nothing writes nothing: model writes store only differing values, and a
// re-anchored placement is stored only when it differs from the stored one. Main thread only.

#include "palette/coordination/layout/edge_layout_solve.h"
#include "palette/coordination/layout/layout_history.h"

#include "central/zelmar_model.h"
#include "display/display_directory.h"
#include "layout/geometry/placement/display_layout_resolution_cache.h"
#include "layout/geometry/placement/palette_frame_solution.h"
#include "ui/animation/animation.h"

#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace zelmar {

// What the coordinator keeps from one refresh to the next.
struct LayoutMemory {
    LayoutHistories history;
    // Whole displays, and their top and bottom edges.
    DisplayLayoutResolutionCache displayCache;
    DisplayLayoutResolutionCache horizontalCache;
};

// Where one palette's window goes.
struct PaletteWindowPlacement {
    PaletteInstanceID instance;
    std::shared_ptr<PaletteModel> model;
    PaletteFrameSolution solution;
    // The palette is being moved as a whole: its window stays where the drag put it.
    bool isDragged = false;
    // How an existing window moves there; the window takes its frame at once when `animates` is false.
    std::optional<ui::Animation> animation;
    bool animates = false;
};

struct DisplayLayoutOutcome {
    // Every palette instance the display resolved, also those that were skipped.
    std::set<PaletteInstanceID> instances;
    std::vector<PaletteWindowPlacement> windows;
};

struct DisplayLayoutContext {
    ZelmarModel& model;
    LayoutMemory& memory;
    const std::set<PaletteInstanceID>& activeIconSizeSliderInstanceIDs;
    const std::optional<PaletteInstanceID>& draggingInstanceID;
    bool animated = true;
};

DisplayLayoutOutcome refreshDisplay(const DisplayDirectory::AttachedDisplay& display, DisplayLayoutContext& context);

// The ease of item changes and the spring of a drop gap opening or closing.
ui::Animation itemChangeAnimation();
ui::Animation dragGapAnimation();

} // namespace zelmar
