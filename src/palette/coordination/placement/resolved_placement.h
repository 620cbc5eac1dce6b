#pragma once

// The placement of a palette at one display resolution. A configuration keeps one placement per
// resolution it was shown at; for a resolution without one a placement is derived (from the
// display's shared position, else the relative placement, else the stored placement of the
// resolution nearest in size, rescaled to this edge) and stored at once, so the palette keeps that
// position from then on.
//
// The stored placement to rescale is the one whose resolution is nearest in width and height to
// the current one, compared by parsed numbers (ties and unparsable keys go by key order, the
// unparsable last): text order would prefer "800x600" to "2560x1440". The choice is logged.

#include "model/palettes/palette_configuration.h"
#include "model/placement/palette_instance_id.h"
#include "model/placement/palette_placement.h"
#include "model/placement/palette_position_settings.h"
#include "model/placement/resolution_key.h"

#include "display/display_identity.h"

#include <functional>
#include <optional>

namespace zelmar {

// Stores a placement and its relative form for one palette instance at one resolution.
using SynchronizeResolvedPlacement = std::function<void(const PalettePlacement&, const PaletteRelativePlacement&,
                                                        const PaletteInstanceID&, const ResolutionKey&)>;

// `configuration` must stay alive and unchanged for the call; storing may replace the palette
// model's, so callers that pass the model's own read what they need of it before.
struct PlacementResolutionInputs {
    const PaletteConfiguration& configuration;
    Uuid displayRecordID;
    // The palette's content length, computed only when a placement has to be derived.
    std::function<double()> contentLength;
};

// The placement stored for `key`, or a derived one, which is then stored through `synchronize`.
PalettePlacement resolvedPlacement(const PlacementResolutionInputs& inputs, const ResolutionKey& key,
                                   const DisplaySnapshot& screen, const SynchronizeResolvedPlacement& synchronize);

// The stored pair whose key is nearest to `current`; none when nothing is stored.
std::optional<std::pair<ResolutionKey, PalettePlacement>> nearestStoredPlacement(const PalettePlacements& placements,
                                                                                 const ResolutionKey& current);

// A palette shown at `length` whose position follows its display: its current placement written
// back for the display's resolution before the palette's display assignment changes. Nothing when
// its position is shared by its displays.
void persistResolvedPlacement(const PlacementResolutionInputs& inputs, double length, const DisplaySnapshot& screen,
                              const SynchronizeResolvedPlacement& synchronize);

ResolutionKey resolutionKey(const DisplaySnapshot& screen);

} // namespace zelmar
