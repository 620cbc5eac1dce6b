#pragma once

// ZelmarVekMinimizationDestinationWait: a minimize batch's wait for its palette cells. For each
// window in turn: its display must have a palette that takes flights; then the batch waits, at
// most a second, while that palette has not laid out the window's cell; then it reads the cell's
// frame. The batch is ready when every window has a destination. Palettes are asked through the
// hooks; the readiness of every batch's wait is this object's, so that a palette's new geometry
// (`refresh`) and the end of interception (`cancelAll`) reach all of them.
// Main thread only; the executor and clock outlive the object.

#include "minimize/engine/zelmar_vek_minimization_destination_readiness.h"
#include "minimize/engine/zelmar_vek_minimized_window_destination.h"

#include "model/palettes/cells/zelmar_vek_minimized_window_descriptor.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"
#include "foundation/async/task.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zelmar {

class ZelmarVekMinimizationDestinationWait {
public:
    struct Hooks {
        std::function<bool(std::uint32_t display)> isEligible;
        std::function<bool(const ZelmarVekMinimizedWindowID&, std::uint32_t display)> isPending;
        std::function<std::optional<ZelmarVekMinimizedWindowDestination>(const ZelmarVekMinimizedWindowID&,
                                                                         std::uint32_t display)>
            destination;
    };
    struct Target {
        ZelmarVekMinimizedWindowID window;
        std::uint32_t display = 0;
        std::optional<ZelmarVekMinimizedWindowDestination> destination;
    };
    struct Outcome {
        bool ready = true;
        std::vector<Target> targets;
    };

    ZelmarVekMinimizationDestinationWait(Executor& main, Clock& clock);

    // Waits for the targets' destinations in order. `isCurrent` tells whether the batch still
    // runs; the wait ends as soon as it does not, and its outcome then means nothing.
    Task<Outcome> wait(std::vector<Target> targets, std::function<Hooks()> hooks, std::function<bool()> isCurrent);
    void refresh() { readiness_->refresh(); }
    void cancelAll() { readiness_->cancelAll(); }

private:
    static Task<Outcome> waitIn(std::shared_ptr<ZelmarVekMinimizationDestinationReadiness> readiness,
                                std::vector<Target> targets, std::function<Hooks()> hooks,
                                std::function<bool()> isCurrent);

    std::shared_ptr<ZelmarVekMinimizationDestinationReadiness> readiness_;
};

} // namespace zelmar
