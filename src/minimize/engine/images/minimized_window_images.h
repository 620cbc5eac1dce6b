#pragma once

// MinimizedWindowImages: the engine's part that keeps minimized windows' pictures: it takes them
// (the capture jobs), keeps their memory within budget, answers a window's image or its fallback
// icon, and keeps the thumbnails palettes show current: the windows they show and hover, those
// known to be stale, and the refresh that captures them again.
//
// - Captures run only while the engine monitors windows; a record made anew for the same window
//   (a new sequence) refuses an older capture's pictures.
// - A capture that finds Screen Recording gone raises `screenRecordingLost`.
// - Work it spawns holds this part weakly (a handle that expires with the engine) and does nothing
//   once the engine is gone.
// Main thread only; it reads and changes the engine's records, reads its snapshots and operations
// and publishes through the engine.

#include "minimize/capture/zelmar_vek_minimization_images.h"
#include "minimize/engine/images/zelmar_vek_minimization_capture_jobs.h"
#include "minimize/engine/images/zelmar_vek_minimization_image_memory.h"
#include "minimize/engine/images/zelmar_vek_minimization_thumbnail_refresh.h"
#include "minimize/engine/images/zelmar_vek_minimized_window_fallback_icons.h"
#include "minimize/engine/minimization_environment.h"
#include "minimize/engine/minimization_operations.h"
#include "minimize/engine/minimization_planning.h"
#include "minimize/engine/minimized_windows_state.h"

#include "model/palettes/cells/zelmar_vek_minimized_window_descriptor.h"
#include "model/placement/palette_instance_id.h"

#include "foundation/async/spawn.h"
#include "foundation/async/task.h"
#include "foundation/image/image.h"
#include "foundation/observation/signal.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_set>

namespace zelmar {

class MinimizedWindowImages {
public:
    MinimizedWindowImages(const ZelmarVekMinimizationEnvironment& environment, MinimizedWindowsState& state,
                          const MinimizationPlanning& planning, MinimizationOperations& operations);
    MinimizedWindowImages(const MinimizedWindowImages&) = delete;
    MinimizedWindowImages& operator=(const MinimizedWindowImages&) = delete;

    // Makes the capture jobs; `self` is this part's handle, which expires with the engine. Called
    // once, before any other use.
    void bind(std::weak_ptr<MinimizedWindowImages> self);
    Signal<>& screenRecordingLost() { return screenRecordingLost_; }

    // What a palette draws for the window: its artwork; else its application's icon; else, for a
    // window of no known bundle, the window symbol. Nothing for a window without a record.
    std::optional<Image> imageForWindow(const ZelmarVekMinimizedWindowID& window) const;
    // Starts a capture of the window for its record (at most two attempts in the record's life,
    // one at a time); none when monitoring is off, the window has no record or its captures ended.
    std::optional<TaskHandle<void>> startThumbnailCapture(const ZelmarVekMinimizationWindowSnapshot& snapshot,
                                                          ZelmarVekMinimizationImages::Purpose purpose, bool retries);
    // A thumbnail capture whose pictures are published when it ends.
    void scheduleThumbnailCapture(const ZelmarVekMinimizationWindowSnapshot& snapshot);
    // The window server's picture of a minimized window, to fly.
    Task<std::optional<ZelmarVekMinimizationImages::Prepared>>
    captureFlightImage(const ZelmarVekMinimizationWindowSnapshot& snapshot);
    void applyCapturedImages(const ZelmarVekMinimizationImages::Prepared& prepared,
                             const ZelmarVekMinimizedWindowID& window, bool keepsAnimationImage);
    // Keeps image memory within its budgets; all flight images go when `dropsAnimationImages`.
    void trim(bool dropsAnimationImages);
    // Answers every capture queued or running with nothing.
    void cancelCaptures() { captureJobs_->cancelAll(); }

    // The windows palettes show, whether only hovered ones may refresh, and the polling interval.
    void setDemand(std::unordered_set<ZelmarVekMinimizedWindowID> represented, bool suspended, double interval);
    void setHovered(const PaletteInstanceID& palette, const std::optional<ZelmarVekMinimizedWindowID>& window);
    // Hands the demand to the refresh: the represented windows that may be refreshed, the hovered
    // ones and those whose thumbnails are known to be stale.
    void apply();
    // Monitoring, a minimized snapshot and a record whose captures go on, and nothing in flight.
    bool isRefreshEligible(const ZelmarVekMinimizedWindowID& window) const;
    // The window changed while minimized: its thumbnail is stale until it is captured again.
    void noteStale(const ZelmarVekMinimizedWindowID& window) { stale_.insert(window); }
    // The application `frontmost` was activated and may have drawn into its windows meanwhile:
    // the thumbnails palettes show of it are stale.
    void noteActivation(platform::Pid frontmost);
    void forget(const ZelmarVekMinimizedWindowID& window);
    // Monitoring stopped: no demand is left, no refresh runs and no fallback icon is kept.
    void clear();
    const std::unordered_set<ZelmarVekMinimizedWindowID>& represented() const { return represented_; }

private:
    ZelmarVekMinimizationThumbnailRefresh& refresh();
    static Task<void> refreshPixels(std::weak_ptr<MinimizedWindowImages> weak, ZelmarVekMinimizedWindowID window);
    static Task<void> publishAfterCapture(std::weak_ptr<MinimizedWindowImages> weak, TaskHandle<void> capture,
                                          std::uint64_t epoch, Uuid token);
    // The window may still be refreshed as it was when its refresh began.
    bool refreshIsCurrent(const ZelmarVekMinimizedWindowID& window, std::uint64_t epoch, std::uint64_t sequence,
                          const std::function<bool()>& lease) const;

    const ZelmarVekMinimizationEnvironment& environment_;
    MinimizedWindowsState& state_;
    const MinimizationPlanning& planning_;
    MinimizationOperations& operations_;
    std::weak_ptr<MinimizedWindowImages> self_;
    Signal<> screenRecordingLost_;
    std::shared_ptr<ZelmarVekMinimizationCaptureJobs> captureJobs_;
    ZelmarVekMinimizationImageMemory imageMemory_;
    ZelmarVekMinimizedWindowFallbackIcons fallbackIcons_;
    std::unordered_set<ZelmarVekMinimizedWindowID> represented_;
    std::map<PaletteInstanceID, ZelmarVekMinimizedWindowID> hovered_;
    std::shared_ptr<ZelmarVekMinimizationThumbnailRefresh> refresh_;
    bool suspended_ = false;
    double interval_ = ZelmarVekMinimizationThumbnailRefresh::kDefaultInterval;
    // Windows whose thumbnails are known to be stale, and those last handed to the refresh.
    std::unordered_set<ZelmarVekMinimizedWindowID> stale_;
    std::unordered_set<ZelmarVekMinimizedWindowID> registered_;
};

} // namespace zelmar
