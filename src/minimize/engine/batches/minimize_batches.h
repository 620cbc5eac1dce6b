#pragma once

// MinimizeBatches: the engine's part that the batches of minimize gestures run in: the request
// batches and the end of each window's minimize. It owns their wait for the palettes' cells and
// hands each stretch of a batch a view of exactly the parts that stretch uses.
//
// - A batch holds this part through a weak handle that expires with the engine, locks it after
//   every wait and takes its view then; no view is held across a wait (the engine owns the
//   batch's task).
// - What a batch leaves to the engine (publishing the descriptors, ending an operation, forgetting
//   a window, trimming image memory) goes through `MinimizationOperations`.
// Main thread only; everything it is built with outlives it.

#include "minimize/engine/batches/minimization_batch_siblings.h"

#include "minimize/engine/images/minimized_window_images.h"
#include "minimize/engine/minimization_environment.h"
#include "minimize/engine/minimization_operations.h"
#include "minimize/engine/minimization_planning.h"
#include "minimize/engine/minimization_ports.h"
#include "minimize/engine/minimized_windows_state.h"
#include "minimize/engine/zelmar_vek_minimization_destination_readiness.h"
#include "minimize/engine/zelmar_vek_minimization_flights.h"
#include "minimize/engine/zelmar_vek_minimization_own_windows.h"

#include "platform/windows/window_server.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"
#include "foundation/async/task.h"
#include "foundation/uuid.h"

#include <functional>
#include <memory>
#include <utility>

namespace zelmar {

class MinimizeBatches {
public:
    using Readiness = ZelmarVekMinimizationDestinationReadiness;

    // Whether the batch's windows fly and whether their cells are laid out.
    struct ReadView {
        const MinimizationPorts& ports;
        const MinimizationPlanning& planning;
        const MinimizedWindowsState& state;
    };
    // Taking the batch's images.
    struct CaptureView : ReadView {
        MinimizedWindowImages& images;
    };
    // Publishing the batch's windows and reserving their cells.
    struct ReservationView {
        const MinimizationPorts& ports;
        const MinimizedWindowsState& state;
        MinimizationOperations& operations;
        Executor& main;
    };
    // Building the batch's flights.
    struct FlightsView : ReadView {
        ZelmarVekMinimizationFlights& flights;
        const ZelmarVekMinimizationFlightFactory& makeFlight;
        const platform::WindowServer* windowServer;
        Clock& clock;
    };
    // Recording the system's answer for a window and finding its flight.
    struct AnswerView {
        MinimizedWindowsState& state;
        const MinimizationPlanning& planning;
        const ZelmarVekMinimizationFlights& flights;
        MinimizationOperations& operations;
    };
    // Ending a window's minimize.
    struct EndView {
        MinimizedWindowsState& state;
        MinimizedWindowImages& images;
        MinimizationOperations& operations;
    };

    explicit MinimizeBatches(MinimizationBatchSiblings siblings)
        : parts_(siblings),
          destinationReadiness_(Readiness::create(siblings.environment.main, siblings.environment.clock)) {}
    MinimizeBatches(const MinimizeBatches&) = delete;
    MinimizeBatches& operator=(const MinimizeBatches&) = delete;

    // Waits, at most a second, while `isPending`, which is asked again whenever palette geometry
    // changes.
    Task<Readiness::Result> waitWhileDestinationsPending(std::function<bool()> isPending) {
        return destinationReadiness_->waitWhilePending(std::move(isPending));
    }
    // Palette geometry changed.
    void refreshWaits() { destinationReadiness_->refresh(); }
    // Interception or monitoring ended: every wait ends as cancelled.
    void endWaits() { destinationReadiness_->cancelAll(); }
    // The batch under `token` has ended and leaves the engine's tasks.
    void endBatch(const Uuid& token) { parts_.state.tasks.erase(token); }

    // Whether a batch or a window is still current.
    const MinimizedWindowsState& state() const { return parts_.state; }
    // Every native command goes through it.
    ZelmarVekMinimizationOwnWindows& nativeCommands() { return parts_.ownWindows; }
    // What a batch leaves to the engine.
    MinimizationOperations& engine() { return parts_.operations; }
    ReadView readView() const { return {parts_.ports, parts_.planning, parts_.state}; }
    CaptureView captureView() { return {readView(), parts_.images}; }
    ReservationView reservationView() {
        return {parts_.ports, parts_.state, parts_.operations, parts_.environment.main};
    }
    FlightsView flightsView() {
        return {readView(), parts_.flights, parts_.environment.makeFlight, parts_.environment.capture.windowServer,
                parts_.environment.clock};
    }
    AnswerView answerView() { return {parts_.state, parts_.planning, parts_.flights, parts_.operations}; }
    EndView endView() { return {parts_.state, parts_.images, parts_.operations}; }

private:
    const MinimizationBatchSiblings parts_;
    std::shared_ptr<Readiness> destinationReadiness_;
};

} // namespace zelmar
