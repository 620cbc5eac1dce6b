#pragma once

// Clicks the central model handles on the spot, before a click becomes an asynchronous primary
// action: the Handoff item, windows minimized into the palette, pinned applications that already
// run in a palette without running-application cells, and running-application cells. Also the
// "show all windows" and "unminimize all windows" requests of the context menu and the launch state of a cell.
//
// - A handled click is final: nothing else runs for it, also when what it asked for could not be
//   done (the palette went away, no callback is bound).
// - Option restores the clicked process's minimized windows (same process identifier and launch
//   date), Option-Command every minimized window of the palette.
// Main thread only; the functions act through the model's public operations and callbacks.

#include "foundation/async/spawn.h"
#include "foundation/uuid.h"
#include "model/applications/running_application_descriptor.h"
#include "model/palettes/cells/palette_presentation_item.h"
#include "model/placement/palette_instance_id.h"

#include <cstdint>
#include <optional>

namespace zelmar {

class ZelmarModel;

namespace item_clicks {

bool handleImmediateItemClick(ZelmarModel& model, const PalettePresentationItem& cell, const Uuid& paletteID,
                              const std::optional<Uuid>& displayRecordID, std::uint64_t modifierFlags);
// Nothing without a live process.
std::optional<TaskHandle<void>> showAllWindows(ZelmarModel& model, const RunningApplicationDescriptor& descriptor,
                                               const PaletteInstanceID& instance);
bool handlePinnedApplicationClick(ZelmarModel& model, const PalettePresentationItem& cell,
                                  const PaletteInstanceID& instance);
// Restores every minimized window of the application: those the palette instance shows as cells
// and, through the restoration of all its windows, the rest. Nothing without a live process.
void unminimizeAllApplicationWindows(ZelmarModel& model, const RunningApplicationDescriptor& descriptor,
                                     const PaletteInstanceID& instance);
bool isApplicationLaunching(const ZelmarModel& model, const PalettePresentationItem& cell);

// The minimized windows a click on `clicked` restores, in palette order.
std::vector<ZelmarVekMinimizedWindowID> minimizedWindowsToRestore(const std::vector<PalettePresentationItem>& cells,
                                                                  const ZelmarVekMinimizedWindowDescriptor& clicked,
                                                                  std::uint64_t modifierFlags);

} // namespace item_clicks
} // namespace zelmar
