#pragma once

// PalettePresentedWindowGeometry: the geometry the palette views report for what they laid out in
// one palette window, in screen space (y up). The window's hit tests, popovers, tooltips and the
// minimized windows' destinations use it. The metrics are the ones the views laid out with; item
// scales and gaps stay with the views.

#include "layout/geometry/metrics/palette_metrics.h"
#include "model/palettes/cells/palette_presentation_item.h"

#include "foundation/geometry.h"
#include "foundation/uuid.h"

#include <optional>
#include <unordered_map>
#include <vector>

namespace zelmar {

struct PaletteTooltipHitRegion {
    PalettePresentationItemID itemID;
    Rect cellFrame;
    std::optional<Rect> marginFrame;

    bool operator==(const PaletteTooltipHitRegion&) const = default;
};

// Where the palette will show its items once a running item transition has arrived: what a window
// minimized into the palette flies to.
struct PaletteTargetWindowGeometry {
    Rect frame;
    Rect layoutFrame;
    std::vector<PalettePresentationItemID> itemIDs;
    std::unordered_map<PalettePresentationItemID, Rect> artworkFrames;

    bool operator==(const PaletteTargetWindowGeometry&) const = default;
};

struct PalettePresentedWindowGeometry {
    Rect frame;
    // The items laid out, in order, and the metrics they were laid out with.
    std::vector<PalettePresentationItemID> items;
    std::optional<PaletteMetrics> metrics;
    Point contentOriginInScreen;
    std::optional<Rect> interactionFrame;
    // Present while the palette is magnified.
    std::optional<Rect> magnifiedBackgroundFrame;
    std::optional<Rect> magnifiedMarginFrame;
    std::optional<Rect> magnifiedEditFrame;
    std::unordered_map<PalettePresentationItemID, Rect> itemFrames;
    std::unordered_map<PalettePresentationItemID, Rect> artworkFrames;
    std::optional<PaletteTargetWindowGeometry> targetGeometry;
    std::vector<PaletteTooltipHitRegion> tooltipHitRegions;

    // Every field, those a magnified frame moves first: a report per frame mostly differs early.
    bool operator==(const PalettePresentedWindowGeometry& other) const {
        return frame == other.frame && contentOriginInScreen == other.contentOriginInScreen &&
               interactionFrame == other.interactionFrame &&
               magnifiedBackgroundFrame == other.magnifiedBackgroundFrame &&
               magnifiedMarginFrame == other.magnifiedMarginFrame && magnifiedEditFrame == other.magnifiedEditFrame &&
               tooltipHitRegions == other.tooltipHitRegions && itemFrames == other.itemFrames && items == other.items &&
               metrics == other.metrics && artworkFrames == other.artworkFrames &&
               targetGeometry == other.targetGeometry;
    }
};

} // namespace zelmar
