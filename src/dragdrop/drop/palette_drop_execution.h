#pragma once

// The executions of a drop onto a palette, each answering a PaletteDropOutcome:
//
// - a pinned item moved within its palette or brought from another palette, keeping its identity
//   and everything stored with it; a move the store could not make is not handled;
// - a divider moved within its palette; an application tile given a new fixed position;
// - files from another application pinned at the gap, or handed to the drop action of the cell
//   under the pointer. An action that fails after it started is logged and reported to the user
//   through the file operations' issue windows (a cancellation only logged).
//
// Gap indices count the cells the drop meaning considered; placements take them as they are, the
// item store takes `itemInsertionIndex` of them (cells the configuration does not store do not
// count). Every handled internal drop marks the drag handled in the registry; every change of a
// palette's items synchronizes the palette models and resolves the changed palettes again.
// Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dragdrop/drop/palette_drop_delegate.h"

namespace zelmar {

std::int64_t itemInsertionIndex(std::int64_t gapIndex, const std::vector<PalettePresentationItem>& cells,
                                const std::optional<PalettePresentationItemID>& excluded);

PaletteDropOutcome performPaletteItemDrop(const PaletteDropDelegate& delegate, const Uuid& itemID,
                                          const Uuid& sourcePaletteID, std::int64_t gapIndex);
PaletteDropOutcome performDividerDrop(const PaletteDropDelegate& delegate, const Uuid& dividerID,
                                      const Uuid& sourcePaletteID, std::int64_t gapIndex);
PaletteDropOutcome performApplicationPositionDrop(const PaletteDropDelegate& delegate,
                                                  const PalettePresentationItemID& cellID, const Uuid& sourcePaletteID,
                                                  std::int64_t gapIndex);
PaletteDropOutcome performExternalDrop(const PaletteDropDelegate& delegate, const DropMeaning& meaning,
                                       const PaletteDragInput& input);

// The one log line of a failed or cancelled drop action: "Drop action <id> failed|canceled for
// <paths>. Domain: …, code: …, reason: …, details: …".
std::string dropActionFailureMessage(const Error& error, const std::string& actionID, const std::vector<Url>& urls);
void reportDropActionFailure(const Error& error, const std::string& actionID, const std::vector<Url>& urls);

} // namespace zelmar
