#pragma once

// The Dock mirror in the running program: the badge system access over the host's Accessibility,
// its snapshot source and bundle identifier resolver on the source's queue, its standing checks on
// the ticks' grid, and what that source does between requests: the
// bundles behind the Dock's items observed on disk (on their own queue) and Handoff titles looked
// up among the installed applications of the user, local and system application folders (on the
// discovery's queue, its folders watched on another). Deadlines are seconds of the clock's uptime.

#include "app/core/app_component_inputs.h"

#include "dock/mirror/zelmar_vek_dock_badge_accessing.h"

#include "platform/host.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/clocks/tick_grid.h"
#include "foundation/async/executors/executor.h"

#include <memory>

namespace zelmar::app {

std::shared_ptr<ZelmarVekDockBadgeAccessing> dockBadgeSystemAccess(const platform::Host& host, MainExecutor& main,
                                                                   Clock& clock, TickGrid& ticks, AppQueues& queues);

} // namespace zelmar::app
