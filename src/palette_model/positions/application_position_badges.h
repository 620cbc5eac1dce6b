#pragma once

// Application position badges: the position number each application cell shows while an
// application-position preview runs. A number is the cell's place among the numbered cells of its
// section in the given list (the Handoff cell, minimized windows and excluded cells take no place),
// counted from the section's start when the application's stored position is positive and from its
// end when it is negative. Only applications without a pinned item get one, and only those with a
// fixed position or the dragged one, and only when the positions hold a key for them. Pure.

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "layout/content/content_layout_filters.h"
#include "model/applications/application_grouping_identifier.h"
#include "model/palettes/cells/palette_presentation_item.h"

namespace zelmar {

using ApplicationPositionBadges = std::unordered_map<PalettePresentationItemID, std::int64_t>;

ApplicationPositionBadges applicationPositionBadges(
    const std::vector<PalettePresentationItem>& displayedItems, const ApplicationPositions& positions,
    const std::optional<PalettePresentationItemID>& draggedApplicationID, const PresentationItemIDs& excludedItemIDs);

} // namespace zelmar
