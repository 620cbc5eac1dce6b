#pragma once

// ZelmarVekMinimizedWindowOrder: the one order of minimized windows everywhere the engine lists
// them: by `sequence` (the order their records were made, oldest first), equal sequences by the
// generation's text; equal texts keep their order. Pure functions; any thread.

#include "platform/identifiers.h"

#include "model/palettes/cells/zelmar_vek_minimized_window_descriptor.h"

#include <chrono>
#include <optional>
#include <vector>

namespace zelmar::ZelmarVekMinimizedWindowOrder {

bool precedes(const ZelmarVekMinimizedWindowDescriptor& lhs, const ZelmarVekMinimizedWindowDescriptor& rhs);

// Sorts stably into that order.
void sort(std::vector<ZelmarVekMinimizedWindowDescriptor>& descriptors);

// The minimized windows of the process `pid` launched at `launchDate` (both absent counts as the
// same launch, one absent as another), in that order; none for a process that is not alive
// (`pid` ≤ 0).
std::vector<ZelmarVekMinimizedWindowID>
minimizedWindowIDs(platform::Pid pid, const std::optional<std::chrono::system_clock::time_point>& launchDate,
                   const std::vector<ZelmarVekMinimizedWindowDescriptor>& descriptors);

} // namespace zelmar::ZelmarVekMinimizedWindowOrder
