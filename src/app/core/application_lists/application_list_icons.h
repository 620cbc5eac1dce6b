#pragma once

// ApplicationListIcons: the icons of one application list editor's rows, from an item icon cache of
// the list's own (the palettes' cache limits and its own 64 MiB budget, without the special
// application and folder providers). While the editor is on screen it forgets every icon when the
// icon appearance theme changes (and once when the editor comes on screen), when the application
// becomes active, and when a volume is mounted, unmounted or renamed; off screen it follows none of
// them. The theme's callback holds the cache weakly. Main thread only.

#include "dock/presentation/system/icon_appearance_theme_observer.h"
#include "editor/lists/application_list_services.h"
#include "icons/cache/item_icon_cache.h"
#include "platform/host.h"

#include "foundation/observation/signal.h"

#include <memory>

namespace zelmar::app {

class ApplicationListIcons final : public editor::ApplicationRowIcons {
public:
    ApplicationListIcons(std::shared_ptr<ItemIconCache> cache, const platform::Host& host, Executor& main);
    ~ApplicationListIcons() override;

    Image iconForPath(const std::string& path, double size) override;
    void invalidateAllIcons() override;
    std::uint64_t generation() const override;
    void setOnScreen(bool onScreen) override;

    const std::shared_ptr<ItemIconCache>& cache() const { return cache_; }

private:
    std::shared_ptr<ItemIconCache> cache_;
    std::shared_ptr<platform::PreferenceDomain> globalDomain_;
    std::shared_ptr<platform::Application> application_;
    std::shared_ptr<platform::Volumes> volumes_;
    Executor& main_;
    // None without the global preference domain.
    std::unique_ptr<IconAppearanceThemeObserver> themeObserver_;
    ScopedConnections notices_;
};

} // namespace zelmar::app
