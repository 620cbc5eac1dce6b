#pragma once

// What the minimized-windows engine is built with: the executor and clock it runs on, the system's
// facilities it follows, its ports to window tracking and the system, and the flights' factory;
// and what a flight is made from. Main thread only.

#include "minimize/animation/zelmar_vek_minimization_animation_style.h"
#include "minimize/engine/images/zelmar_vek_minimization_capture_jobs.h"
#include "minimize/engine/ports/minimization_system.h"
#include "minimize/engine/ports/minimization_tracking.h"
#include "minimize/engine/zelmar_vek_minimization_flights.h"
#include "minimize/engine/zelmar_vek_minimized_window_geometry.h"
#include "minimize/interception/zelmar_vek_minimization_compatibility.h"
#include "minimize/interception/zelmar_vek_minimization_keyboard_layout.h"
#include "minimize/interception/zelmar_vek_minimization_tap_state.h"
#include "minimize/tracking/zelmar_vek_minimization_records.h"

#include "platform/apps/running_applications.h"
#include "platform/system/system_info.h"
#include "platform/windows/miniaturizable_windows.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"
#include "foundation/geometry.h"
#include "foundation/image/image.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelmar {

// What a flight is made from.
struct ZelmarVekMinimizationFlightRequest {
    ZelmarVekMinimizationAnimationStyle style;
    ZelmarVekMinimizationAnimationStyle::Direction direction = ZelmarVekMinimizationAnimationStyle::Direction::minimize;
    Image image = Image::empty(Size());
    Rect sourceFrame;
    Rect destinationFrame;
    PaletteEdge paletteEdge = PaletteEdge::bottom;
    std::optional<Rect> sourceDisplayFrame;
    std::optional<Rect> clipDisplayFrame;
    std::optional<platform::WindowNumber> orderAbove;
};

// Makes the panel a flight shows; it may make none.
using ZelmarVekMinimizationFlightFactory =
    std::function<std::shared_ptr<ZelmarVekMinimizationFlights::Flight>(ZelmarVekMinimizationFlightRequest)>;

// What the engine works with. Everything in it outlives the engine.
struct ZelmarVekMinimizationEnvironment {
    Executor& main;
    Clock& clock;
    // The permissions (which also gate monitoring) and what window pictures are taken with.
    ZelmarVekMinimizationCaptureJobs::Facilities capture = {};
    // Window tracking, which outlives the engine; none leaves the engine to itself.
    MinimizationTracking* tracking = nullptr;
    // The displays, activation, this program's application and the fallback icons; the engine
    // owns it.
    std::shared_ptr<MinimizationSystem> system = {};
    ZelmarVekMinimizationFlightFactory makeFlight = {};
    // Follows the keyboard layout for the tap's Command-M while monitoring.
    std::shared_ptr<ZelmarVekMinimizationKeyboardMonitor> keyboardMonitor = {};
    // This program's own windows, which window tracking leaves out, and its process.
    platform::MiniaturizableWindows* ownWindows = nullptr;
    platform::Pid ownProcess = 0;
    // Followed while monitoring: application activations and memory pressure.
    platform::RunningApplications* runningApplications = nullptr;
    platform::MemoryPressure* memoryPressure = nullptr;
};

} // namespace zelmar
