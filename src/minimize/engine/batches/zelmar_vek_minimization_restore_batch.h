#pragma once

// ZelmarVekMinimizationRestoreBatch: the windows one restore request takes out of a palette, under
// one token. When the palette's style flies restores (and Reduce Motion is off), the batch first
// captures an image for each window that has none, all at once, then, holding the restore gate,
// waits at most a second for the palettes' restore layout, sets up a flight from each cell back
// onto its window, waits (briefly) until those images are on screen, hides the cells' artwork
// under them and starts the layout that takes the cells away. Each window then flies and is
// restored through window tracking, each on its own; when the batch is still the latest request
// it focuses the primary window and activates its application, but only once the system reports
// that window restored.
// - A window without an image, without its cell in the palette or with a frame on no display is
//   restored without a flight; so is every window when the layout does not settle in time.
// - The gate is held only while the flights are set up, and released once on every path.
// - The batch holds the engine's restore batches weakly and goes on only while monitoring runs in
//   the epoch it began in; a window whose operation was replaced is left to its new owner.
// Main thread only.

#include "minimize/engine/batches/restore_batches.h"
#include "minimize/engine/minimized_windows_state.h"
#include "minimize/engine/zelmar_vek_minimization_flights.h"

#include "model/placement/palette_instance_id.h"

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
    static Plan plan(const MinimizedWindowsState& state, const std::vector<ZelmarVekMinimizedWindowID>& windows);

    static Task<void> run(std::shared_ptr<ZelmarVekMinimizationRestoreBatch> batch, std::weak_ptr<RestoreBatches> weak);
    // Awaits each task in turn; a cancelled one counts as ended.
    static Task<void> waitFor(std::vector<TaskHandle<void>> tasks);

private:
    std::shared_ptr<RestoreBatches> current(const std::weak_ptr<RestoreBatches>& weak) const;
    // Whether the window is still the batch's to restore.
    bool isCurrent(const MinimizedWindowsState& state, const ZelmarVekMinimizedWindowID& window) const;
    static bool hasAnimationImage(const MinimizedWindowsState& state, const ZelmarVekMinimizedWindowID& window);
    // The batch's style flies restores now and the palettes can show the flights.
    bool flies(const RestoreBatches::MotionView& view) const;
    // Some window that could fly still waits for the palettes' restore layout.
    bool layoutIsPending(const RestoreBatches::ReadView& view) const;
    // Captures the flight image of every window that has none, all at once.
    static Task<void> prepareImages(std::shared_ptr<ZelmarVekMinimizationRestoreBatch> batch,
                                    std::weak_ptr<RestoreBatches> weak, Executor& main);
    static Task<void> prepareImage(std::shared_ptr<ZelmarVekMinimizationRestoreBatch> batch,
                                   std::weak_ptr<RestoreBatches> weak, ZelmarVekMinimizedWindowID window);
    // Sets up the flights back onto the windows under the restore gate.
    static Task<void> startFlights(std::shared_ptr<ZelmarVekMinimizationRestoreBatch> batch,
                                   std::weak_ptr<RestoreBatches> weak);
    // A flight from its cell, built before the cell may change.
    struct Departure {
        ZelmarVekMinimizedWindowID window;
        PaletteInstanceID palette;
        std::shared_ptr<ZelmarVekMinimizationFlights::Flight> flight;
    };
    std::vector<Departure> buildFlights(const RestoreBatches::FlightsView& view) const;
    // Once the images stand over their cells: hides the cells' artwork and lets the palettes take
    // the cells away.
    void startLayout(const RestoreBatches::LayoutView& view, const std::vector<Departure>& departures) const;
    static Task<void> restoreWindow(std::shared_ptr<ZelmarVekMinimizationRestoreBatch> batch,
                                    std::weak_ptr<RestoreBatches> weak, ZelmarVekMinimizedWindowID window);
    // The system reports the primary window back from its minimized state.
    bool primaryIsRestored(const MinimizedWindowsState& state) const;
    Task<void> focusPrimary(std::weak_ptr<RestoreBatches> weak);

    std::vector<ZelmarVekMinimizedWindowID> windows_;
    ZelmarVekMinimizedWindowID primary_;
    PaletteInstanceID palette_;
    Uuid token_;
    std::uint64_t epoch_ = 0;
    std::vector<TaskHandle<void>> earlier_;
    ZelmarVekMinimizationAnimationStyle style_;
};

} // namespace zelmar
