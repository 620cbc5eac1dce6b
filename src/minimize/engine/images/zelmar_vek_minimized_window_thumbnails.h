#pragma once

// ZelmarVekMinimizedWindowThumbnails: the engine's part that keeps minimized windows' thumbnails
// current: the windows palettes show and hover, those known to be stale, and the refresh that
// captures them again. It belongs to one engine and reads the engine's records, snapshots and
// operations; it runs on the main thread with it.

#include "minimize/engine/images/zelmar_vek_minimization_thumbnail_refresh.h"

#include "model/palettes/cells/zelmar_vek_minimized_window_descriptor.h"
#include "model/placement/palette_instance_id.h"

#include "foundation/async/task.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_set>

namespace zelmar {

class ZelmarVekMinimizedWindows;

class ZelmarVekMinimizedWindowThumbnails {
public:
    explicit ZelmarVekMinimizedWindowThumbnails(ZelmarVekMinimizedWindows& engine) : engine_(engine) {}
    ZelmarVekMinimizedWindowThumbnails(const ZelmarVekMinimizedWindowThumbnails&) = delete;
    ZelmarVekMinimizedWindowThumbnails& operator=(const ZelmarVekMinimizedWindowThumbnails&) = delete;

    // The windows palettes show, whether only hovered ones may refresh, and the polling interval.
    void setDemand(std::unordered_set<ZelmarVekMinimizedWindowID> represented, bool suspended, double interval);
    void setHovered(const PaletteInstanceID& palette, const std::optional<ZelmarVekMinimizedWindowID>& window);
    // Hands the demand to the refresh: the represented windows that may be refreshed, the hovered
    // ones and those whose thumbnails are known to be stale.
    void apply();
    // The window changed while minimized: its thumbnail is stale until it is captured again.
    void noteStale(const ZelmarVekMinimizedWindowID& window) { stale_.insert(window); }
    // The window's images are gone: nothing is left to be stale.
    void forgetStale(const ZelmarVekMinimizedWindowID& window) { stale_.erase(window); }
    void forget(const ZelmarVekMinimizedWindowID& window);
    // Monitoring stopped: no demand is left and no refresh runs.
    void clear();
    const std::unordered_set<ZelmarVekMinimizedWindowID>& represented() const { return represented_; }
    ZelmarVekMinimizationThumbnailRefresh& refresh();

private:
    static Task<void> refreshPixels(std::weak_ptr<ZelmarVekMinimizedWindows> weak, ZelmarVekMinimizedWindowID window);
    // The window may still be refreshed as it was when its refresh began.
    bool refreshIsCurrent(const ZelmarVekMinimizedWindowID& window, std::uint64_t epoch, std::uint64_t sequence,
                          const std::function<bool()>& lease) const;

    ZelmarVekMinimizedWindows& engine_;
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
