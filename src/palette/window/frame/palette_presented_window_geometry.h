#pragma once

// PalettePresentedWindowGeometry: the geometry the palette views report for what they laid out in
// one palette window, in screen space (y up). The window's hit tests, popovers and tooltips use it.
// This record holds the frames the window part reads; the views' own layout values (metrics, item
// scales, gaps) stay with the views.

#include "model/palettes/cells/palette_presentation_item.h"

#include "foundation/geometry.h"
#include "foundation/uuid.h"

#include <map>
#include <optional>
#include <vector>

namespace zelmar {

struct PaletteTooltipHitRegion {
    PalettePresentationItemID itemID;
    Rect cellFrame;
    std::optional<Rect> marginFrame;

    bool operator==(const PaletteTooltipHitRegion&) const = default;
};

struct PalettePresentedWindowGeometry {
    Rect frame;
    Point contentOriginInScreen;
    std::optional<Rect> interactionFrame;
    // Present while the palette is magnified.
    std::optional<Rect> magnifiedBackgroundFrame;
    std::optional<Rect> magnifiedMarginFrame;
    std::optional<Rect> magnifiedEditFrame;
    std::map<Uuid, Rect> itemFrames;
    std::vector<PaletteTooltipHitRegion> tooltipHitRegions;

    bool operator==(const PalettePresentedWindowGeometry&) const = default;
};

} // namespace zelmar
