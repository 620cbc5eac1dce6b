#pragma once

// The tooltip of a palette: `PaletteTooltipRequest` is what one cell would show, and
// `PaletteTooltipContent` the requests of all cells of one palette window with the state that
// allows or suppresses tooltips. Plain values, compared field by field (requests in order), so a
// window skips updates whose content did not change.
//
// `visibleRequest` chooses: nothing while the palette is hidden or tooltips are off; else the drop
// target's request during a drop; else the hovered cell's, unless a cell is pressed or a drag is
// under way. The first request with the chosen cell's identifier wins.

#include <optional>
#include <string>
#include <vector>

#include "model/palettes/cells/palette_presentation_item.h"

namespace zelmar {

struct PaletteTooltipRequest {
    PalettePresentationItemID itemID;
    std::string title;
    std::optional<std::string> subtitle;

    bool operator==(const PaletteTooltipRequest&) const = default;
};

struct PaletteTooltipContent {
    std::vector<PaletteTooltipRequest> requests;
    bool paletteIsVisible = false;
    bool showToolTips = false;
    std::optional<PalettePresentationItemID> pressedItemID;
    bool isDragSessionActive = false;
    std::optional<PalettePresentationItemID> dropTargetItemID;

    std::optional<PaletteTooltipRequest> visibleRequest(const std::optional<PalettePresentationItemID>& hovered) const;

    bool operator==(const PaletteTooltipContent&) const = default;
};

} // namespace zelmar
