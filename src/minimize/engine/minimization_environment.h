#pragma once

// What the minimized-windows engine is built with: the executor and clock it runs on, the system's
// facilities it follows, window tracking's side and the flights' factory; and the two value types
// it hands out, a flight's request and the event tap's configuration. Main thread only.

#include "minimize/animation/zelmar_vek_minimization_animation_style.h"
#include "minimize/engine/images/zelmar_vek_minimization_capture_jobs.h"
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

// What the event tap is told at every start.
struct ZelmarVekMinimizationInterception {
    ZelmarVekMinimizationCompatibility::Policy policy;
    ZelmarVekMinimizationCommandMPolicy commandM;
    bool intercepts = false;
};

// Window tracking's side. The completions may run on any thread.
struct ZelmarVekMinimizationTracking {
    std::function<void(bool minimized, const ZelmarVekMinimizedWindowID&, bool focusOnRestore,
                       std::function<void(bool)>)>
        setMinimized;
    std::function<void(const ZelmarVekMinimizedWindowID&, std::function<void(bool)>)> focusWindow;
    std::function<void(const ZelmarVekMinimizationInterception&)> configureInterception;
    std::function<void(const ZelmarVekMinimizationKeyboardLayout&)> setKeyboardLayout;
    // Tracking follows windows only within a monitoring period, which begins with its epoch.
    std::function<void(std::uint64_t epoch)> beginMonitoring;
    std::function<void()> endMonitoring;
    // The windows tracking last published, read when monitoring starts.
    std::function<std::vector<ZelmarVekMinimizationWindowSnapshot>()> snapshots;
    // The program's own windows and its key window, for the tap's gestures on them.
    std::function<void(std::vector<ZelmarVekMinimizationWindowSnapshot>, std::optional<platform::WindowNumber>)>
        setOwnWindows;
};

// What the engine works with. Everything in it outlives the engine.
struct ZelmarVekMinimizationEnvironment {
    Executor& main;
    Clock& clock;
    // The permissions (which also gate monitoring) and what window pictures are taken with.
    ZelmarVekMinimizationCaptureJobs::Facilities capture = {};
    ZelmarVekMinimizationTracking tracking = {};
    std::function<std::shared_ptr<ZelmarVekMinimizationFlights::Flight>(ZelmarVekMinimizationFlightRequest)>
        makeFlight = {};
    // The attached displays in window-server space, in the system's order; the main one.
    std::function<std::vector<ZelmarVekMinimizedWindowGeometry::Display>()> attachedDisplays = {};
    std::function<std::uint32_t()> mainDisplayID = {};
    std::function<bool()> reduceMotion = {};
    // Brings a restored window's application forward; false when the system refused.
    std::function<bool(platform::Pid)> activateApplication = {};
    // Lets another running application take activation from this one, so that it may come
    // to the front when its windows are restored.
    std::function<void(platform::Pid)> yieldActivation = {};
    // Follows the keyboard layout for the tap's Command-M while monitoring.
    std::shared_ptr<ZelmarVekMinimizationKeyboardMonitor> keyboardMonitor = {};
    // This program's own windows, which window tracking leaves out, and its process and
    // application (the name defaults to "Zelmar Vek").
    platform::MiniaturizableWindows* ownWindows = nullptr;
    platform::Pid ownProcess = 0;
    std::function<ZelmarVekMinimizationApplication()> ownApplication = {};
    // Followed while monitoring: application activations and memory pressure.
    platform::RunningApplications* runningApplications = nullptr;
    platform::MemoryPressure* memoryPressure = nullptr;
    // What a window without a picture of its own shows: its application's icon, the
    // workspace's icon of the bundle at the path, or the system's window symbol when it has
    // no known bundle.
    std::function<Image(const std::string& path)> applicationIcon = {};
    std::function<std::optional<Image>()> windowSymbol = {};
};

} // namespace zelmar
