#pragma once

// The first launch's palette: which stored palette to introduce (the preferred displays first,
// then the rest in directory order; on a display the first non-empty edge group of bottom, left,
// right, top decides, a centred palette before the others), the new palette's free name on its
// display (from the preset's default name in the user's language), and where it is tried: beside a
// bottom Dock at either end of the bottom edge, else at its centre. Main thread only.

#include <optional>
#include <string>
#include <vector>

#include "display/display_directory.h"
#include "model/palettes/palette_configuration.h"
#include "model/templates/palette_preset.h"

namespace zelmar {

class ZelmarStore;

std::optional<PaletteConfiguration>
firstLaunchPaletteCandidate(const ZelmarStore& store, const DisplayDirectory& displayDirectory,
                            const std::vector<platform::DisplayID>& preferredDisplayNumbers);
std::string firstLaunchPaletteName(const ZelmarStore& store, const Uuid& displayRecordID, const PalettePreset& preset);
std::vector<PreferredPaletteLocation> firstLaunchPaletteLocations(PaletteEdge dockEdge);

} // namespace zelmar
