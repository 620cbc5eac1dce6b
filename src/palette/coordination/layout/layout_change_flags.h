#pragma once

// Two comparisons between a palette model and the layout its window was last given, which choose
// how the window moves: whether the palette's cells are in an item transition (or changed since),
// and whether its sizing (icon size, padding, spacing, margin, end padding) changed. A window
// whose sizing changed never animates, so that it follows a live resize exactly.

#include "palette/coordination/layout/layout_history.h"

#include "palette_model/palette_model.h"

namespace zelmar {

// False without a history entry; true while an item transition is pending or running, or when the
// transition step moved, or the presentation step moved together with the displayed cells.
bool requiresItemTransitionAnimation(const PaletteModel& model, const LayoutHistories& history);

// A field that is not a number on either side counts as changed.
bool sizingDiffers(const LayoutHistory& history, const PaletteMetrics& metrics);

PresentationItemIDs presentationItemIDSet(const std::vector<PalettePresentationItem>& cells);
PaletteInstanceID instanceOf(const PaletteModel& model);

} // namespace zelmar
