#pragma once

// ZelmarVekMinimizationRequestBatch: the windows one swallowed gesture minimizes into palettes,
// under one token: the requested window, or with Option every window of its process, each
// minimizable, not minimized and without an operation of its own.
//
// The batch captures each window's image (one to fly for a window that will fly, else a
// thumbnail), lets the palettes lay out the cells it reserved and waits at most a second for them,
// puts an image over each window that flies, from the one furthest back to the front one, waits
// (briefly) until those images are on screen, and then minimizes every window of the batch, each
// on its own, its image flying into its cell once the system has minimized it. With Shift held
// every flight lasts ten times as long.
// - The whole batch is minimized the system's way, without flights, when the prerequisites of a
//   flight changed or the palette geometry is not ready within the second (or the wait was
//   cancelled by the end of interception). A window that cannot fly (no image, a frame on no
//   display, no cell, a style without a minimize, Reduce Motion) is minimized without a flight.
// - The batch holds the engine's minimize batches weakly and goes on only while monitoring runs in
//   the epoch it began in: the end of monitoring minimizes what it had not yet sent to the system.
//   A window whose operation was replaced is left to its new owner.
// Main thread only.

#include "minimize/engine/batches/minimize_batches.h"
#include "minimize/engine/minimized_windows_state.h"
#include "minimize/engine/zelmar_vek_minimized_window_destination.h"
#include "minimize/tracking/zelmar_vek_minimization_records.h"

#include "foundation/async/task.h"
#include "foundation/uuid.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace zelmar {

class ZelmarVekMinimizationRequestBatch {
public:
    using Snapshot = ZelmarVekMinimizationWindowSnapshot;

    static constexpr double kSlowMotionFactor = 10;

    // The windows `request` takes, in window identity order.
    static std::vector<Snapshot>
    windows(const ZelmarVekMinimizationRequest& request,
            const std::unordered_map<ZelmarVekMinimizedWindowID, Snapshot>& snapshots,
            const std::unordered_map<ZelmarVekMinimizedWindowID, ZelmarVekMinimizationOperation>& operations);

    // `snapshots` sorted for planning their flights: by their windows' on-screen stacking
    // (`positions`, 0 the frontmost), the one furthest back first, windows not on screen before
    // all others; stable.
    static std::vector<Snapshot> backToFront(std::vector<Snapshot> snapshots,
                                             const std::unordered_map<platform::WindowNumber, int>& positions);

    ZelmarVekMinimizationRequestBatch(std::vector<Snapshot> snapshots, ZelmarVekMinimizationRequest request, Uuid token,
                                      std::uint64_t epoch);

    // The batch's task: it minimizes the batch and then leaves the engine's tasks.
    static Task<void> run(std::shared_ptr<ZelmarVekMinimizationRequestBatch> batch,
                          std::weak_ptr<MinimizeBatches> weak);

private:
    struct Flight {
        ZelmarVekMinimizedWindowDestination destination;
        double duration = 0;
    };

    static Task<void> minimizeBatch(std::shared_ptr<ZelmarVekMinimizationRequestBatch> batch,
                                    std::weak_ptr<MinimizeBatches> weak);
    bool isCurrent(const MinimizedWindowsState& state) const;
    bool flies(const MinimizeBatches::ReadView& view, const Snapshot& snapshot) const;
    std::vector<TaskHandle<void>> startCaptures(const MinimizeBatches::CaptureView& view) const;
    // Some window that will fly still waits for its palette to lay out its cell.
    bool destinationIsPending(const MinimizeBatches::ReadView& view) const;
    static Task<ZelmarVekMinimizationDestinationReadiness::Result>
    waitForDestinations(std::shared_ptr<ZelmarVekMinimizationRequestBatch> batch, std::weak_ptr<MinimizeBatches> weak);
    void planFlights(const MinimizeBatches::FlightsView& view);
    std::optional<Flight> planFlight(const MinimizeBatches::FlightsView& view, const Snapshot& snapshot) const;
    // The flights the planning built, for the wait for their first frames.
    std::vector<std::shared_ptr<ZelmarVekMinimizationFlights::Flight>>
    builtFlights(const ZelmarVekMinimizationFlights& flights) const;
    Task<void> minimizeNatively(const std::weak_ptr<MinimizeBatches>& weak) const;

    std::vector<Snapshot> snapshots_;
    ZelmarVekMinimizationRequest request_;
    Uuid token_;
    std::uint64_t epoch_ = 0;
    std::unordered_map<ZelmarVekMinimizedWindowID, Flight> flights_;
};

} // namespace zelmar
