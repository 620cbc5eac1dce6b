/*
 * Brings two outside changes to the layout: a system theme notice and a wallpaper whose sources
 * changed. The theme path replaces a pending task on the main executor; the wallpaper path runs in
 * two steps, a cheap stamp check on the ticks' executor and, when that cannot rule out a change, a
 * look on the main thread. `stopped_` is the gate both starts and the main thread's look pass
 * through. Callbacks lock a weak pointer first, so one that arrives after destruction does
 * nothing.
 */
#include "app/core/appearance_refresh.h"

#include "foundation/async/cancellation.h"

namespace zelmar::app {

namespace {

constexpr Duration kWallpaperPollInterval = std::chrono::seconds(60);

} // namespace

AppearanceRefresh::AppearanceRefresh(const platform::Host& host, Executor& mainExecutor, Executor& ticks, Clock& clock,
                                     TickGrid& grid, WallpaperSampler& sampler, Actions actions)
    : host_(host), mainExecutor_(mainExecutor), ticks_(ticks), clock_(clock), grid_(grid), sampler_(sampler),
      actions_(std::move(actions)) {}

AppearanceRefresh::~AppearanceRefresh() {
    stopThemeChangeObserver();
    if (wallpaperPollTask_) {
        wallpaperPollTask_->cancel();
    }
}

void AppearanceRefresh::start() {
    startThemeChangeObserver();
    // The wallpaper poll runs while the sampler holds something: an idle program is not woken.
    sampler_.setOnFirstSample([weak = weak_from_this()] {
        if (const std::shared_ptr<AppearanceRefresh> self = weak.lock()) {
            self->startWallpaperPoll();
        }
    });
    // Samples already held at this point start the poll here, without waiting for the callback.
    if (sampler_.holdsSamples()) {
        startWallpaperPoll();
    }
}

void AppearanceRefresh::stop() {
    // Set before anything is torn down: from here both start functions return early, and so does a
    // look that was already posted to the main thread.
    stopped_ = true;
    stopThemeChangeObserver();
    sampler_.setOnFirstSample({});
    if (wallpaperPollTask_) {
        wallpaperPollTask_->cancel();
        wallpaperPollTask_.reset();
    }
}

void AppearanceRefresh::startThemeChangeObserver() {
    // Disconnecting first keeps a repeated start at one observer, so a notice is not handled
    // twice.
    stopThemeChangeObserver();
    if (stopped_ || !host_.distributedNotifications) {
        return;
    }
    themeChangeObserver_ =
        host_.distributedNotifications->observe(platform::NotificationCenterKind::distributed,
                                                "AppleInterfaceThemeChangedNotification", [weak = weak_from_this()] {
                                                    if (const std::shared_ptr<AppearanceRefresh> self = weak.lock()) {
                                                        self->scheduleSystemAppearanceRefresh();
                                                    }
                                                });
}

void AppearanceRefresh::stopThemeChangeObserver() {
    themeChangeObserver_.disconnect();
    if (systemAppearanceRefreshTask_) {
        systemAppearanceRefreshTask_->cancel();
        systemAppearanceRefreshTask_.reset();
    }
}

void AppearanceRefresh::scheduleSystemAppearanceRefresh() {
    if (systemAppearanceRefreshTask_) {
        systemAppearanceRefreshTask_->cancel();
    }
    // The weak pointer is a parameter, not a capture: the coroutine keeps its parameters, while
    // the lambda is a temporary gone after this statement. The cancellation is checked when the
    // task runs, so of three notices that come before the first task has run only the last one
    // refreshes.
    systemAppearanceRefreshTask_ = spawn(mainExecutor_, [](std::weak_ptr<AppearanceRefresh> weak) -> Task<void> {
        const std::shared_ptr<AppearanceRefresh> self = weak.lock();
        if (self && !currentTaskIsCancelled()) {
            self->actions_.invalidateIconAppearance();
            self->actions_.refreshLayout();
        }
        co_return;
    }(weak_from_this()));
}

void AppearanceRefresh::startWallpaperPoll() {
    // A running poll is kept; one that has finished does not block a new start.
    if (stopped_ || (wallpaperPollTask_ && !wallpaperPollTask_->isFinished())) {
        return;
    }
    // On the continuous clock: a wake from a machine sleep that outlasted the interval looks at
    // once, since the wallpaper may have changed meanwhile.
    wallpaperPollTask_ = spawn(ticks_, repeatOnGrid(clock_, grid_, kWallpaperPollInterval,
                                                    wallpaperStampCheck(sampler_.stampReader(), sampler_.listedStamp(),
                                                                        &mainExecutor_, weak_from_this())));
}

std::function<bool()> AppearanceRefresh::wallpaperStampCheck(WallpaperSampler::SourcesStamp stamp,
                                                             std::optional<WallpaperSourcesStamp> seen, Executor* main,
                                                             std::weak_ptr<AppearanceRefresh> weak) {
    // Only the stamp is read here: the sampler and this part stay on the main thread.
    return [stamp = std::move(stamp), seen, main, weak = std::move(weak)]() mutable {
        // `seen` lives in the closure between looks. Starting from stamp A, the readings A, B, B,
        // none, B post nothing, a look, nothing, a look and a look: a missing reading never counts
        // as unchanged, and the reading after it has nothing to match.
        const std::optional<WallpaperSourcesStamp> now = stamp ? stamp() : std::nullopt;
        if (now && now == seen) {
            return true;
        }
        seen = now;
        main->post([weak] {
            if (const std::shared_ptr<AppearanceRefresh> self = weak.lock()) {
                self->pollWallpaper();
            }
        });
        return true;
    };
}

void AppearanceRefresh::pollWallpaper() {
    if (stopped_) {
        return;
    }
    if (sampler_.refreshSources()) {
        actions_.refreshLayout();
    }
    if (actions_.wallpaperPolled) {
        actions_.wallpaperPolled();
    }
    // Started again by the sampler's next capture.
    if (!sampler_.holdsSamples() && wallpaperPollTask_) {
        // The handle is dropped as well, since a cancelled task that has not finished yet would
        // make `startWallpaperPoll` return early.
        wallpaperPollTask_->cancel();
        wallpaperPollTask_.reset();
    }
}

} // namespace zelmar::app
