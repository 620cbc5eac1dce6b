#pragma once

// ZelmarVekMinimizedWindows: the minimized-windows engine. It knows which windows are minimized
// into palettes, keeps a record of each, runs their minimizes and restores and gives palettes their
// descriptors and images. Its owner installs the hooks (closures) it asks palettes through and
// switches monitoring on and off (`start`, `stop`).
//
// - Monitoring periods are numbered by `epoch`; work a batch started in one period does nothing in
//   another.
// - A gesture the input tap swallowed is never lost: a request the engine cannot take into a
//   palette (monitoring off, no snapshot of the window yet, a restore of it still open after it
//   came back) minimizes the window the system's way, and so does a batch whose palette is not
//   ready within a second or whose prerequisites changed. Only a window already minimized, one that
//   cannot be minimized or one whose minimize is under way is left alone.
// - Window tracking and the event tap reach the engine only on the main thread, through the
//   owner; the engine reaches them through `Environment::tracking`.
// Main thread only; everything in `Environment` outlives the engine.

#include "minimize/animation/zelmar_vek_minimization_animation_style.h"
#include "minimize/capture/zelmar_vek_minimization_images.h"
#include "minimize/engine/batches/zelmar_vek_minimization_restore_gate.h"
#include "minimize/engine/images/zelmar_vek_minimization_capture_jobs.h"
#include "minimize/engine/images/zelmar_vek_minimization_image_memory.h"
#include "minimize/engine/images/zelmar_vek_minimization_thumbnail_refresh.h"
#include "minimize/engine/images/zelmar_vek_minimized_window_fallback_icons.h"
#include "minimize/engine/images/zelmar_vek_minimized_window_thumbnails.h"
#include "minimize/engine/zelmar_vek_minimization_destination_readiness.h"
#include "minimize/engine/zelmar_vek_minimization_flights.h"
#include "minimize/engine/zelmar_vek_minimization_monitoring_epoch.h"
#include "minimize/engine/zelmar_vek_minimization_own_windows.h"
#include "minimize/engine/zelmar_vek_minimization_system_observers.h"
#include "minimize/engine/zelmar_vek_minimized_window_destination.h"
#include "minimize/engine/zelmar_vek_minimized_window_geometry.h"
#include "minimize/engine/zelmar_vek_minimized_window_record.h"
#include "minimize/interception/zelmar_vek_minimization_compatibility.h"
#include "minimize/interception/zelmar_vek_minimization_keyboard_layout.h"
#include "minimize/interception/zelmar_vek_minimization_tap_state.h"
#include "minimize/tracking/zelmar_vek_minimization_records.h"

#include "platform/system/permissions.h"
#include "platform/windows/miniaturizable_windows.h"
#include "platform/windows/screen_capture.h"
#include "platform/windows/window_server.h"

#include "model/palettes/cells/zelmar_vek_minimized_window_descriptor.h"
#include "model/placement/palette_instance_id.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"
#include "foundation/async/spawn.h"
#include "foundation/async/task.h"
#include "foundation/image/image.h"
#include "foundation/uuid.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zelmar {

class ZelmarVekMinimizationMinimizeCompletion;
class ZelmarVekMinimizationRequestBatch;
class ZelmarVekMinimizationRestoreBatch;

// The engine's record of one minimize or restore under way.
struct ZelmarVekMinimizationOperation {
    enum class Phase { minimizing, restoring, restoringNative };
    Uuid token;
    Phase phase = Phase::minimizing;
    bool nativeCommandInFlight = false;
    bool hasStartedRestoreAnimation = false;
    bool operator==(const ZelmarVekMinimizationOperation&) const = default;
};

class ZelmarVekMinimizedWindows final : public std::enable_shared_from_this<ZelmarVekMinimizedWindows> {
public:
    using Direction = ZelmarVekMinimizationAnimationStyle::Direction;

    using Flight = ZelmarVekMinimizationFlights::Flight;
    struct FlightRequest {
        ZelmarVekMinimizationAnimationStyle style;
        Direction direction = Direction::minimize;
        Image image = Image::empty(Size());
        Rect sourceFrame;
        Rect destinationFrame;
        PaletteEdge paletteEdge = PaletteEdge::bottom;
        std::optional<Rect> sourceDisplayFrame;
        std::optional<Rect> clipDisplayFrame;
        std::optional<platform::WindowNumber> orderAbove;
    };

    // What the event tap is told at every start.
    struct Interception {
        ZelmarVekMinimizationCompatibility::Policy policy;
        ZelmarVekMinimizationCommandMPolicy commandM;
        bool intercepts = false;
    };

    // Window tracking's side. The completions may run on any thread.
    struct Tracking {
        std::function<void(bool minimized, const ZelmarVekMinimizedWindowID&, bool focusOnRestore,
                           std::function<void(bool)>)>
            setMinimized;
        std::function<void(const ZelmarVekMinimizedWindowID&, std::function<void(bool)>)> focusWindow;
        std::function<void(const Interception&)> configureInterception;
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

    struct Environment {
        Executor& main;
        Clock& clock;
        // The permissions (which also gate monitoring) and what window pictures are taken with.
        ZelmarVekMinimizationCaptureJobs::Facilities capture = {};
        Tracking tracking = {};
        std::function<std::shared_ptr<Flight>(FlightRequest)> makeFlight = {};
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

    // Hooks the owner installs; each may be absent.
    std::function<void()> onChange;
    std::function<void(const std::vector<ZelmarVekMinimizedWindowDescriptor>&)> reserve;
    std::function<std::optional<ZelmarVekMinimizedWindowDestination>(const ZelmarVekMinimizedWindowID&, std::uint32_t)>
        destination;
    std::function<bool(std::uint32_t)> inboundAnimationIsEligible;
    std::function<bool(const ZelmarVekMinimizedWindowID&, std::uint32_t)> destinationIsPending;
    std::function<bool(const PaletteInstanceID&, std::uint32_t)> destinationIsEligible;
    std::function<std::optional<ZelmarVekMinimizedWindowDestination>(const ZelmarVekMinimizedWindowID&,
                                                                     const PaletteInstanceID&)>
        sourceArtwork;
    std::function<void(const ZelmarVekMinimizedWindowID&, const PaletteInstanceID&, bool)> setArtworkHidden;
    std::function<void(const std::string&)> onInterceptionFailure;
    std::function<bool()> prepareTransition;
    std::function<ZelmarVekMinimizationAnimationStyle(const PaletteInstanceID&)> animationStyle;
    // The palettes' layout that takes a restored window's cell away: whether it has yet to settle
    // before a flight can leave the cell, and its start once the flight stands over the cell.
    std::function<bool(const ZelmarVekMinimizedWindowID&)> restoreLayoutIsPending;
    std::function<void(const ZelmarVekMinimizedWindowID&)> startRestoreLayout;

    static constexpr const char* kInterceptionFailure = "The active minimization event tap could not be created.";

    static std::shared_ptr<ZelmarVekMinimizedWindows> create(Environment environment);
    ~ZelmarVekMinimizedWindows();
    ZelmarVekMinimizedWindows(const ZelmarVekMinimizedWindows&) = delete;
    ZelmarVekMinimizedWindows& operator=(const ZelmarVekMinimizedWindows&) = delete;

    void start(bool monitorsWindows, bool interceptsEvents, ZelmarVekMinimizationCompatibility::Policy policy,
               const std::vector<std::string>& commandMPassthroughApps, const std::string& reason);
    void stop(const std::string& reason);

    // Window tracking's complete list of windows, on the main thread.
    void receiveSnapshots(std::vector<ZelmarVekMinimizationWindowSnapshot> snapshots);
    // A gesture the tap swallowed, on the main thread.
    void receiveRequest(const ZelmarVekMinimizationRequest& request);
    void receiveInterceptionFailure(const std::optional<std::string>& message);
    // The tap met a keyboard type it has no layout for.
    void receiveKeyboardTypeRequest(std::uint32_t keyboardType);

    // Restores `windows` of a palette's cell, focusing `primary`, which is among them, at the end.
    // A window whose restore is still running is not restored again: the batch waits for it.
    // None when nothing is to be done.
    std::optional<TaskHandle<void>> restoreWindows(std::vector<ZelmarVekMinimizedWindowID> windows,
                                                   const ZelmarVekMinimizedWindowID& primary,
                                                   const PaletteInstanceID& palette);
    // Restores every window minimized into palettes of the process `pid` launched at `launchDate`,
    // once its operations in flight have ended; none unless monitoring runs and the process lives
    // (`pid` > 0).
    std::optional<TaskHandle<void>> restoreAllWindows(platform::Pid pid,
                                                      std::optional<std::chrono::system_clock::time_point> launchDate,
                                                      const PaletteInstanceID& palette);
    // No operation is in flight for the window, which tracking has seen minimized and the engine
    // has a record of.
    bool canRestore(const ZelmarVekMinimizedWindowID& window) const;
    // The windows palettes show, whether only hovered ones may refresh, and the polling interval.
    void setThumbnailDemand(std::unordered_set<ZelmarVekMinimizedWindowID> represented, bool suspended,
                            double interval);
    // Hands the demand to the thumbnail refresh: the represented windows that may be refreshed,
    // the hovered ones and those whose thumbnails are known to be stale.
    void applyThumbnailDemand() { thumbnails_.apply(); }
    void setHoveredWindow(const PaletteInstanceID& palette, const std::optional<ZelmarVekMinimizedWindowID>& window);
    // Palette geometry changed: waits re-evaluate, flights follow their cells or are dropped.
    void revalidateDestinations();

    // What a palette draws for the window: its artwork; else its application's icon; else, for a
    // window of no known bundle, the window symbol. Nothing for a window without a record.
    std::optional<Image> imageForWindow(const ZelmarVekMinimizedWindowID& window) const;
    // Monitoring, a minimized snapshot and a record whose captures go on, and nothing in flight.
    bool isThumbnailRefreshEligible(const ZelmarVekMinimizedWindowID& window) const;
    // Starts a capture of the window for its record (at most two attempts in the record's life,
    // one at a time); none when monitoring is off, the window has no record or its captures ended.
    std::optional<TaskHandle<void>> startThumbnailCapture(const ZelmarVekMinimizationWindowSnapshot& snapshot,
                                                          ZelmarVekMinimizationImages::Purpose purpose, bool retries);
    // Keeps image memory within its budgets; all flight images go when `dropsAnimationImages`.
    void trimImageMemory(bool dropsAnimationImages);
    const ZelmarVekMinimizedWindowRecord* record(const ZelmarVekMinimizedWindowID& window) const;
    const std::vector<ZelmarVekMinimizedWindowDescriptor>& descriptors() const { return descriptors_; }
    bool isEnabled() const { return monitoring_.isEnabled(); }
    bool interceptsEvents() const { return monitoring_.interceptsEvents(); }
    std::uint64_t epoch() const { return monitoring_.epoch(); }
    const ZelmarVekMinimizationOperation* operation(const ZelmarVekMinimizedWindowID& window) const;
    bool hasRecord(const ZelmarVekMinimizedWindowID& window) const { return records_.contains(window); }
    std::size_t flightCount() const { return flights_.count(); }
    const std::unordered_set<ZelmarVekMinimizedWindowID>& representedWindows() const {
        return thumbnails_.represented();
    }
    // Takes in the program's own windows as they are now.
    void refreshOwnWindows() { ownWindows_.refresh(); }
    // Minimizes (true) or restores the window the system's way: an own window through itself,
    // any other through window tracking. The completion runs once.
    void sendNativeCommand(bool minimized, const ZelmarVekMinimizedWindowID& window, bool focusOnRestore,
                           std::function<void(bool)> completion) {
        ownWindows_.sendNativeCommand(minimized, window, focusOnRestore, std::move(completion));
    }
    bool hasPendingOwnOperation(const ZelmarVekMinimizedWindowID& window) const {
        return ownWindows_.hasPendingOperation(window);
    }

private:
    friend class ZelmarVekMinimizationMinimizeCompletion;
    friend class ZelmarVekMinimizationRequestBatch;
    friend class ZelmarVekMinimizationRestoreBatch;
    friend class ZelmarVekMinimizedWindowThumbnails;
    friend class ZelmarVekMinimizationOwnWindows;
    friend class ZelmarVekMinimizationSystemObservers;

    using Record = ZelmarVekMinimizedWindowRecord;

    explicit ZelmarVekMinimizedWindows(Environment environment);

    void handleRequest(const ZelmarVekMinimizationRequest& request);
    // Minimizes the window the system's way, for a gesture the engine could not take.
    void minimizeNatively(const ZelmarVekMinimizedWindowID& window, const char* why);
    void applySnapshot(const ZelmarVekMinimizationWindowSnapshot& snapshot);
    void ensureRecord(const ZelmarVekMinimizationWindowSnapshot& snapshot);
    void adoptNativeMinimize(const ZelmarVekMinimizationWindowSnapshot& snapshot);
    void forgetWindow(const ZelmarVekMinimizedWindowID& window);
    void publishDescriptors();
    std::vector<ZelmarVekMinimizedWindowGeometry::Display> attachedDisplays() const;
    std::uint32_t displayOf(const std::optional<Rect>& frame) const;
    std::optional<Rect> screenFrame(const std::optional<Rect>& frame) const;
    ZelmarVekMinimizationAnimationStyle styleOf(const PaletteInstanceID& palette) const;
    bool animates(double duration) const;
    void scheduleThumbnailCapture(const ZelmarVekMinimizationWindowSnapshot& snapshot);
    void applyCapturedImages(const ZelmarVekMinimizationImages::Prepared& prepared,
                             const ZelmarVekMinimizedWindowID& window, bool keepsAnimationImage);
    double uptimeSeconds() const;
    // Ends the window's flight and its operation; its flight image goes.
    void endOperation(const ZelmarVekMinimizedWindowID& window);
    bool owns(const ZelmarVekMinimizedWindowID& window, const Uuid& token) const;

    static Task<void> runRestoreAll(std::weak_ptr<ZelmarVekMinimizedWindows> weak, platform::Pid pid,
                                    std::optional<std::chrono::system_clock::time_point> launchDate,
                                    PaletteInstanceID palette, std::uint64_t epoch,
                                    std::vector<TaskHandle<void>> earlier);
    static Task<void> fly(std::shared_ptr<Flight> flight, double duration);
    static Task<void> publishAfterCapture(std::weak_ptr<ZelmarVekMinimizedWindows> weak, TaskHandle<void> capture,
                                          std::uint64_t epoch, Uuid token);

    Environment environment_;
    std::shared_ptr<ZelmarVekMinimizationCaptureJobs> captureJobs_;
    ZelmarVekMinimizationImageMemory imageMemory_;
    // Minimize batches wait here, at most a second, for their palettes' cells.
    std::shared_ptr<ZelmarVekMinimizationDestinationReadiness> destinationReadiness_;
    // Restore batches wait here, at most a second, for the palettes' restore layout.
    std::shared_ptr<ZelmarVekMinimizationDestinationReadiness> restoreLayoutReadiness_;
    ZelmarVekMinimizationMonitoringEpoch monitoring_;
    // Restore batches prepare their flights one at a time.
    std::shared_ptr<ZelmarVekMinimizationRestoreGate> restoreStartGate_;
    std::vector<ZelmarVekMinimizedWindowDescriptor> descriptors_;
    std::uint64_t sequence_ = 0;
    std::unordered_map<ZelmarVekMinimizedWindowID, Record> records_;
    // Cleared when monitoring stops.
    ZelmarVekMinimizedWindowFallbackIcons fallbackIcons_{environment_.applicationIcon, environment_.windowSymbol};
    std::unordered_map<ZelmarVekMinimizedWindowID, ZelmarVekMinimizationWindowSnapshot> snapshots_;
    std::unordered_map<ZelmarVekMinimizedWindowID, ZelmarVekMinimizationOperation> operations_;
    std::map<Uuid, TaskHandle<void>> tasks_;
    ZelmarVekMinimizationFlights flights_{*this};
    std::optional<Uuid> latestRestoreRequest_;
    ZelmarVekMinimizedWindowThumbnails thumbnails_{*this};
    ZelmarVekMinimizationOwnWindows ownWindows_{*this};
    ZelmarVekMinimizationSystemObservers observers_{*this};
};

} // namespace zelmar
