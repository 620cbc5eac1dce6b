#pragma once

// ZelmarVekApplicationWindowRestoration: restores, in one action, every window of one running
// application that Accessibility reports as minimized, then brings the application forward. It is
// the native half of "Unminimize All Windows": it waits for the task of the first half (the
// windows held in palettes) before it touches a window.
//
// - The work is bound to one process: whenever the running application no longer matches the
//   descriptor it was started for (quit, relaunched under the same process identifier), it stops;
//   windows restored before that stay restored and nothing is activated.
// - Other applications' windows are restored through Accessibility once access is authorized,
//   with elements of its own (0.5 s time-outs), on the walk executor, never on the main thread;
//   the checks of the application run on the main thread between the windows. This program's own
//   windows are restored directly, without asking.
// - A window on no Space is left minimized; one whose number cannot be read is restored anyway.
// - Cancellation is cooperative: tested before the authorization, the walk, each window and each
//   restore; a cancelled restoration activates nothing.

#include "model/applications/running_application_descriptor.h"

#include "platform/apps/running_applications.h"
#include "platform/windows/accessibility.h"

#include "foundation/async/executors/executor.h"
#include "foundation/async/spawn.h"
#include "foundation/async/task.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelmar {

class ZelmarVekApplicationWindowRestoration {
public:
    // How a request for Accessibility ended.
    struct Authorization {
        enum class Outcome { granted, cancelled, failed };
        Outcome outcome = Outcome::granted;
        // The failure's description.
        std::string description;
    };

    struct Environment {
        platform::RunningApplications* runningApplications = nullptr;
        platform::Accessibility* accessibility = nullptr;
        MainExecutor* mainExecutor = nullptr;
        // Where the Accessibility walk runs.
        Executor* walkExecutor = nullptr;
        platform::Pid ownProcess = 0;
        // Whether the window server places a window on a Space; none when it cannot tell.
        std::function<std::optional<bool>(platform::WindowNumber)> windowHasAssignedSpace;
        // Asks for Accessibility to restore all windows of the named application.
        std::function<Task<Authorization>(std::string applicationName)> authorize;
        // Lets another application take activation from this program before it is brought forward.
        std::function<void(const platform::RunningApplicationRef&)> yieldActivation;
        // Deminiaturizes this program's own minimized windows, stopping when `cancelled` answers
        // true; answers how many it restored.
        std::function<std::size_t(std::function<bool()> cancelled)> restoreOwnWindows;
        // Activates this program through its application object, after its own windows came back.
        std::function<void()> activateOwnApplication;
    };

    // The verdict on one window.
    enum class Decision { skip, restore, failed };

    static constexpr float restorationTimeout = 0.5F;

    explicit ZelmarVekApplicationWindowRestoration(Environment environment);
    // Cancels the restorations it started that still run: their walks hop to executors that may
    // go with the program around it.
    ~ZelmarVekApplicationWindowRestoration();
    ZelmarVekApplicationWindowRestoration(const ZelmarVekApplicationWindowRestoration&) = delete;
    ZelmarVekApplicationWindowRestoration& operator=(const ZelmarVekApplicationWindowRestoration&) = delete;

    // Main thread. None (logged) when the application cannot be resolved.
    std::optional<TaskHandle<void>> start(const RunningApplicationDescriptor& descriptor,
                                          std::optional<TaskHandle<void>> after);

    // The running application the descriptor still describes (and, when given, that is `expected`);
    // none, logged, when it is stale or gone. Main thread.
    static platform::RunningApplicationRef resolveApplication(const Environment& environment,
                                                              const RunningApplicationDescriptor& descriptor,
                                                              const platform::RunningApplicationRef& expected);

private:
    std::shared_ptr<const Environment> environment_;
    std::vector<TaskHandle<void>> running_;
};

} // namespace zelmar
