#pragma once

// ZelmarVekMinimizedWindows: the minimized-windows engine. It knows which windows are minimized
// into palettes, keeps a record of each, runs their minimizes and restores and gives palettes their
// descriptors and images. Its owner gives it its ports (window tracking and the system in its
// environment, the palettes through `setPalettes`), hears it through `changed` and
// `interceptionFailed`, and switches monitoring on and off (`start`, `stop`).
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
// - `changed` is raised, synchronously, whenever the published descriptors change;
//   `interceptionFailed` when the tap or a capture (Screen Recording gone) failed while monitoring.
// - The engine owns its parts: the shared state, the planning helpers, the flights, the images,
//   the own windows, the system observers and the parts the minimize and restore batches run in;
//   each part is built from the earlier ones it uses, and the parts' events are wired in one place
//   (`connectParts`).
// Main thread only; everything in `Environment` outlives the engine.

#include "minimize/animation/zelmar_vek_minimization_animation_style.h"
#include "minimize/capture/zelmar_vek_minimization_images.h"
#include "minimize/engine/batches/minimize_batches.h"
#include "minimize/engine/batches/restore_batches.h"
#include "minimize/engine/images/minimized_window_images.h"
#include "minimize/engine/minimization_environment.h"
#include "minimize/engine/minimization_operations.h"
#include "minimize/engine/minimization_planning.h"
#include "minimize/engine/minimization_ports.h"
#include "minimize/engine/minimized_windows_state.h"
#include "minimize/engine/ports/minimization_palettes.h"
#include "minimize/engine/zelmar_vek_minimization_flights.h"
#include "minimize/engine/zelmar_vek_minimization_own_windows.h"
#include "minimize/engine/zelmar_vek_minimization_system_observers.h"
#include "minimize/engine/zelmar_vek_minimized_window_destination.h"
#include "minimize/engine/zelmar_vek_minimized_window_geometry.h"
#include "minimize/engine/zelmar_vek_minimized_window_record.h"
#include "minimize/interception/zelmar_vek_minimization_compatibility.h"
#include "minimize/interception/zelmar_vek_minimization_tap_state.h"
#include "minimize/tracking/zelmar_vek_minimization_records.h"

#include "model/palettes/cells/zelmar_vek_minimized_window_descriptor.h"
#include "model/placement/palette_instance_id.h"

#include "foundation/async/spawn.h"
#include "foundation/async/task.h"
#include "foundation/image/image.h"
#include "foundation/observation/signal.h"
#include "foundation/uuid.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace zelmar {

class ZelmarVekMinimizedWindows final : private MinimizationOperations,
                                        public std::enable_shared_from_this<ZelmarVekMinimizedWindows> {
public:
    using Direction = ZelmarVekMinimizationAnimationStyle::Direction;
    using Flight = ZelmarVekMinimizationFlights::Flight;
    using FlightRequest = ZelmarVekMinimizationFlightRequest;
    using Interception = ZelmarVekMinimizationInterception;
    using Environment = ZelmarVekMinimizationEnvironment;

    static constexpr const char* kInterceptionFailure = "The active minimization event tap could not be created.";

    static std::shared_ptr<ZelmarVekMinimizedWindows> create(Environment environment);
    ~ZelmarVekMinimizedWindows();
    ZelmarVekMinimizedWindows(const ZelmarVekMinimizedWindows&) = delete;
    ZelmarVekMinimizedWindows& operator=(const ZelmarVekMinimizedWindows&) = delete;

    // The palettes the engine asks; held weakly.
    void setPalettes(std::weak_ptr<MinimizationPalettes> palettes) { ports_.setPalettes(std::move(palettes)); }
    Signal<>& changed() { return changed_; }
    Signal<const std::string&>& interceptionFailed() { return interceptionFailed_; }

    void start(bool monitorsWindows, bool interceptsEvents, ZelmarVekMinimizationCompatibility::Policy policy,
               const std::vector<std::string>& commandMPassthroughApps, const std::string& reason);
    void stop(const std::string& reason);

    // Window tracking's complete list of windows, on the main thread.
    void receiveSnapshots(std::vector<ZelmarVekMinimizationWindowSnapshot> snapshots);
    // A gesture the tap swallowed, on the main thread.
    void receiveRequest(const ZelmarVekMinimizationRequest& request);
    // The tap or tracking of the monitoring period `epoch` failed; nothing once that period ended.
    void receiveInterceptionFailure(const std::optional<std::string>& message, std::uint64_t epoch);
    // The tap of the period `epoch` met a keyboard type it has no layout for; nothing once that
    // period ended.
    void receiveKeyboardTypeRequest(std::uint32_t keyboardType, std::uint64_t epoch);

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
    void applyThumbnailDemand() { images_.apply(); }
    void setHoveredWindow(const PaletteInstanceID& palette, const std::optional<ZelmarVekMinimizedWindowID>& window);
    // Palette geometry changed: waits re-evaluate, flights follow their cells or are dropped.
    void revalidateDestinations() override;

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
    void trimImageMemory(bool dropsAnimationImages) override;
    const ZelmarVekMinimizedWindowRecord* record(const ZelmarVekMinimizedWindowID& window) const;
    const std::vector<ZelmarVekMinimizedWindowDescriptor>& descriptors() const { return state_.descriptors; }
    bool isEnabled() const { return state_.monitoring.isEnabled(); }
    bool interceptsEvents() const { return state_.monitoring.interceptsEvents(); }
    std::uint64_t epoch() const { return state_.monitoring.epoch(); }
    const ZelmarVekMinimizationOperation* operation(const ZelmarVekMinimizedWindowID& window) const;
    bool hasRecord(const ZelmarVekMinimizedWindowID& window) const { return state_.records.contains(window); }
    std::size_t flightCount() const { return flights_.count(); }
    const std::unordered_set<ZelmarVekMinimizedWindowID>& representedWindows() const { return images_.represented(); }
    // Takes in the program's own windows as they are now.
    void refreshOwnWindows() { ownWindows_.refresh(); }
    // Minimizes (true) or restores the window the system's way: an own window through itself,
    // any other through window tracking. The completion runs once.
    void sendNativeCommand(bool minimized, const ZelmarVekMinimizedWindowID& window, bool focusOnRestore,
                           MinimizationTracking::Completion completion) {
        ownWindows_.sendNativeCommand(minimized, window, focusOnRestore, std::move(completion));
    }
    bool hasPendingOwnOperation(const ZelmarVekMinimizedWindowID& window) const {
        return ownWindows_.hasPendingOperation(window);
    }
    // Minimizes the windows of the batch `token` began in `epoch` the system's way, all commands at
    // once; the task returns when each window it commanded has answered, at once when none is the
    // batch's any more.
    Task<void> minimizeWithoutAnimation(std::vector<ZelmarVekMinimizationWindowSnapshot> snapshots, Uuid token,
                                        std::uint64_t epoch);

private:
    explicit ZelmarVekMinimizedWindows(Environment environment);

    MinimizationOperations& operations() { return *this; }
    // Built for each batch part in turn, from the parts declared before them.
    MinimizationBatchSiblings batchSiblings() {
        return {environment_, ports_, state_, planning_, flights_, images_, ownWindows_, operations()};
    }
    // A handle to one of the engine's parts that expires exactly when the engine does.
    template <class Part> std::weak_ptr<Part> handle(Part& part) {
        return std::shared_ptr<Part>(shared_from_this(), &part);
    }
    // The parts' events, wired to the parts that act on them.
    void connectParts();

    void publishDescriptors() override;
    void endOperation(const ZelmarVekMinimizedWindowID& window) override;
    void forgetWindow(const ZelmarVekMinimizedWindowID& window) override;
    void applySnapshot(const ZelmarVekMinimizationWindowSnapshot& snapshot) override;

    void handleRequest(const ZelmarVekMinimizationRequest& request);
    // Minimizes the window the system's way, for a gesture the engine could not take.
    void minimizeNatively(const ZelmarVekMinimizedWindowID& window, const char* why);
    void ensureRecord(const ZelmarVekMinimizationWindowSnapshot& snapshot);

    static Task<void> runRestoreAll(std::weak_ptr<ZelmarVekMinimizedWindows> weak, platform::Pid pid,
                                    std::optional<std::chrono::system_clock::time_point> launchDate,
                                    PaletteInstanceID palette, std::uint64_t epoch,
                                    std::vector<TaskHandle<void>> earlier);

    // Each part is built from the earlier ones it uses, and they go in the reverse order: the wiring
    // and the batches first, then the observers, the own windows, the images and the flights.
    Environment environment_;
    MinimizationPorts ports_{environment_.tracking, environment_.system};
    Signal<> changed_;
    Signal<const std::string&> interceptionFailed_;
    MinimizedWindowsState state_;
    MinimizationPlanning planning_{environment_, ports_};
    ZelmarVekMinimizationFlights flights_{ports_, state_};
    MinimizedWindowImages images_{environment_, ports_, state_, planning_, operations()};
    ZelmarVekMinimizationOwnWindows ownWindows_{environment_, ports_, state_, planning_, operations()};
    ZelmarVekMinimizationSystemObservers observers_{
        {environment_.main, environment_.ownWindows, environment_.runningApplications, environment_.memoryPressure}};
    MinimizeBatches minimizeBatches_{batchSiblings()};
    RestoreBatches restoreBatches_{batchSiblings()};
    ScopedConnections partConnections_;
};

} // namespace zelmar
