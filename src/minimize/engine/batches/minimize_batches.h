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

    MinimizeBatches(const ZelmarVekMinimizationEnvironment& environment, const MinimizationPorts& ports,
                    MinimizedWindowsState& state, const MinimizationPlanning& planning,
                    ZelmarVekMinimizationFlights& flights, MinimizedWindowImages& images,
                    ZelmarVekMinimizationOwnWindows& ownWindows, MinimizationOperations& operations)
        : environment_(environment), ports_(ports), state_(state), planning_(planning), flights_(flights),
          images_(images), ownWindows_(ownWindows), operations_(operations),
          destinationReadiness_(Readiness::create(environment.main, environment.clock)) {}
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
    void endBatch(const Uuid& token) { state_.tasks.erase(token); }

    // Whether a batch or a window is still current.
    const MinimizedWindowsState& state() const { return state_; }
    // Every native command goes through it.
    ZelmarVekMinimizationOwnWindows& nativeCommands() { return ownWindows_; }
    // What a batch leaves to the engine.
    MinimizationOperations& engine() { return operations_; }
    ReadView readView() const { return {ports_, planning_, state_}; }
    CaptureView captureView() { return {readView(), images_}; }
    ReservationView reservationView() { return {ports_, state_, operations_, environment_.main}; }
    FlightsView flightsView() {
        return {readView(), flights_, environment_.makeFlight, environment_.capture.windowServer, environment_.clock};
    }
    AnswerView answerView() { return {state_, planning_, flights_, operations_}; }
    EndView endView() { return {state_, images_, operations_}; }

private:
    const ZelmarVekMinimizationEnvironment& environment_;
    const MinimizationPorts& ports_;
    MinimizedWindowsState& state_;
    const MinimizationPlanning& planning_;
    ZelmarVekMinimizationFlights& flights_;
    MinimizedWindowImages& images_;
    ZelmarVekMinimizationOwnWindows& ownWindows_;
    MinimizationOperations& operations_;
    std::shared_ptr<Readiness> destinationReadiness_;
};

} // namespace zelmar
