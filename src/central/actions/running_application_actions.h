#pragma once

// RunningApplicationActions: what a click or a context-menu command does to a running application:
// bring it forward (with or without all its windows), reopen it, hide it or the others, reveal it,
// quit it, or force quit it and kill it when it outlives the grace period.
//
// - Process-level actions are used only for a verified live process (a record whose process
//   identifier is greater than 0); otherwise the logical action works from the bundle URL.
// - Every system call goes through the operations value, so each can be stood in for. Refusals and
//   failures are logged ("items", error unless said otherwise) and never passed on.
// - Asynchronous parts (reopening, the Force Quit escalation) run as tasks on the main executor and
//   are returned to the caller, which need not wait for them. They hold the actions weakly and the
//   operations as a copy taken when they began.
// Main thread only.

#include "running/operations/running_application_operations.h"

#include "model/applications/running_application_descriptor.h"
#include "model/palettes/palette_configuration.h"
#include "model/placement/running_application_behavior.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"
#include "foundation/async/spawn.h"
#include "foundation/url.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zelmar {

// Modifier flags of a click, as the event system reports them.
namespace modifier_flags {
inline constexpr std::uint64_t shift = 0x20000;
inline constexpr std::uint64_t option = 0x80000;
inline constexpr std::uint64_t command = 0x100000;
} // namespace modifier_flags

// The action a click with `modifierFlags` asks of a running application: Command wins over Shift;
// Option and Control do not change it.
RunningApplicationClickAction runningApplicationClickActionFor(const PaletteConfiguration& configuration,
                                                               std::uint64_t modifierFlags);

// "<name>, bundle <id|unknown>, recorded pid <pid>, ASN <high>:<low>|none"
std::string describeRunningApplication(const RunningApplicationDescriptor& descriptor);

class RunningApplicationActions : public std::enable_shared_from_this<RunningApplicationActions> {
    struct Private {};

public:
    using Application = platform::RunningApplicationRef;
    using Pending = std::optional<TaskHandle<void>>;

    struct Environment {
        RunningApplicationOperations operations;
        // The live record the running-application monitor holds for a descriptor, if any.
        std::function<platform::RunningApplicationRef(const RunningApplicationDescriptor&)> liveApplication;
        Executor* mainExecutor = nullptr;
        Clock* clock = nullptr;
        // Reveals one file in the file viewer (with security-scoped access around it).
        std::function<void(const Url&)> revealInFinder;
    };

    static std::shared_ptr<RunningApplicationActions> create(Environment environment);
    RunningApplicationActions(Private, Environment environment);

    // Told whenever one of our actions activates another application.
    std::function<void()> onAppActivationHandled;

    // A click on a running-application cell of `configuration`'s palette: the Option hide step,
    // then the chosen action. `onActionFinished` (the Finder's completion, when given) runs once the
    // action's asynchronous part, if any, has ended.
    Pending handleClick(const PaletteConfiguration& configuration, const RunningApplicationDescriptor& descriptor,
                        std::uint64_t modifierFlags, std::function<void()> onActionFinished = {});
    // Calls `finished` (when given) once `pending` has ended, at once when there is nothing to wait for.
    Pending finishAfter(Pending pending, std::function<void()> finished);
    // Carries out `action`; the task of its asynchronous part when it started one.
    Pending performRunningApplicationAction(RunningApplicationClickAction action, const Application& application,
                                            const RunningApplicationDescriptor& descriptor);
    // Quit and Force Quit from the context menu; a Force Quit answers its escalation task.
    Pending terminateRunningApplication(RunningApplicationTerminationAction action,
                                        const RunningApplicationDescriptor& descriptor);
    // Hides what `action` hides before a click on `clicked` (hidePrevious, hideOthers).
    void hideApplicationsBeforeClick(RunningApplicationClickAction action, const RunningApplicationIdentity& clicked);
    bool activateRunningApplication(const Application& application, const RunningApplicationDescriptor& descriptor,
                                    bool allWindows);
    // Applications that run in the background: refused unless the descriptor is marked so; opening
    // needs its bundle URL, stopping its serial number.
    Pending openBackgroundApplication(const RunningApplicationDescriptor& descriptor);
    Pending stopBackgroundApplication(const RunningApplicationDescriptor& descriptor);

    const RunningApplicationOperations& operations() const { return environment_.operations; }

private:
    Pending performLogicalApplicationAction(RunningApplicationClickAction action, const Application& application,
                                            const RunningApplicationDescriptor& descriptor);
    Pending performTermination(RunningApplicationTerminationAction action, const Application& application,
                               const RunningApplicationDescriptor& descriptor);
    Pending startReopen(const Application& application, const RunningApplicationDescriptor& descriptor,
                        bool allWindows);
    void reveal(const Application& application, const RunningApplicationDescriptor& descriptor, bool logsRefusal);

    static Task<void> reopen(std::weak_ptr<RunningApplicationActions> weak, Application application,
                             RunningApplicationDescriptor descriptor, bool allWindows);
    // Opens the application at `url`; a failure is logged with `verb` and answers nothing.
    static Task<std::optional<Application>> openApplication(RunningApplicationOperations operations, Url url,
                                                            RunningApplicationDescriptor descriptor, std::string verb);
    static Task<void> openInBackground(RunningApplicationOperations operations, Url url,
                                       RunningApplicationDescriptor descriptor);
    static Task<void> stopInBackground(RunningApplicationOperations operations,
                                       RunningApplicationDescriptor descriptor);
    static Task<void> escalateAfterGracePeriod(std::weak_ptr<RunningApplicationActions> weak,
                                               RunningApplicationOperations operations, Application application,
                                               platform::Pid processIdentifier, std::string localizedName,
                                               Clock* clock);

    Environment environment_;
};

} // namespace zelmar
