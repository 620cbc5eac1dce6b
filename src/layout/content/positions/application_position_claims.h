#pragma once

// Application position claims: the rules of fixed application positions that do not depend on one
// layout pass.
//
// A fixed application position names a cell of the running-application section: 1, 2, … from the
// leading end, -1, -2, … from the trailing end; the supported range is -1,000,000 … 1,000,000.
// Positions are kept per claim key in a palette's `runningApplicationPositions`; several
// applications may share a position.
//
// - `uniqueFixedApplicationPositions` normalizes a map and, on a side where some value lies beyond
//   the range, spreads that side to strictly increasing magnitudes in their former order, each at
//   least its own clamped magnitude. Every clamped position is logged once, on the storage logger.
// - `insertingFixedApplicationPosition` gives an application a position and moves the claims of
//   that side at or beyond it one place outward.
// - `applicationPositionsFromDisplayedCells` rewrites the stored positions to where the claimed
//   applications are shown, each keeping its side.
// - `applicationPositionForSlot` and `applicationPositionForGap` turn a slot or a gap of a drag
//   into a position.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "model/applications/application_grouping_identifier.h"
#include "model/palettes/cells/palette_presentation_item.h"
#include "model/palettes/palette_configuration.h"

namespace zelmar {

// The normalized claim key under which the pinned application item behind a cell holds its
// application; nothing for other cells and while the application's identity is unsettled.
std::optional<std::string> pinnedApplicationClaimKey(const PalettePresentationItem& cell);
// The standardized path of the application bundle an application cell shows, when it is a file.
std::optional<std::string> applicationBundlePath(const PalettePresentationItem& cell);
bool isOutsideClaimKeys(std::string_view claimKey, const std::set<std::string>& normalizedClaimKeys);

ApplicationPositions uniqueFixedApplicationPositions(const ApplicationPositions& positions);
// `requested` absent or 0 only takes the application's claim out of the map. An empty key changes
// nothing but the normalization and is logged.
ApplicationPositions insertingFixedApplicationPosition(std::optional<std::int64_t> requested, std::string_view claimKey,
                                                       const ApplicationPositions& positions);
// Not normalized; the caller normalizes before storing.
ApplicationPositions applicationPositionsFromDisplayedCells(const std::vector<PalettePresentationItem>& cells,
                                                            const PaletteConfiguration& configuration);

// End-aware counting puts the second half of the cells on the trailing side.
enum class SlotCounting { plain, endAware };
std::int64_t applicationPositionForSlot(std::int64_t slot, std::int64_t count, SlotCounting counting);
// `positions`: the current positions of the application cells in displayed order; `initial` and
// `initialSlot`: the dragged application's position and 1-based slot when the drag began.
std::int64_t applicationPositionForGap(std::int64_t gap, const std::vector<std::optional<std::int64_t>>& positions,
                                       std::int64_t initial, std::int64_t initialSlot);

} // namespace zelmar
