#pragma once

// The geometry of an empty palette's placeholder (a dashed rounded outline centred along the item
// area) and the dashed outline style it shares with spacer cells in edit mode. The drop side asks
// for the same rectangle to tell whether a drop lands on the placeholder. Pure.
//
// Rounding to device pixels: with k the larger of 1 and the display scale, v becomes the whole
// number nearest to v·k (halves away from zero) divided by k; a scale below 1, 0 included, counts
// as 1. A display scale that is not finite counts as 1, other non-finite numbers as 0 (logged).

#include <optional>
#include <vector>

#include "foundation/geometry.h"
#include "layout/geometry/metrics/palette_metrics.h"
#include "model/palettes/cells/palette_presentation_item.h"

namespace zelmar {

double roundToDevicePixels(double value, double displayScale);

struct DashedOutlineStyle {
    // Drawn, then skipped.
    std::vector<double> dashes;
    double cornerRadius = 0;
    double lineWidth = 0;

    bool operator==(const DashedOutlineStyle&) const = default;
};

// Dashes 6n and 4n, radius 8n and width 2n with n = scaled icon size / 64, each rounded.
DashedOutlineStyle dashedOutlineStyle(double scaledIconSize, double displayScale);

// A palette without displayed items shows the placeholder, except while it hides an item being
// dragged out of it.
bool showsEmptyPlaceholder(bool displayedItemsAreEmpty, const std::optional<PalettePresentationItemID>& hiddenItemID);

// In the item area's coordinates (origin top left, y down): 3d long and d deep, centred along it.
Rect placeholderFrame(const PaletteMetrics& metrics, double displayScale);

} // namespace zelmar
