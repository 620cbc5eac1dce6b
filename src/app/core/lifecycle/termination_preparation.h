#pragma once

// TerminationPreparation: the asynchronous half of a quit. It waits for the reservation's
// release (or reads its mask when no release runs), then for the screenshot protection's
// transition, each within `kReleaseBound` with one error line when the bound passes, and then
// asks the Dock preference controller to restore the user's Dock; `completion` runs once, on the
// main thread, when that restore is done.
//
// - Each `begin` starts a preparation; only the latest one can be cancelled.
// - `cancel`, and the destructor, end a preparation under way without its completion.
// - The task holds the reservation weakly and the Dock preference controller, which it finishes with.
// Main thread only.

#include "app/core/composition/subgraphs/dock_subgraph.h"

#include "foundation/async/spawn.h"

#include <functional>
#include <memory>
#include <optional>

namespace zelmar::app {

class TerminationPreparation {
public:
    // How long the quit waits for the Dock's release, and then for the screenshot transition.
    static constexpr Duration kReleaseBound = std::chrono::seconds(6);

    TerminationPreparation(MainExecutor& executor, Clock& clock) : executor_(executor), clock_(clock) {}

    ~TerminationPreparation() { cancel(); }
    TerminationPreparation(const TerminationPreparation&) = delete;
    TerminationPreparation& operator=(const TerminationPreparation&) = delete;

    void begin(const DockSubgraph& dock, std::function<void()> completion);
    // Ends a preparation under way; its completion never runs.
    void cancel();

private:
    static Task<void> finish(std::weak_ptr<ZelmarVekDockReservationCoordinator> reservation,
                             std::optional<TaskHandle<bool>> stopping, std::optional<TaskHandle<void>> transition,
                             std::shared_ptr<ZelmarVekDockSettingsController> dockSettings, Clock* clock,
                             Executor* executor, std::function<void()> completion);

    MainExecutor& executor_;
    Clock& clock_;
    std::optional<TaskHandle<void>> task_;
};

} // namespace zelmar::app
