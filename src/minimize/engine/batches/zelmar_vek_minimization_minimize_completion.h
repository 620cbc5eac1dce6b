#pragma once

// ZelmarVekMinimizationMinimizeCompletion: how a window's minimize ends.
//
// - `finishMinimize` minimizes one window of a batch: the system minimizes it first (the engine's
//   native command, which every minimize and restore goes through), its cell says so at once, then
//   its image (when it has one) flies the rest of the way into the cell. A window the system did
//   not minimize leaves the palette, unless it is reported minimized after all.
// - `minimizeWithoutAnimation` minimizes a whole batch the system's way, all commands at once, and
//   returns once every one has answered; a window the system refuses is forgotten, with a log line.
// - After every wait the window is checked again (`isCurrent`): a late answer for a window whose
//   operation was replaced, in another monitoring period or in a cancelled task, changes nothing.
// Both hold the engine's minimize batches weakly. Main thread only.

#include "minimize/engine/batches/minimize_batches.h"
#include "minimize/engine/minimization_planning.h"
#include "minimize/engine/minimized_windows_state.h"
#include "minimize/engine/zelmar_vek_minimized_window_destination.h"
#include "minimize/tracking/zelmar_vek_minimization_records.h"

#include "foundation/async/task.h"
#include "foundation/uuid.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zelmar {

class ZelmarVekMinimizationMinimizeCompletion {
public:
    using Snapshot = ZelmarVekMinimizationWindowSnapshot;

    // Monitoring runs in `epoch`, the window's operation carries `token`, the engine still tracks
    // the window and the current task goes on.
    static bool isCurrent(const MinimizedWindowsState& state, const Snapshot& snapshot, const Uuid& token,
                          std::uint64_t epoch);
    // The destination's palette is still on an attached display.
    static bool destinationDisplayIsAttached(const MinimizationPlanning& planning,
                                             const ZelmarVekMinimizedWindowDestination& where);

    // `destination` and `remaining` are those of the window's flight; none and 0 without one.
    static Task<void> finishMinimize(std::weak_ptr<MinimizeBatches> weak, Snapshot snapshot, Uuid token,
                                     std::uint64_t epoch,
                                     std::optional<ZelmarVekMinimizedWindowDestination> destination, double remaining);
    static Task<void> minimizeWithoutAnimation(std::weak_ptr<MinimizeBatches> weak, std::vector<Snapshot> snapshots,
                                               Uuid token, std::uint64_t epoch);

private:
    struct Countdown;
    static void completeNativeFallback(const std::weak_ptr<MinimizeBatches>& weak, const Snapshot& snapshot,
                                       const Uuid& token, std::uint64_t epoch, bool confirmed);
};

} // namespace zelmar
