#pragma once

// AppearanceRefresh: keeps the palettes in step with the system's look. It watches the system's
// theme change notice and, while the wallpaper sampler holds something, polls the wallpaper.
//
// - A theme change schedules one refresh on the main executor; a newer change replaces a pending one.
//   The refresh invalidates the icon appearance and then refreshes the layout.
// - The wallpaper poll looks every 60 s on the continuous clock, on the main thread's tick grid so
//   that it wakes the thread with the Dock mirror's reconciliations; when the sampler's sources changed it
//   refreshes the layout, and then tells `wallpaperPolled`. It ends when the sampler holds nothing and starts again on
//   its next capture.
// - After `stop` nothing starts again. Tasks hold this part weakly: it is owned through a shared_ptr.
// Main thread only.

#include "foundation/async/clocks/tick_grid.h"
#include "foundation/async/spawn.h"
#include "foundation/observation/signal.h"
#include "palette/wallpaper/wallpaper_sampler.h"
#include "platform/host.h"

#include <functional>
#include <memory>
#include <optional>

namespace zelmar::app {

class AppearanceRefresh : public std::enable_shared_from_this<AppearanceRefresh> {
public:
    struct Actions {
        std::function<void()> invalidateIconAppearance;
        std::function<void()> refreshLayout;
        // After each look of the wallpaper poll, when set: the one job an idle program runs.
        std::function<void()> wallpaperPolled;
    };

    AppearanceRefresh(const platform::Host& host, Executor& mainExecutor, Clock& clock, TickGrid& ticks,
                      WallpaperSampler& sampler, Actions actions);
    ~AppearanceRefresh();
    AppearanceRefresh(const AppearanceRefresh&) = delete;
    AppearanceRefresh& operator=(const AppearanceRefresh&) = delete;

    void start();
    void stop();
    void scheduleSystemAppearanceRefresh();

private:
    void startThemeChangeObserver();
    void stopThemeChangeObserver();
    void startWallpaperPoll();
    // One look; false when the poll ends.
    bool pollWallpaper();

    const platform::Host& host_;
    Executor& mainExecutor_;
    Clock& clock_;
    TickGrid& ticks_;
    WallpaperSampler& sampler_;
    Actions actions_;
    bool stopped_ = false;
    Connection themeChangeObserver_;
    std::optional<TaskHandle<void>> systemAppearanceRefreshTask_;
    std::optional<TaskHandle<void>> wallpaperPollTask_;
};

} // namespace zelmar::app
