#pragma once

// The program's minimized-windows enable coordinator: its permissions model over the platform's
// permissions, the running applications and the workspace (reads on the permission status queue),
// its queue kept in the user's defaults, and its Accessibility step through the components' own
// authorization. `minimizedWindowsEnableApply` is the re-application the minimization coordinator
// makes: the stored palettes (an observed read) and those that show minimized windows.
// Main thread only.

#include "app/core/app_components.h"

namespace zelmar::app {

std::shared_ptr<settings::ZelmarVekMinimizedWindowsEnableCoordinator>
makeMinimizedWindowsEnableCoordinator(AppComponents& components, const platform::Host& host, Executor& main);

// Until the Accessibility permission coordinator asks the user, an untrusted process is refused
// (the request stays queued and is enabled once access is granted in System Settings).
Task<void> refuseUntrustedAccessibility(std::shared_ptr<platform::Permissions> permissions,
                                        std::function<void()> proceed);

void minimizedWindowsEnableApply(AppComponents& components);

} // namespace zelmar::app
