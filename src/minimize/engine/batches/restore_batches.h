#pragma once

// RestoreBatches: the engine's part that restore batches run in. It owns what batches share with
// one another: the wait for the palettes' restore layout, the gate that lets one batch at a time
// prepare its flights and the latest restore request, which alone focuses its window; and it
// hands each stretch of a batch a view of exactly the parts that stretch uses.
//
// - A batch holds this part through a weak handle that expires with the engine, locks it after
//   every wait and takes its view then; no view is held across a wait (the engine owns the
//   batch's task).
// - What a batch leaves to the engine (publishing the descriptors, ending an operation, forgetting
//   a window, re-checking flights) goes through `MinimizationOperations`.
// Main thread only; everything it is built with outlives it.

#include "minimize/engine/batches/minimization_batch_siblings.h"
#include "minimize/engine/batches/zelmar_vek_minimization_restore_gate.h"
#include "minimize/engine/images/minimized_window_images.h"
#include "minimize/engine/minimization_environment.h"
#include "minimize/engine/minimization_operations.h"
#include "minimize/engine/minimization_planning.h"
#include "minimize/engine/minimization_ports.h"
#include "minimize/engine/minimized_windows_state.h"
#include "minimize/engine/zelmar_vek_minimization_destination_readiness.h"
#include "minimize/engine/zelmar_vek_minimization_flights.h"
#include "minimize/engine/zelmar_vek_minimization_own_windows.h"

#include "platform/apps/running_applications.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"
#include "foundation/async/task.h"
#include "foundation/uuid.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace zelmar {

class RestoreBatches {
public:
    using Readiness = ZelmarVekMinimizationDestinationReadiness;

    // Whether the batch flies, and where its work runs.
    struct MotionView {
        const MinimizationPorts& ports;
        const MinimizationPlanning& planning;
        Executor& main;
        Clock& clock;
    };
    // Taking a window's flight image.
    struct ImageView {
        const MinimizedWindowsState& state;
        MinimizedWindowImages& images;
    };
    // Whether the palettes' restore layout is still pending for the batch's windows.
    struct ReadView {
        const MinimizationPorts& ports;
        const MinimizedWindowsState& state;
    };
    // Building the flights from the cells.
    struct FlightsView : ReadView {
        const MinimizationPlanning& planning;
        ZelmarVekMinimizationFlights& flights;
        const ZelmarVekMinimizationFlightFactory& makeFlight;
    };
    // Hiding the cells under their images and letting the palettes take them away.
    struct LayoutView {
        const MinimizationPorts& ports;
        MinimizedWindowsState& state;
        ZelmarVekMinimizationFlights& flights;
        MinimizationOperations& operations;
    };
    // A window's flight and the end of its restore.
    struct LandingView {
        MinimizedWindowsState& state;
        const ZelmarVekMinimizationFlights& flights;
        MinimizationOperations& operations;
    };
    // Focusing the primary window and activating its application.
    struct FocusView {
        const MinimizationPorts& ports;
        const MinimizedWindowsState& state;
        ZelmarVekMinimizationOwnWindows& ownWindows;
        platform::Pid ownProcess;
        platform::RunningApplications* runningApplications;
    };

    explicit RestoreBatches(MinimizationBatchSiblings siblings)
        : parts_(siblings), layoutReadiness_(Readiness::create(siblings.environment.main, siblings.environment.clock)),
          startGate_(ZelmarVekMinimizationRestoreGate::create(siblings.environment.main)) {}
    RestoreBatches(const RestoreBatches&) = delete;
    RestoreBatches& operator=(const RestoreBatches&) = delete;

    // The token of a new restore request, which is the latest from now on.
    Uuid beginRequest() { return latestRequest_.emplace(Uuid::random()); }
    bool isLatest(const Uuid& token) const { return latestRequest_ == token; }
    // Batches prepare their flights one at a time, each holding the gate meanwhile.
    const std::shared_ptr<ZelmarVekMinimizationRestoreGate>& startGate() const { return startGate_; }
    // Waits, at most a second, while `isPending`, which is asked again whenever palette geometry
    // changes.
    Task<Readiness::Result> waitWhileLayoutPending(std::function<bool()> isPending) {
        return layoutReadiness_->waitWhilePending(std::move(isPending));
    }
    // Palette geometry changed.
    void refreshWaits() { layoutReadiness_->refresh(); }
    // Monitoring stopped: every wait ends, the gate turns its waiters away and no restore is the
    // latest.
    void endWaits() {
        layoutReadiness_->cancelAll();
        startGate_->reset();
        latestRequest_.reset();
    }
    // The batch under `token` has ended and leaves the engine's tasks.
    void endBatch(const Uuid& token) { parts_.state.tasks.erase(token); }

    // Whether a batch or a window is still current.
    const MinimizedWindowsState& state() const { return parts_.state; }
    // Every native command goes through it.
    ZelmarVekMinimizationOwnWindows& nativeCommands() { return parts_.ownWindows; }
    MotionView motionView() const {
        return {parts_.ports, parts_.planning, parts_.environment.main, parts_.environment.clock};
    }
    ImageView imageView() { return {parts_.state, parts_.images}; }
    ReadView readView() const { return {parts_.ports, parts_.state}; }
    FlightsView flightsView() { return {readView(), parts_.planning, parts_.flights, parts_.environment.makeFlight}; }
    LayoutView layoutView() { return {parts_.ports, parts_.state, parts_.flights, parts_.operations}; }
    LandingView landingView() { return {parts_.state, parts_.flights, parts_.operations}; }
    FocusView focusView() {
        return {parts_.ports, parts_.state, parts_.ownWindows, parts_.environment.ownProcess,
                parts_.environment.runningApplications};
    }

private:
    const MinimizationBatchSiblings parts_;
    std::shared_ptr<Readiness> layoutReadiness_;
    std::shared_ptr<ZelmarVekMinimizationRestoreGate> startGate_;
    std::optional<Uuid> latestRequest_;
};

} // namespace zelmar
