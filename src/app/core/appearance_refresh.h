#pragma once

// AppearanceRefresh: keeps the palettes in step with the system's look. It watches the system's
// theme change notice and, while the wallpaper sampler holds something, polls the wallpaper.
//
// - A theme change schedules one refresh on the main executor; a newer change replaces a pending one.
//   The refresh invalidates the icon appearance and then refreshes the layout.
// - The wallpaper poll looks every 60 s on the continuous clock, on the tick grid the Dock mirror's
//   reconciliations keep to, in the jobs of its ticks on `ticks` (the clock's waiting thread, which
//   wakes for both at once): it reads the sources' stamp there and reaches the main thread only when
//   the stamp changed since the last look or cannot tell. There the sampler's sources are read again;
//   when they changed the layout is refreshed; then `wallpaperPolled` is told. The poll ends when the
//   sampler holds nothing then, and starts again on its next capture.
// - After `stop` nothing starts again. Tasks hold this part weakly: it is owned through a shared_ptr.
// Main thread only; the poll's look at the stamp runs on `ticks`.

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

    AppearanceRefresh(const platform::Host& host, Executor& mainExecutor, Executor& ticks, Clock& clock, TickGrid& grid,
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
    // The look at the stamp, on the ticks' executor: it posts the main thread's look when the stamp
    // changed since `seen` or cannot tell, and nothing otherwise.
    static std::function<bool()> wallpaperStampCheck(WallpaperSampler::SourcesStamp stamp,
                                                     std::optional<WallpaperSourcesStamp> seen, Executor* main,
                                                     std::weak_ptr<AppearanceRefresh> weak);
    // The main thread's look; the poll ends when the sampler holds nothing.
    void pollWallpaper();

    const platform::Host& host_;
    Executor& mainExecutor_;
    Executor& ticks_;
    Clock& clock_;
    TickGrid& grid_;
    WallpaperSampler& sampler_;
    Actions actions_;
    bool stopped_ = false;
    Connection themeChangeObserver_;
    std::optional<TaskHandle<void>> systemAppearanceRefreshTask_;
    std::optional<TaskHandle<void>> wallpaperPollTask_;
};

} // namespace zelmar::app
