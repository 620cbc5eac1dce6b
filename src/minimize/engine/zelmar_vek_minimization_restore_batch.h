#pragma once

// ZelmarVekMinimizationRestoreBatch: the windows one restore request takes out of a palette, under
// one token. After the restores of the same windows still running, the batch takes its turn at
// the restore gate, prepares a flight from each cell back onto its window (or marks the window for
// the system's restore when it cannot fly), releases the gate, waits for the flights, restores the
// windows through window tracking and, when it is still the latest request, focuses the primary
// window and activates its application.
// - The batch holds the engine weakly and goes on only while monitoring runs in the epoch it
//   began in; a window whose operation was replaced is left to its new owner.
// Main thread only.

#include "minimize/engine/zelmar_vek_minimized_windows.h"

#include "foundation/async/task.h"
#include "foundation/uuid.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace zelmar {

class ZelmarVekMinimizationRestoreBatch {
public:
    ZelmarVekMinimizationRestoreBatch(std::vector<ZelmarVekMinimizedWindowID> windows,
                                      ZelmarVekMinimizedWindowID primary, PaletteInstanceID palette, Uuid token,
                                      std::uint64_t epoch, std::vector<TaskHandle<void>> earlier);

    struct Plan {
        // The windows of the request that can be restored now, each once, in the request's order.
        std::vector<ZelmarVekMinimizedWindowID> restorable;
        // The restores of the request's windows still running, each once: the batch waits for them.
        std::vector<TaskHandle<void>> earlier;
    };
    static Plan plan(const ZelmarVekMinimizedWindows& engine, const std::vector<ZelmarVekMinimizedWindowID>& windows);

    static Task<void> run(std::shared_ptr<ZelmarVekMinimizationRestoreBatch> batch,
                          std::weak_ptr<ZelmarVekMinimizedWindows> weak);
    // Awaits each task in turn; a cancelled one counts as ended.
    static Task<void> waitFor(std::vector<TaskHandle<void>> tasks);

private:
    std::shared_ptr<ZelmarVekMinimizedWindows> current(const std::weak_ptr<ZelmarVekMinimizedWindows>& weak) const;
    // The flights back onto the windows, started under the gate; windows that cannot fly are marked
    // for the system's restore.
    std::vector<TaskHandle<void>> startFlights(ZelmarVekMinimizedWindows& engine);
    Task<void> restoreWindows(std::weak_ptr<ZelmarVekMinimizedWindows> weak);
    Task<void> focusPrimary(std::weak_ptr<ZelmarVekMinimizedWindows> weak);

    std::vector<ZelmarVekMinimizedWindowID> windows_;
    ZelmarVekMinimizedWindowID primary_;
    PaletteInstanceID palette_;
    Uuid token_;
    std::uint64_t epoch_ = 0;
    std::vector<TaskHandle<void>> earlier_;
    ZelmarVekMinimizedWindows::Tracking tracking_;
};

} // namespace zelmar
