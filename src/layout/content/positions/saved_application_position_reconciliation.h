#pragma once

// Saved-application position reconciliation: what the fixed positions become when an arrangement
// made outside edit mode is written back while saved applications (hidden, not running) sit in it.
//
// Every saved application keeps its place relative to its neighbours: its position moves by as many
// cells as were added or removed between it and the edge it counts from. On each side where that
// happened the other claims are spread again, keeping their former order: without a moved cell a
// claim that follows saved applications moves outward only as far as needed to leave each of them
// a distinct position below it; with a moved cell the other claims keep theirs and the saved
// applications avoid them. The result is kept unique by `uniqueFixedApplicationPositions`.

#include <cstdint>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "layout/content/palette_content_placement.h"
#include "model/applications/application_grouping_identifier.h"
#include "model/palettes/cells/palette_presentation_item.h"

namespace zelmar {

// Per saved-application cell, the number of anchors of its section before and after it. Anchors are
// the cells that are neither saved applications, nor the Handoff cell, nor excluded from placement.
using AnchorCounts = std::unordered_map<PalettePresentationItemID, std::pair<std::int64_t, std::int64_t>>;
AnchorCounts savedApplicationAnchorCounts(const std::vector<PalettePresentationItem>& cells,
                                          const PaletteContentPlacement& placement);

// `magnitudes.size()` strictly placed magnitudes after `next`, each at least its own, below the free
// magnitudes under `upper` (none when `isTail`), avoiding `occupied`.
enum class SpreadEnd { beforeNextClaim, tail };
std::vector<std::int64_t> spreadApplicationPositions(const std::vector<std::int64_t>& magnitudes, std::int64_t next,
                                                     std::int64_t upper, SpreadEnd end,
                                                     const std::set<std::int64_t>& occupied);

ApplicationPositions reconciledApplicationPositions(const ApplicationPositions& positions,
                                                    const std::vector<PalettePresentationItem>& baseline,
                                                    const std::vector<PalettePresentationItem>& ordered,
                                                    const PaletteContentPlacement& placement);

} // namespace zelmar
