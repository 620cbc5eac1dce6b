/*
 * Answers icon requests from one cache and ties that cache's invalidation to the editor being on
 * screen. `setOnScreen` is the single switch for all sources of invalidation; each source is
 * optional and skipped when the host lacks it.
 */
#include "app/core/application_lists/application_list_icons.h"

namespace zelmar::app {

ApplicationListIcons::ApplicationListIcons(std::shared_ptr<ItemIconCache> cache, const platform::Host& host,
                                           Executor& main)
    : cache_(std::move(cache)),
      globalDomain_(host.preferences ? host.preferences->domain(platform::PreferenceDomains::global) : nullptr),
      application_(host.application), volumes_(host.volumes), main_(main) {
    if (globalDomain_) {
        themeObserver_ = std::make_unique<IconAppearanceThemeObserver>(globalDomain_, main_);
    }
}

ApplicationListIcons::~ApplicationListIcons() {
    // Stops the theme observer and drops the connections through the same path as leaving the
    // screen.
    setOnScreen(false);
}

Image ApplicationListIcons::iconForPath(const std::string& path, double size) {
    return cache_->iconForPath(path, false, size);
}

void ApplicationListIcons::invalidateAllIcons() {
    cache_->invalidateAllIcons();
}

std::uint64_t ApplicationListIcons::generation() const {
    return cache_->generation();
}

// Everything is taken down before anything is connected, so calling it twice with true leaves one
// connection per source, and one change does not empty the cache twice.
void ApplicationListIcons::setOnScreen(bool onScreen) {
    if (themeObserver_) {
        themeObserver_->stop();
    }
    notices_.clear();
    if (!onScreen) {
        return;
    }
    const std::weak_ptr<ItemIconCache> weak = cache_;
    const auto invalidate = [weak] {
        if (const std::shared_ptr<ItemIconCache> alive = weak.lock()) {
            alive->invalidateAllIcons();
        }
    };
    if (application_) {
        notices_ += application_->didBecomeActive().connect(invalidate);
    }
    if (volumes_) {
        notices_ += volumes_->notices().connect([invalidate](const platform::VolumeNotice&) { invalidate(); });
    }
    if (themeObserver_) {
        themeObserver_->start(invalidate);
    }
}

} // namespace zelmar::app
