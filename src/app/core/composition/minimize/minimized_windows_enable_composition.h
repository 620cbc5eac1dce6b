#pragma once

// The program's minimized-windows enable coordinator: its permissions model over the platform's
// permissions, the running applications and the workspace (reads on the permission status queue),
// its queue kept in the user's defaults, and its Accessibility step through the program's
// Accessibility permission coordinator. `minimizedWindowsEnableApply` is the re-application the minimization
// coordinator makes: the stored palettes (an observed read) and those that show minimized windows. Main thread only.

#include "app/core/app_component_inputs.h"
#include "app/core/composition/accessibility_permission_composition.h"
#include "app/core/composition/subgraphs/store_subgraph.h"
#include "settings/minimized/zelmar_vek_minimized_windows_enable_coordinator.h"

namespace zelmar::app {

std::shared_ptr<settings::ZelmarVekMinimizedWindowsEnableCoordinator>
makeMinimizedWindowsEnableCoordinator(const CompositionRuntime& runtime, Executor& permissionStatus,
                                      const StoreSubgraph& store, const AccessibilityPermission& accessibility);

// The Accessibility step of a request: the Accessibility permission coordinator's request for the
// minimized windows; a cancelled or closed request throws a cancellation, any other failure its error.
Task<void> authorizeForMinimizedWindows(std::shared_ptr<ZelmarVekAccessibilityPermissionCoordinator> coordinator,
                                        std::function<void()> proceed);

void minimizedWindowsEnableApply(const ZelmarStore& store,
                                 settings::ZelmarVekMinimizedWindowsEnableCoordinator& coordinator);

} // namespace zelmar::app
