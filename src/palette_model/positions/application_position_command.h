#pragma once

// Fixing or releasing an application's position in a palette, as the context menu and the drag to
// the removal target ask for it.
//
// - `showsSameApplication`: whether the cell a command was opened on still shows the same
//   application as the cell now laid out with its identifier: a pinned item stands behind it, both
//   carry an explicit claim key, or both are running applications of the same launch.
// - `configurationSettingApplicationPosition`: the configuration with the application's position
//   entered (making room on its side) or released. Releasing also takes the application's saved
//   cell out of the arrangement and writes the rest back; fixing a custom application records what
//   it is. Either way its deferred claim exclusions go.
// Pure value code; the position helpers log what they repair.

#include <cstdint>
#include <optional>
#include <string>

#include "layout/content/palette_content_layout.h"
#include "layout/content/palette_content_placement.h"

namespace zelmar {

bool showsSameApplication(const PalettePresentationItem& item, const PalettePresentationItem& current);

PaletteConfiguration configurationSettingApplicationPosition(PaletteConfiguration configuration,
                                                             std::optional<std::int64_t> position,
                                                             const std::string& claimKey,
                                                             const PaletteContentLayout& contentLayout, bool isEditing,
                                                             const PathDisplayName& displayName);

} // namespace zelmar
