/*
 * Walks a batch's windows one after another and fills in each one's destination, sharing one
 * readiness object among all batches. The hooks are fetched anew at each step, since palettes may
 * come or go while the coroutine is suspended. A window that fails makes the outcome not ready,
 * but the later windows are still tried.
 */
#include "minimize/engine/zelmar_vek_minimization_destination_wait.h"

#include <utility>

namespace zelmar {

ZelmarVekMinimizationDestinationWait::ZelmarVekMinimizationDestinationWait(Executor& main, Clock& clock)
    : readiness_(ZelmarVekMinimizationDestinationReadiness::create(main, clock)) {}

Task<ZelmarVekMinimizationDestinationWait::Outcome>
ZelmarVekMinimizationDestinationWait::wait(std::vector<Target> targets, std::function<Hooks()> hooks,
                                           std::function<bool()> isCurrent) {
    // The coroutine holds its own reference to the readiness, so it does not depend on this object
    // while suspended.
    return waitIn(readiness_, std::move(targets), std::move(hooks), std::move(isCurrent));
}

Task<ZelmarVekMinimizationDestinationWait::Outcome>
ZelmarVekMinimizationDestinationWait::waitIn(std::shared_ptr<ZelmarVekMinimizationDestinationReadiness> readiness,
                                             std::vector<Target> targets, std::function<Hooks()> hooks,
                                             std::function<bool()> isCurrent) {
    Outcome outcome{true, std::move(targets)};
    for (Target& target : outcome.targets) {
        if (!isCurrent()) {
            break;
        }
        const Hooks now = hooks();
        // A missing eligibility hook counts as no palette, so the window is refused without
        // waiting.
        if (!now.isEligible || !now.isEligible(target.display)) {
            outcome.ready = false;
            continue;
        }
        const ZelmarVekMinimizedWindowID window = target.window;
        const std::uint32_t display = target.display;
        // Asked again at every refresh: the hooks may change while the batch waits.
        const auto pending = [hooks, window, display] {
            const Hooks current = hooks();
            return current.isPending && current.isPending(window, display);
        };
        const ZelmarVekMinimizationDestinationReadiness::Result result = co_await readiness->waitWhilePending(pending);
        if (!isCurrent()) {
            break;
        }
        const Hooks after = hooks();
        // The cell is read even after a timeout, so a target can carry a destination while the
        // outcome is not ready.
        target.destination = after.destination ? after.destination(window, display) : std::nullopt;
        if (result != ZelmarVekMinimizationDestinationReadiness::Result::ready || !target.destination) {
            outcome.ready = false;
        }
    }
    co_return outcome;
}

} // namespace zelmar
