#include "palette_model/content/palette_tooltip_content.h"

#include <algorithm>

namespace zelmar {

std::optional<PaletteTooltipRequest>
PaletteTooltipContent::visibleRequest(const std::optional<PalettePresentationItemID>& hovered) const {
    if (!paletteIsVisible || !showToolTips) {
        return std::nullopt;
    }
    std::optional<PalettePresentationItemID> chosen = dropTargetItemID;
    if (!chosen && !pressedItemID && !isDragSessionActive) {
        chosen = hovered;
    }
    if (!chosen) {
        return std::nullopt;
    }
    const auto found = std::find_if(requests.begin(), requests.end(),
                                    [&](const PaletteTooltipRequest& request) { return request.itemID == *chosen; });
    return found == requests.end() ? std::nullopt : std::optional(*found);
}

} // namespace zelmar
