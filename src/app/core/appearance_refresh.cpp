#include "app/core/appearance_refresh.h"

#include "foundation/async/cancellation.h"

namespace zelmar::app {

namespace {

constexpr Duration kWallpaperPollInterval = std::chrono::seconds(60);

} // namespace

AppearanceRefresh::AppearanceRefresh(const platform::Host& host, Executor& mainExecutor, Clock& clock, TickGrid& ticks,
                                     WallpaperSampler& sampler, Actions actions)
    : host_(host), mainExecutor_(mainExecutor), clock_(clock), ticks_(ticks), sampler_(sampler),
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
    if (sampler_.holdsSamples()) {
        startWallpaperPoll();
    }
}

void AppearanceRefresh::stop() {
    stopped_ = true;
    stopThemeChangeObserver();
    sampler_.setOnFirstSample({});
    if (wallpaperPollTask_) {
        wallpaperPollTask_->cancel();
        wallpaperPollTask_.reset();
    }
}

void AppearanceRefresh::startThemeChangeObserver() {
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
    if (stopped_ || (wallpaperPollTask_ && !wallpaperPollTask_->isFinished())) {
        return;
    }
    // On the continuous clock: a wake from a machine sleep that outlasted the interval looks at
    // once, since the wallpaper may have changed meanwhile.
    wallpaperPollTask_ =
        spawn(mainExecutor_, repeatOnGrid(clock_, ticks_, kWallpaperPollInterval, [weak = weak_from_this()] {
                  const std::shared_ptr<AppearanceRefresh> self = weak.lock();
                  return self && self->pollWallpaper();
              }));
}

bool AppearanceRefresh::pollWallpaper() {
    if (sampler_.refreshSources()) {
        actions_.refreshLayout();
    }
    if (actions_.wallpaperPolled) {
        actions_.wallpaperPolled();
    }
    // Started again by the sampler's next capture.
    return sampler_.holdsSamples();
}

} // namespace zelmar::app
