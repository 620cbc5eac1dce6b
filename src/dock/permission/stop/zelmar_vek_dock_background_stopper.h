#pragma once

// ZelmarVekDockBackgroundStopper: stops an application that runs in the background by pressing the
// Dock's own stop item in that application's Dock menu; it never talks to the application.
//
// - `stop` checks the trust, takes the Dock's stop titles (none: `localizationUnavailable`), checks
//   with the private registry that the application is still the same background process, finds
//   the Dock, walks its Accessibility tree (at most 256 elements, each with a 1.0 s messaging
//   time-out, within 10 s of finding the Dock), refuses when a menu is open already, finds the one
//   application Dock item of the application's bundle, asks for its menu and waits for it
//   (DockMenuWatch), then presses the one enabled item titled with a stop title, after checking the
//   application and the item's bundle once more.
// - After a failure once the menu was asked for, the menu is closed again ("AXCancel"), in a task
//   of its own that cancellation does not stop; a failed closing is only logged.
// - Every failure but cancellation is logged with the application and its identity, and comes back
//   as a DockBackgroundStopFailure error; a cancelled stop comes back as a cancellation.
// - It returns once the stop item was pressed; it does not wait for the application to end.
// Main thread only; every Accessibility call blocks at most its element's 1.0 s time-out.

#include "dock/permission/stop/dock_background_stop_failure.h"
#include "dock/permission/stop/dock_menu_watch.h"

#include "running/launch_services/launch_services_running_application_sourcing.h"

#include "model/applications/running_application_descriptor.h"

#include "platform/windows/accessibility.h"

#include "foundation/async/task.h"
#include "foundation/error.h"
#include "foundation/expected.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zelmar {

class ZelmarVekDockBackgroundStopper {
public:
    struct Environment {
        DockMenuWatchEnvironment system;
        // The Dock's titles of its stop item, in every language it offers.
        std::function<std::set<std::string>()> stopTitles;
        // A new source of the private registry's records for one stop; none when it cannot be bound.
        std::function<std::shared_ptr<LaunchServicesRunningApplicationSourcing>()> makeApplicationSource;
        // A file path with its symbolic links resolved.
        std::function<std::string(const std::string&)> resolvingSymlinks;
    };

    // One child of an opened menu.
    struct MenuItem {
        std::optional<std::string> role;
        std::optional<std::string> title;
        bool isEnabled = false;
        bool operator==(const MenuItem&) const = default;
    };

    static constexpr std::size_t dockElementLimit = 256;

    static Task<Expected<void, Error>> stop(std::shared_ptr<const Environment> environment,
                                            RunningApplicationDescriptor application);

    // The index of the one enabled item whose title is a stop title; `stopUnavailable` otherwise.
    static Expected<std::size_t, Error> findStopMenuItem(const std::vector<MenuItem>& items,
                                                         const std::set<std::string>& titles);
    static void logMetadataReadFailure(const std::string& message);
};

} // namespace zelmar
